// Lighthouse's mobile report of the page, kept beside the benchmark's figures: every category
// (performance, accessibility, best practices, SEO) as HTML and JSON in a folder, the scores and
// what did not pass printed. Run by bench.mjs; alone: node bench/web/lighthouse.mjs [--report DIR]
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { root, serve } from "../../tests/web/browser.mjs";
import { failing, lighthouseOn } from "../../tests/web/lighthouse.mjs";

export const defaultReportDir = path.join(root, "build/web/lighthouse");

export async function lighthouseReport(base, dir, line) {
  const { lhr, reports } = await lighthouseOn(base, { output: ["html", "json"] });
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, "report.html"), reports[0]);
  fs.writeFileSync(path.join(dir, "report.json"), reports[1]);
  const score = (c) => (lhr.categories[c].score === null ? "unscored" : String(Math.round(lhr.categories[c].score * 100)));
  line("Lighthouse, mobile: performance", score("performance"), "- (a canvas has no LCP)");
  line("Lighthouse, mobile: accessibility", score("accessibility"), "100");
  line("Lighthouse, mobile: best practices", score("best-practices"), "100");
  line("Lighthouse, mobile: SEO", score("seo"), ">= 90");
  line("Lighthouse, mobile: viewport", lhr.audits.viewport.score === 1 ? "passed" : "failed", "passed");
  const metric = (id) => lhr.audits[id] && lhr.audits[id].displayValue;
  line("Lighthouse, mobile: first contentful paint (simulated slow 4G)", metric("first-contentful-paint") || "-", "-");
  const bytes = lhr.audits["total-byte-weight"] && lhr.audits["total-byte-weight"].numericValue;
  line("Lighthouse, mobile: bytes on the wire", bytes ? `${(bytes / 1024).toFixed(0)} KiB` : "-", "-");
  for (const c of ["accessibility", "best-practices", "seo"]) for (const f of failing(lhr, c)) console.log(`  ${c}: ${f}`);
  console.log(`  Lighthouse ${lhr.lighthouseVersion}'s report: ${path.join(dir, "report.html")}`);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const i = process.argv.indexOf("--report");
  const server = await serve();
  try {
    await lighthouseReport(server.base, i > 0 ? process.argv[i + 1] : defaultReportDir,
                           (what, value, target) => console.log(`${what.padEnd(64)} ${value.padStart(12)}   (target ${target})`));
  } finally {
    server.stop();
  }
}
