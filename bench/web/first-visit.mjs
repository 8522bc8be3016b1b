// A phone's first visit to the browser build, in headless Chromium with its network emulation (a
// benchmark, not a test: it prints what it measures beside the targets and fails nothing). The
// site is served as a static host serves it: compressed (brotli where the browser takes it, else
// gzip, made ahead at the highest level), with Last-Modified and an ETag and no Cache-Control,
// and every byte the server writes is counted. On an emulated phone (390 by 844 at pixel ratio 3,
// touch), from a fresh profile each time: the page's first paint (its splash), the app's first
// drawn frame, the bytes of the whole first visit (the page, the app, its fonts and the service
// worker's offline copy, until the worker is ready and the network still), then the first drawn
// frame of the next start, from the service worker.
//   node bench/web/first-visit.mjs [--site DIR] [--before DIR] [--runs N] [--screenshots DIR]
// --before DIR measures an earlier build's site too, in the same run, beside this one.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import zlib from "node:zlib";
import { launch, site as builtSite } from "../../tests/web/browser.mjs";

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
}
const runs = Number(option("--runs", 3));
const sites = [["this build", path.resolve(option("--site", builtSite))]];
if (option("--before")) sites.unshift(["before", path.resolve(option("--before"))]);
const shots = option("--screenshots", "");
const NETWORKS = {
  "slow 4G": { latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 },
  "fast 3G": { latency: 562.5, downloadThroughput: 1.6e6 / 8 * 0.9, uploadThroughput: 750e3 / 8 * 0.9 },
};
const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".wasm": "application/wasm",
  ".webmanifest": "application/manifest+json", ".json": "application/json", ".png": "image/png",
  ".ttf": "font/ttf", ".woff2": "font/woff2",
};
const COMPRESSED = new Set([".html", ".js", ".wasm", ".webmanifest", ".json", ".ttf"]);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The site's files as a host keeps them: each with its compressed forms made ahead.
function load(dir) {
  const files = new Map();
  for (const rel of fs.readdirSync(dir, { recursive: true })) {
    const p = path.join(dir, String(rel));
    if (!fs.statSync(p).isFile()) continue;
    const body = fs.readFileSync(p), ext = path.extname(p), { mtime } = fs.statSync(p);
    const entry = { body, type: TYPES[ext] || "application/octet-stream", mtime: mtime.toUTCString(),
                    etag: `"${body.length.toString(16)}-${mtime.getTime().toString(16)}"` };
    if (COMPRESSED.has(ext)) {
      entry.br = zlib.brotliCompressSync(body, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } });
      entry.gzip = zlib.gzipSync(body, { level: 9 });
    }
    files.set("/" + String(rel).split(path.sep).join("/"), entry);
  }
  return files;
}

// Serves one site at a time; counts the bytes written to every connection since the last reset.
function serve() {
  let files = new Map();
  const sockets = new Set();
  let counted = 0;
  let sent = new Map();  // path to the bytes of its bodies sent since the last reset
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://x");
    const file = files.get(url.pathname === "/" ? "/index.html" : url.pathname);
    if (!file) { res.writeHead(404); res.end(); return; }
    const headers = { "Content-Type": file.type, "Last-Modified": file.mtime, ETag: file.etag, Vary: "Accept-Encoding" };
    if (req.headers["if-none-match"] === file.etag ||
        (!req.headers["if-none-match"] && req.headers["if-modified-since"] === file.mtime)) {
      res.writeHead(304, headers);
      res.end();
      return;
    }
    const accepts = String(req.headers["accept-encoding"] || "");
    let body = file.body;
    if (file.br && /\bbr\b/.test(accepts)) { body = file.br; headers["Content-Encoding"] = "br"; }
    else if (file.gzip && /\bgzip\b/.test(accepts)) { body = file.gzip; headers["Content-Encoding"] = "gzip"; }
    headers["Content-Length"] = body.length;
    sent.set(url.pathname, (sent.get(url.pathname) || 0) + body.length);
    res.writeHead(200, headers);
    res.end(body);
  });
  server.on("connection", (socket) => {
    sockets.add(socket);
    socket.on("close", () => {
      counted += socket.bytesWritten - (socket.larkspurFrom || 0);
      sockets.delete(socket);
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve({
    base: `http://127.0.0.1:${server.address().port}/`,
    use(dir) { files = load(dir); },
    sent: () => sent,
    reset() { counted = 0; sent = new Map(); for (const s of sockets) s.larkspurFrom = s.bytesWritten; },
    bytes() {
      let n = counted;
      for (const s of sockets) n += s.bytesWritten - (s.larkspurFrom || 0);
      return n;
    },
    stop() { for (const s of sockets) s.destroy(); server.close(); },
  })));
}

// The app's first drawn frame, in ms from the navigation's start (the earlier page kept only the
// first frame run, which it drew in the same task).
const firstDrawn = () => window.larkspur && (window.larkspur.timings.firstDrawn || window.larkspur.firstFrameAt);

async function visit(server, network, shotPrefix) {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    const cdp = await page.createCDPSession();
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", { offline: false, ...network });
    server.reset();
    const navigation = page.goto(server.base, { waitUntil: "load", timeout: 120000 });
    if (shotPrefix) {
      await page.waitForFunction(() => performance.getEntriesByName("first-contentful-paint").length > 0, { timeout: 60000 });
      await page.screenshot({ path: `${shotPrefix}-splash.png` });
    }
    await page.waitForFunction(firstDrawn, { timeout: 120000, polling: 20 });
    if (shotPrefix) await page.screenshot({ path: `${shotPrefix}-first-frame.png` });
    await navigation;
    const first = await page.evaluate(firstDrawn);
    const paint = await page.evaluate(() => performance.getEntriesByName("first-contentful-paint")[0]?.startTime ?? NaN);
    // The whole first visit: the offline copy made, the faces in, and then nothing more asked.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.evaluate(() => document.fonts.ready);
    let last = -1;
    for (let still = 0; still < 3; await sleep(500)) {
      const now = server.bytes();
      still = now === last ? still + 1 : 0;
      last = now;
    }
    const bytes = server.bytes();
    if (shotPrefix) console.error(`files sent: ${JSON.stringify(Object.fromEntries(server.sent()))}`);
    // The next start, from the service worker.
    await page.reload({ waitUntil: "load" });
    await page.waitForFunction(firstDrawn, { timeout: 120000, polling: 20 });
    const cached = await page.evaluate(firstDrawn);
    const controlled = await page.evaluate(() => !!navigator.serviceWorker.controller);
    return { paint, first, bytes, cached: controlled ? cached : NaN };
  } finally {
    await browser.close();
  }
}

const server = await serve();
const results = [];
try {
  for (const [network, conditions] of Object.entries(NETWORKS)) {
    for (const [name, dir] of sites) {
      server.use(dir);
      const all = [];
      for (let i = 0; i < runs; i++) {
        const prefix = shots && i === 0 ? path.join(shots, `${name.replace(/ /g, "-")}-${network.replace(/ /g, "-")}`) : "";
        all.push(await visit(server, conditions, prefix));
      }
      const m = (k) => median(all.map((r) => r[k]));
      results.push({ network, name, paint: m("paint"), first: m("first"), bytes: m("bytes"), cached: m("cached") });
      console.error(`${network}, ${name}: ${JSON.stringify(all)}`);
    }
  }
} finally {
  server.stop();
}

const s = (ms) => (Number.isNaN(ms) ? "-" : `${(ms / 1000).toFixed(2)} s`);
const kb = (n) => `${Math.round(n / 1000)} KB`;
console.log(`Medians of ${runs} first visits from a fresh profile, 390 by 844 at pixel ratio 3, touch:`);
console.log("| Network | Build | On the wire (first visit) | The page's first paint | The app's first drawn frame | From the service worker |");
console.log("| --- | --- | --- | --- | --- | --- |");
for (const r of results) {
  console.log(`| ${r.network} | ${r.name} | ${kb(r.bytes)} | ${s(r.paint)} | ${s(r.first)} | ${s(r.cached)} |`);
}
console.log("Targets: at most 900 KB; the splash within 1 s; the first frame within 5 s on slow 4G and 7 s on fast 3G; " +
            "within 0.3 s from the service worker.");
