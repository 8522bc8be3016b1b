// The browser build's figures in headless Chromium (a benchmark, not a test: it prints what it
// measures beside the targets and fails nothing). Needs build/web/site (scripts/build-web).
//   node bench/web/bench.mjs [--runs N] [--lighthouse-report DIR]
// It ends with Lighthouse's mobile report, kept in DIR (build/web/lighthouse by default).
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { launch, open, root, serve, site, waitReady } from "../../tests/web/browser.mjs";
import { readTree } from "../../tests/web/e2e.mjs";
import { liveAt, scriptTo } from "../../tests/web/page-tests.mjs";
import { defaultReportDir, lighthouseReport } from "./lighthouse.mjs";

const runs = Number(process.argv[process.argv.indexOf("--runs") + 1]) || 5;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const fmt = (ms) => `${ms.toFixed(ms < 10 ? 2 : 0)} ms`;
const report = [];
const line = (what, value, target) => {
  const text = `${what.padEnd(58)} ${value.padStart(12)}   (target ${target})`;
  report.push(text);
  console.log(text);
};

// The transferred size: every file of the app compressed as a static host sends it (gzip and
// brotli), fonts apart.
function sizes() {
  let raw = 0, gz = 0, br = 0;
  for (const file of fs.readdirSync(site, { recursive: true })) {
    const p = path.join(site, String(file));
    if (!fs.statSync(p).isFile() || p.includes(`${path.sep}fonts${path.sep}`)) continue;
    const bytes = fs.readFileSync(p);
    raw += bytes.length;
    gz += zlib.gzipSync(bytes, { level: 9 }).length;
    br += zlib.brotliCompressSync(bytes).length;
  }
  return { raw, gz, br };
}

const server = await serve();
try {
  const s = sizes();
  const mb = (n) => `${(n / 1048576).toFixed(2)} MB`;
  line("App transferred, gzip (wasm, scripts, page, manifest, worker)", mb(s.gz), "< 3 MB");
  line("App transferred, brotli", mb(s.br), "< 3 MB");
  line("App uncompressed", mb(s.raw), "-");

  // Navigation to the splash's first drawn frame: a fresh profile (cold), then a reload from the
  // service worker's cache.
  const cold = [], cached = [];
  for (let i = 0; i < runs; i++) {
    const browser = await launch();
    try {
      const page = await open(browser, server.base);
      await page.waitForFunction(() => window.larkspur.firstFrameAt > 0);
      cold.push(await page.evaluate(() => window.larkspur.firstFrameAt));
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.reload({ waitUntil: "load" });
      await waitReady(page);
      await page.waitForFunction(() => window.larkspur.firstFrameAt > 0);
      if (await page.evaluate(() => !!navigator.serviceWorker.controller)) {
        await page.reload({ waitUntil: "load" });
        await waitReady(page);
        await page.waitForFunction(() => window.larkspur.firstFrameAt > 0);
        cached.push(await page.evaluate(() => window.larkspur.firstFrameAt));
      }
    } finally {
      await browser.close();
    }
  }
  line(`Navigation to the splash's first frame, cold (median of ${cold.length})`, fmt(median(cold)), "< 1500 ms");
  line(`Navigation to the splash's first frame, service worker (${cached.length})`, fmt(median(cached)), "< 500 ms");

  // The page's own loop, from where a script left the app (a home with one chart).
  const toChart = scriptTo("chart");
  async function live(browser, where) {
    const page = await open(browser, server.base + "?test");
    await liveAt(page, where, () => {
      // Each frame the loop runs is timed (the export replaces itself at its first call).
      const L = window.larkspur, M = L.module;
      M._larkspur_frame(1 / 60);
      const run = M._larkspur_frame;
      L.frameTimes = [];
      M._larkspur_frame = (...a) => {
        const t0 = performance.now();
        const quit = run(...a);
        L.frameTimes.push(performance.now() - t0);
        return quit;
      };
    });
    await sleep(1500);
    return page;
  }

  // The still chart list: the page's CPU time per second at rest (DevTools' Performance
  // metrics: script time and all of the main thread's tasks), and the frames run and drawn.
  {
    const browser = await launch();
    try {
      const page = await live(browser, "list");
      const counts = () => page.evaluate(() => [window.larkspur.engineFrames, window.larkspur.drawer.frames]);
      const m0 = await page.metrics(), c0 = await counts();
      await sleep(5000);
      const m1 = await page.metrics(), c1 = await counts();
      const seconds = m1.Timestamp - m0.Timestamp;
      const per = (k) => fmt((m1[k] - m0[k]) / seconds * 1000);
      line("Still chart list: script time per second", per("ScriptDuration"), "-");
      line("Still chart list: main thread's tasks per second", per("TaskDuration"), "-");
      line("Still chart list: frames run / drawn per second",
           `${((c1[0] - c0[0]) / seconds).toFixed(1)} / ${((c1[1] - c0[1]) / seconds).toFixed(1)}`, "- / 0");
    } finally {
      await browser.close();
    }
  }

  // The open chart with a star falling, in the page's own loop: script time of each frame (the
  // app's frame and its drawing calls) over the fall, the first star apart (its frames make the
  // pictures kept for later ones).
  {
    const browser = await launch();
    try {
      const page = await live(browser, "chart");
      const falls = [];
      for (let i = 0; i < 1 + runs; i++) {
        await page.evaluate((day) => {
          const L = window.larkspur, M = L.module;
          L.frameTimes = [];
          const star = L.locate(`StarChartCanvas/GridArea/GridView/Grid/Row2/Star${day}`);
          const s = L.drawer.screen;
          const x = (star.x - s.x) / s.k, y = s.h - (star.y - s.y) / s.k;
          M._larkspur_pointer(0, x, y);
          M._larkspur_pointer(2, x, y);
          L.wake();
        }, (i % 6) + 2);
        await sleep(2500);
        falls.push(await page.evaluate(() => window.larkspur.frameTimes));
      }
      const p95 = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length * 0.95)];
      const later = falls.slice(1).flat();
      line("Chart frame with a falling star, script time (median)", fmt(median(later)), "< 4 ms");
      line("Chart frame with a falling star, script time (95th percentile)", fmt(p95(later)), "-");
      line("The first star's frames, script time (median; 95th percentile)", `${fmt(median(falls[0]))}; ${fmt(p95(falls[0]))}`, "-");
      line("The first star's first frame, script time", fmt(falls[0][0]), "-");
    } finally {
      await browser.close();
    }
  }

  // A star tap to its save in IndexedDB, in the running app.
  const taps = [];
  const b2 = await launch();
  try {
    const page = await open(b2, server.base + "?test");
    await page.evaluate((files) => window.larkspur.seedHome(files), readTree(path.join(root, "tests/e2e/charts.home")));
    await page.evaluate((t) => window.larkspur.runScript(t, "desktop", true), toChart);
    for (let i = 0; i < 7 * runs; i++) {
      const ms = await page.evaluate(async (day) => {
        const L = window.larkspur, M = L.module;
        await L.whenFlushed();
        const star = L.locate(`StarChartCanvas/GridArea/GridView/Grid/Row1/Star${day}`);
        const s = L.drawer.screen;
        const x = (star.x - s.x) / s.k, y = s.h - (star.y - s.y) / s.k;
        // The first save written through after the tap, as the page reports it.
        let savedAt = 0;
        const saved = new Promise((resolve) => window.addEventListener("larkspur-saved", () => {
          savedAt = performance.now();
          resolve();
        }, { once: true }));
        const t0 = performance.now();
        M._larkspur_pointer(0, x, y);
        M._larkspur_pointer(2, x, y);
        // The frame that takes the tap, as the page's loop runs it, then its flush.
        M._larkspur_frame(1 / 60);
        L.flush();
        await saved;
        // Let the star land before the next tap.
        for (let f = 0; f < 200; f++) M._larkspur_frame(1 / 60);
        await L.whenFlushed();
        return savedAt - t0;
      }, (i % 7) + 1);
      taps.push(ms);
    }
  } finally {
    await b2.close();
  }
  line(`Star tap to its save flushed to IndexedDB (median of ${taps.length})`, fmt(median(taps)), "< 50 ms");

  const reportAt = process.argv.indexOf("--lighthouse-report");
  await lighthouseReport(server.base, reportAt > 0 ? process.argv[reportAt + 1] : defaultReportDir, line);
} finally {
  server.stop();
}
