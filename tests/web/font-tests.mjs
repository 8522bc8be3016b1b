// Browser tests of the page's fonts: the site's faces (cut down to the app's characters) hold
// every character of every text of both languages that the full faces have, and every character
// the page draws on the walk of every screen, in English and in Spanish; the page sends no other
// fonts.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { assert, root, site, waitReady } from "./browser.mjs";

const catalogues = () => [path.join(root, "build/web/po/larkspur.pot"),
  ...fs.readdirSync(path.join(root, "po")).filter((f) => f.endsWith(".po")).map((f) => path.join(root, "po", f))];

// Runs the checker (Debian's python, with fontTools); throws with what is missing.
function coverage(drawn) {
  const args = [path.join(root, "tests/web/font-coverage.py"), "--site", site, "--fonts", "/usr/share/fonts/truetype",
                "--catalogue", ...catalogues()];
  let file = "";
  if (drawn) {
    file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "larkspur-drawn-")), "drawn.json");
    fs.writeFileSync(file, JSON.stringify(drawn));
    args.push("--drawn", file);
  }
  try {
    return execFileSync("/usr/bin/python3", args, { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] }).trim();
  } catch (e) {
    throw new Error("the fonts lack characters:\n" + (e.stdout || "") + (e.stderr || ""));
  } finally {
    if (file) fs.rmSync(path.dirname(file), { recursive: true, force: true });
  }
}

async function walkDrawing(browser, base, language) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    await page.evaluateOnNewDocument((l) => {
      Object.defineProperty(navigator, "languages", { get: () => [l] });
      Object.defineProperty(navigator, "language", { get: () => l });
    }, language);
    await page.goto(base + "?test", { waitUntil: "load" });
    await waitReady(page);
    await page.evaluate(() => { window.larkspur.drawer.drawn = new Map(); });
    const script = fs.readFileSync(path.join(root, "tests/e2e/walk.lark"), "utf8");
    const result = await page.evaluate((t) => window.larkspur.runScript(t, "desktop"), script);
    assert(result.startsWith("ok"), `the walk in ${language}: ${result.split("\n").slice(0, 6).join("\n")}`);
    return page.evaluate(() => Array.from(window.larkspur.drawer.drawn, ([face, chars]) => [face, Array.from(chars).join("")]));
  } finally {
    await context.close();
  }
}

export const fontTests = [
  {
    name: "page.fonts-hold-every-character-of-the-texts",
    async run({ browser, base }) {
      const fonts = fs.readdirSync(path.join(site, "fonts"));
      assert(fonts.length > 0 && fonts.every((f) => f.endsWith(".woff2")), "the site sends fonts other than WOFF2: " + fonts);
      const drawn = new Map();
      for (const language of ["en", "es"]) {
        for (const [face, chars] of await walkDrawing(browser, base, language)) drawn.set(face, (drawn.get(face) || "") + chars);
      }
      assert([...drawn.keys()].some((f) => f >= 4) && drawn.has(0) && drawn.has(1), "the walk drew no headings or body texts");
      const spanish = [...drawn.values()].join("");
      assert(/[áéíóúñ]/.test(spanish), "the walk in Spanish drew no Spanish letters");
      return coverage([...drawn]);
    },
  },
];
