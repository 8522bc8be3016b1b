// The end-to-end scripts of tests/e2e run inside the page: each NAME (NAME.lark or NAME.1.lark,
// NAME.2.lark, ...) on one fresh home in its own browser context, seeded from NAME.home/, every
// script in a freshly loaded page (so each one starts from what the one before left in
// IndexedDB), then NAME.after on a copy of the home with the desktop's data tool.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { root, waitReady } from "./browser.mjs";

const dir = path.join(root, "tests/e2e");

// A script with a line "# not in the browser: why" needs what only the desktop program has.
export function e2eNames() {
  const names = new Set();
  const desktopOnly = new Set();
  for (const f of fs.readdirSync(dir)) {
    const m = f.match(/^(.*?)(\.\d+)?\.lark$/);
    if (!m) continue;
    names.add(m[1]);
    if (/^# not in the browser/m.test(fs.readFileSync(path.join(dir, f), "utf8"))) desktopOnly.add(m[1]);
  }
  return [...names].filter((n) => !desktopOnly.has(n)).sort();
}

function scriptsOf(name) {
  const files = fs.readdirSync(dir).filter((f) => f === `${name}.lark` || new RegExp(`^${name.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}\\.\\d+\\.lark$`).test(f));
  const order = (f) => (f === `${name}.lark` ? 0 : Number(f.slice(name.length + 1, -5)));
  return files.sort((a, b) => order(a) - order(b));
}

export function readTree(base) {
  const out = {};
  (function walk(d, rel) {
    for (const e of fs.readdirSync(d, { withFileTypes: true })) {
      const p = path.join(d, e.name), r = rel ? `${rel}/${e.name}` : e.name;
      if (e.isDirectory()) walk(p, r);
      else out[r] = fs.readFileSync(p).toString("base64");
    }
  })(base, "");
  return out;
}

function writeTree(base, files) {
  for (const [rel, b64] of Object.entries(files)) {
    const p = path.join(base, rel);
    fs.mkdirSync(path.dirname(p), { recursive: true });
    fs.writeFileSync(p, Buffer.from(b64, "base64"));
  }
}

// Runs one end-to-end test; resolves with what it printed, throws with the failure.
export async function runE2E(browser, base, name, dataTool) {
  const context = await browser.createBrowserContext();
  const lines = [];
  try {
    const page = await context.newPage();
    await page.setViewport({ width: 540, height: 960 });
    // The browser's language: the first of the scripts' "# languages:" line (English when none),
    // as navigator.languages tells it to the page.
    const scripts = scriptsOf(name);
    const first = scripts.length ? fs.readFileSync(path.join(dir, scripts[0]), "utf8") : "";
    const language = ((first.match(/^# languages: *(\S+)/m) || [])[1]) || "en";
    await page.evaluateOnNewDocument((l) => {
      Object.defineProperty(navigator, "languages", { get: () => [l] });
      Object.defineProperty(navigator, "language", { get: () => l });
    }, language);
    page.on("pageerror", (e) => lines.push("page error: " + e.message));
    await page.goto(base + "?test", { waitUntil: "load" });
    await waitReady(page);
    const seed = path.join(dir, `${name}.home`);
    if (fs.existsSync(seed)) await page.evaluate((files) => window.larkspur.seedHome(files), readTree(seed));
    // The page keeps its log for the session only: the runs' logs together stand for the
    // home's log in the checks after them.
    let log = "";
    if (scripts.length === 0) throw new Error(`no script for ${name}`);
    for (const [i, script] of scripts.entries()) {
      if (i > 0) {
        await page.reload({ waitUntil: "load" });
        await waitReady(page);
      }
      const text = fs.readFileSync(path.join(dir, script), "utf8");
      const device = (text.match(/^# device: *(\S+)/m) || [])[1] || "desktop";
      lines.push(`== ${script} in the page (${device}, ${language})`);
      const result = await page.evaluate((t, d) => window.larkspur.runScript(t, d), text, device);
      log += await page.evaluate(() => window.larkspur.sessionLog());
      const [status, ...printed] = result.split("\n");
      lines.push(...printed.filter((l) => l));
      if (status !== "ok") throw new Error(`${script}: ${status}`);
    }
    const after = path.join(dir, `${name}.after`);
    if (fs.existsSync(after)) {
      const home = fs.mkdtempSync(path.join(os.tmpdir(), `larkspur-web-e2e-${name}-`));
      try {
        writeTree(home, await page.evaluate(() => window.larkspur.homeFiles()));
        fs.mkdirSync(path.join(home, "data"), { recursive: true });
        fs.appendFileSync(path.join(home, "data/Player.log"), log);
        lines.push(`== ${name}.after`);
        lines.push(execFileSync("bash", ["-euo", "pipefail", after], {
          env: { ...process.env, HOME_DIR: home, DATA_TOOL: dataTool }, encoding: "utf8", stdio: ["ignore", "pipe", "pipe"],
        }));
      } catch (e) {
        throw new Error(`${name}.after: ${e.stdout || ""}${e.stderr || ""}${e.message}`);
      } finally {
        fs.rmSync(home, { recursive: true, force: true });
      }
    }
    return lines.join("\n");
  } catch (e) {
    e.message = `${e.message}\n${lines.join("\n")}`;
    throw e;
  } finally {
    await context.close();
  }
}
