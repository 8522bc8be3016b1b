// Browser tests of the page's fonts and of what a first visit waits for: the site's faces (cut
// down to the app's characters) hold every character of every text of both languages that the
// full faces have, and every character the page draws on the walk of every screen, in English and
// in Spanish; the page sends no other fonts. The page's splash stands from the first bytes, the
// app's code and libsodium are asked for side by side, and the app's first frame waits for no
// font: it is drawn again when the faces arrive.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { assert, open, root, site, waitReady } from "./browser.mjs";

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

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Holds the page's requests for the files a test names until it lets each go.
async function holdRequests(page, names) {
  const held = new Map(), asked = new Set();
  await page.setRequestInterception(true);
  page.on("request", (request) => {
    const file = new URL(request.url()).pathname.split("/").pop();
    const name = names.find((n) => file === n || file.endsWith(n));
    if (!name) { request.continue(); return; }
    asked.add(file);
    if (held.has(name) && held.get(name) === "let go") request.continue();
    else held.set(name, [...(held.get(name) || []), request]);
  });
  return {
    asked: (file) => asked.has(file),
    letGo(name) {
      const waiting = held.get(name) || [];
      held.set(name, "let go");
      for (const r of waiting) r.continue();
    },
  };
}

export const fontTests = [
  {
    // The offline copy a first visit makes leaves out the family sharing's worker and engine;
    // the page's first use of them fetches them into it, checked against the version's manifest.
    name: "page.first-visit-leaves-the-sharing-for-later",
    async run({ browser, base }) {
      const page = await open(browser, base, { viewport: { width: 390, height: 844, deviceScaleFactor: 2 }, touch: true });
      await page.evaluate(() => navigator.serviceWorker.ready);
      const kept = () => page.evaluate(async () => {
        const keys = (await caches.keys()).filter((k) => k.startsWith("larkspur-"));
        const cache = await caches.open(keys[0]);
        const has = async (f) => !!(await cache.match(f));
        return { caches: keys.length, wasm: await has("larkspur.wasm"), worker: await has("sync-worker.js"),
                 engine: await has("larkspur-sync.wasm") };
      });
      const first = await kept();
      assert(first.caches === 1 && first.wasm && !first.worker && !first.engine,
             "the first visit's offline copy: " + JSON.stringify(first));
      await page.reload({ waitUntil: "load" });
      await waitReady(page);
      const used = await page.evaluate(async () => {
        const controlled = !!navigator.serviceWorker.controller;
        const r = await fetch("larkspur-sync.wasm");
        return { controlled, ok: r.ok, bytes: (await r.arrayBuffer()).byteLength };
      });
      assert(used.controlled && used.ok && used.bytes > 0, "the sharing's engine at its first use: " + JSON.stringify(used));
      const after = await kept();
      assert(after.engine && !after.worker, "the engine fetched is not kept with its version: " + JSON.stringify(after));
      await page.close();
    },
  },
  {
    name: "page.first-frame-waits-for-no-font",
    async run({ browser, base }) {
      const page = await browser.newPage();
      await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
      const hold = await holdRequests(page, ["larkspur.wasm", "libsodium-sumo.js", ".woff2"]);
      // Whether the heading's face has come (document.fonts.check counts a face still loading).
      await page.evaluateOnNewDocument(() => {
        window.quicksandIn = () => Array.from(document.fonts).some((f) => f.family.replace(/"/g, "") === "Quicksand" &&
                                                                       f.weight === "700" && f.status === "loaded");
      });
      await page.goto(base, { waitUntil: "domcontentloaded" });
      // Neither waits for the other: both are asked for while neither has come.
      for (let i = 0; i < 100 && !(hold.asked("larkspur.wasm") && hold.asked("libsodium-sumo.js")); i++) await sleep(50);
      assert(hold.asked("larkspur.wasm") && hold.asked("libsodium-sumo.js"),
             "the app's code and libsodium are not asked for side by side");
      const waiting = await page.evaluate(() => {
        const splash = document.getElementById("splash");
        return { splash: !!splash && getComputedStyle(splash).backgroundColor, drawn: window.larkspur.drawer.frames };
      });
      assert(waiting.splash === "rgb(255, 246, 233)" && waiting.drawn === 0,
             "no splash on the paper while the app's code comes: " + JSON.stringify(waiting));
      hold.letGo("larkspur.wasm");
      hold.letGo("libsodium-sumo.js");
      await page.waitForFunction(() => window.larkspur.timings.firstDrawn > 0, { timeout: 30000 });
      const first = await page.evaluate(() => ({
        splash: !!document.getElementById("splash"), frames: window.larkspur.drawer.frames,
        quicksand: window.quicksandIn(), width: window.larkspur.drawer.measureWidth(5, 48, "Larkspur"),
      }));
      assert(!first.splash && first.frames > 0 && !first.quicksand, "the first frame waited for the fonts: " + JSON.stringify(first));
      hold.letGo(".woff2");
      await page.waitForFunction((n) => window.quicksandIn() && window.larkspur.drawer.frames > n,
                                 { timeout: 30000 }, first.frames);
      const width = await page.evaluate(() => window.larkspur.drawer.measureWidth(5, 48, "Larkspur"));
      assert(width !== first.width, "the heading measures the same with its face as without it");
      await page.close();
    },
  },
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
