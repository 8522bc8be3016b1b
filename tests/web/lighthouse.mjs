// Lighthouse (pinned in web/package-lock.json) on the page as a phone opens it: its default mobile
// settings (a 412 by 823 screen at 1.75 pixels per CSS pixel, touch, simulated slow 4G), driving a
// headless Chromium of launch()'s. Resolves with Lighthouse's result (lhr) and its reports.
import path from "node:path";
import { createRequire } from "node:module";
import { pathToFileURL } from "node:url";
import { launch, root } from "./browser.mjs";

const require = createRequire(path.join(root, "web/package.json"));

export async function lighthouseOn(url, { categories, output = ["json"] } = {}) {
  const { default: lighthouse } = await import(pathToFileURL(require.resolve("lighthouse")).href);
  const browser = await launch();
  try {
    const port = Number(new URL(browser.wsEndpoint()).port);
    const result = await lighthouse(url, { port, output, logLevel: "error", ...(categories ? { onlyCategories: categories } : {}) });
    return { lhr: result.lhr, reports: [].concat(result.report) };
  } finally {
    await browser.close();
  }
}

// The audits of a category that did not pass, as "id (score): title".
export function failing(lhr, category) {
  return lhr.categories[category].auditRefs.map((ref) => lhr.audits[ref.id])
    .filter((a) => a.score !== null && a.score < 1 && a.scoreDisplayMode !== "informative" && a.scoreDisplayMode !== "manual")
    .map((a) => `${a.id} (${a.score}): ${a.title}`);
}
