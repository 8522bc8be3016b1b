// The site as hosts serve it and phones judge it: a new version reaching an installed app on an
// ordinary host (Apache with its default headers: Last-Modified and an ETag, no Cache-Control,
// so the browser keeps its copies of the old files as fresh for days), and Lighthouse's mobile
// audits of the page.
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { assert, open, root, site, waitReady } from "./browser.mjs";
import { failing, lighthouseOn } from "./lighthouse.mjs";
import { liveAt } from "./page-tests.mjs";

const PHONE = { width: 390, height: 844, deviceScaleFactor: 3 };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function freePort() {
  const server = net.createServer();
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  const { port } = server.address();
  await new Promise((r) => server.close(r));
  return port;
}

async function answers(port) {
  return new Promise((resolve) => {
    const s = net.connect(port, "127.0.0.1", () => { s.destroy(); resolve(true); });
    s.on("error", () => resolve(false));
  });
}

// Apache serving dir/www on a free loopback port, configured as a stock Debian host serves static
// files: the MIME types of /etc/mime.types, index.html for a folder, nothing else.
async function apache() {
  assert(fs.existsSync("/usr/sbin/apache2"), "apache2 is not installed (scripts/setup installs it)");
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "larkspur-apache-"));
  fs.chmodSync(dir, 0o755);
  fs.mkdirSync(path.join(dir, "www"));
  fs.mkdirSync(path.join(dir, "run"));
  const port = await freePort();
  const modules = "/usr/lib/apache2/modules";
  const conf = [
    `ServerRoot "${dir}"`, "ServerName 127.0.0.1", `Listen 127.0.0.1:${port}`,
    `PidFile ${dir}/run/httpd.pid`, `DefaultRuntimeDir ${dir}/run`, `ErrorLog ${dir}/error.log`, "LogLevel warn",
    ...["mpm_event", "authz_core", "mime", "dir"].map((m) => `LoadModule ${m}_module ${modules}/mod_${m}.so`),
    ...(process.getuid?.() === 0 ? ["User www-data", "Group www-data"] : []),
    "StartServers 1", "ServerLimit 1", "ThreadsPerChild 16", "MaxRequestWorkers 16",
    "TypesConfig /etc/mime.types", "DirectoryIndex index.html", `CustomLog ${dir}/access.log "%r"`,
    `DocumentRoot ${dir}/www`, `<Directory ${dir}/www>`, "  Require all granted", "</Directory>", ""].join("\n");
  fs.writeFileSync(path.join(dir, "server.conf"), conf);
  const out = fs.openSync(path.join(dir, "server.out"), "a");
  const server = spawn("/usr/sbin/apache2", ["-f", path.join(dir, "server.conf"), "-DFOREGROUND"], { stdio: ["ignore", out, out] });
  fs.closeSync(out);
  let exited = false;
  server.on("exit", () => { exited = true; });
  for (let i = 0; !(await answers(port)); i++) {
    assert(!exited && i < 400, `apache did not start (see ${dir}/server.out and error.log)`);
    await sleep(25);
  }
  return {
    www: path.join(dir, "www"),
    // How often a file was asked of the host itself (the access log's request lines).
    requests: (file) => fs.readFileSync(path.join(dir, "access.log"), "utf8").split("\n")
      .filter((l) => l.startsWith(`GET /${file} `)).length,
    base: `http://127.0.0.1:${port}/`,
    async stop() {
      if (!exited) {
        server.kill("SIGTERM");
        await new Promise((r) => server.once("exit", r));
      }
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

// Puts a version of the site on the host as an upload would: the build's files, the page's script
// marked with the version (the code that tells which version runs), the service worker written
// for them last. An old version's files carry old times, as files uploaded weeks ago do.
function deploy(www, mark, { daysOld = 0 } = {}) {
  fs.cpSync(site, www, { recursive: true, filter: (src) => path.basename(src) !== "sw.js" });
  fs.appendFileSync(path.join(www, "app.js"), `\nwindow.larkspurSiteMark = ${JSON.stringify(mark)};\n`);
  execFileSync("python3", [path.join(root, "web/assemble-site.py"), "--worker-only", "--page", path.join(root, "web/page"),
                           "--site", www, "--node-modules", "-", "--fonts", "-"]);
  if (daysOld) {
    const then = new Date(Date.now() - daysOld * 86400000);
    for (const f of fs.readdirSync(www, { recursive: true })) fs.utimesSync(path.join(www, String(f)), then, then);
  }
}

const mark = (page) => page.evaluate(() => window.larkspurSiteMark);
// What the page's own service worker hands it for its script: the version it runs, not a newer one
// that waits.
const servedMark = (page) => page.evaluate(() => fetch("app.js").then((r) => r.text())
  .then((t) => (t.match(/larkspurSiteMark = "(\w+)"/) || [])[1]));
const home = (page) => page.evaluate(() => window.larkspur.homeFiles());
const wednesdays = (files) => JSON.parse(Buffer.from(files["data/1/data.json"], "base64").toString("utf8"))
  .addedTasksList.map((t) => t.wednesdayStar);

async function promptShown(page, reason) {
  await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
  const shown = await page.waitForFunction(() => window.larkspur.updates.shown, { timeout: 30000 }).then(() => true, () => false);
  assert(shown, `no "Update ready" came up ${reason}`);
  return page.evaluate(() => ({
    title: document.getElementById("update-title").textContent,
    now: document.getElementById("update-now").textContent,
    later: document.getElementById("update-later").textContent,
  }));
}

async function tapButton(page, id) {
  const box = await page.evaluate((i) => {
    const r = document.getElementById(i).getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2, w: r.width, h: r.height };
  }, id);
  assert(box.w >= 44 && box.h >= 44, `${id} is ${box.w}x${box.h} CSS px`);
  await page.touchscreen.tap(box.x, box.y);
}

export const siteTests = [
  {
    // Two new versions in turn on an installed app: the first taken at once from "Update ready"
    // (asked in Spanish), the second said "Later" to (in English) and taken at the next start.
    // Each time the new version's code runs, the old one's worker keeps serving its own files
    // while the new one waits, and the star given before is still there.
    name: "page.updates-arrive-from-apache-defaults",
    async run({ browser, shots }) {
      const host = await apache();
      try {
        deploy(host.www, "one", { daysOld: 30 });
        const head = await fetch(host.base + "app.js", { method: "HEAD" });
        assert(head.headers.get("last-modified") && !head.headers.get("cache-control"),
               "apache does not send its default headers");

        // Installed and given a star under the first version, in Spanish.
        const first = await browser.newPage();
        await first.setViewport({ ...PHONE, isMobile: true, hasTouch: true });
        await first.evaluateOnNewDocument(() => Object.defineProperty(navigator, "languages", { get: () => ["es-ES"] }));
        await first.goto(host.base + "?test", { waitUntil: "load" });
        await waitReady(first);
        await first.evaluate(() => navigator.serviceWorker.ready);
        await first.reload({ waitUntil: "load" });
        await waitReady(first);
        assert(await first.evaluate(() => !!navigator.serviceWorker.controller), "the page is not under its service worker");
        // What the first visit fetched is not fetched again to install it.
        assert(host.requests("larkspur.wasm") === 1, `the wasm was fetched ${host.requests("larkspur.wasm")} times`);
        await liveAt(first, "list");
        await first.evaluate(() => window.larkspur.runScript("tap name:ProfileButton\nwait 0.5\n" +
          "tap StarChartCanvas/GridArea/GridView/Grid/Row2/Star3\nwait 1", "desktop", true));
        await first.evaluate(() => window.larkspur.whenFlushed());
        const before = await home(first);
        assert(wednesdays(before)[1] === true, `no star was given: ${wednesdays(before)}`);

        // The second version uploaded: offered, while the page goes on with the first's files.
        deploy(host.www, "two");
        const es = await promptShown(first, "for the second version");
        assert(es.title === "Actualización lista" && es.now === "Actualizar ahora" && es.later === "Más tarde",
               `the prompt in Spanish: ${JSON.stringify(es)}`);
        assert(await servedMark(first) === "one", "a page of the first version was served the second's script");
        fs.writeFileSync(path.join(shots, "update-ready-es.png"), await first.screenshot());
        const reloaded = first.waitForNavigation({ waitUntil: "load", timeout: 30000 });
        await tapButton(first, "update-now");
        await reloaded;
        await waitReady(first);
        assert(await mark(first) === "two", `after "Update now" the page runs ${await mark(first)}`);
        assert(await servedMark(first) === "two", "the second version's worker serves another version's script");
        assert(JSON.stringify(await home(first)) === JSON.stringify(before), "the home changed with the update");
        const caches = await first.evaluate(() => caches.keys());
        assert(caches.length === 1, `caches left: ${caches.join(", ")}`);
        await first.close();

        // The third version: "Later", then the app closed and started again.
        const second = await open(browser, host.base + "?test", { viewport: PHONE, touch: true });
        assert(await mark(second) === "two", "the second start does not run the second version");
        deploy(host.www, "three");
        const en = await promptShown(second, "for the third version");
        assert(en.title === "Update ready" && en.now === "Update now" && en.later === "Later",
               `the prompt in English: ${JSON.stringify(en)}`);
        fs.writeFileSync(path.join(shots, "update-ready-en.png"), await second.screenshot());
        // By the keyboard this time, on the running app: the prompt first in the order, Tab and
        // Shift-Tab between its buttons, Enter on "Later".
        await second.evaluate(() => window.larkspur.runScript("wait 0.2", "desktop", true));
        await second.evaluate(() => window.larkspur.runLive());
        const focused = () => second.evaluate(() => document.activeElement.id);
        await second.keyboard.press("Tab");
        assert(await focused() === "update-later", `Tab went to ${await focused()}`);
        await second.keyboard.press("Tab");
        assert(await focused() === "update-now", `the second Tab went to ${await focused()}`);
        await second.keyboard.down("Shift");
        await second.keyboard.press("Tab");
        await second.keyboard.up("Shift");
        assert(await focused() === "update-later", `Shift-Tab went to ${await focused()}`);
        await second.keyboard.press("Enter");
        await second.waitForFunction(() => !window.larkspur.updates.shown, { timeout: 5000 });
        assert(await mark(second) === "two" && await servedMark(second) === "two", "\"Later\" did not wait for the next start");
        // Closed: the waiting version takes over once no page of the old one is open.
        const watcher = await browser.newPage();
        const cdp = await watcher.createCDPSession();
        const states = new Map();
        cdp.on("ServiceWorker.workerVersionUpdated", ({ versions }) => {
          for (const v of versions) states.set(v.versionId, v.status);
        });
        await cdp.send("ServiceWorker.enable");
        await second.close();
        for (let i = 0; [...states.values()].some((s) => s === "installed") || ![...states.values()].includes("activated"); i++) {
          assert(i < 200, `the waiting version did not take over: ${JSON.stringify([...states])}`);
          await sleep(50);
        }
        const third = await open(browser, host.base + "?test", { viewport: PHONE, touch: true });
        assert(await mark(third) === "three", `the next start runs ${await mark(third)}`);
        const after = await home(third);
        assert(after["data/1/data.json"] === before["data/1/data.json"], "the chart changed with the update");
        assert(!(await third.evaluate(() => window.larkspur.updates.shown)), "an update is offered with none waiting");
      } finally {
        await host.stop();
      }
    },
  },
  {
    // Lighthouse on a phone: the best practices all kept, the page findable (its description)
    // and its viewport one a phone can use.
    name: "page.lighthouse-on-a-phone",
    async run({ base }) {
      const { lhr } = await lighthouseOn(base, { categories: ["best-practices", "seo"] });
      const wrong = [...failing(lhr, "best-practices"), ...failing(lhr, "seo")];
      assert(lhr.categories["best-practices"].score === 1 && lhr.categories.seo.score >= 0.9 &&
             lhr.audits.viewport.score === 1 && lhr.audits["meta-description"].score === 1, `best practices ${lhr.categories["best-practices"].score}, ` +
             `SEO ${lhr.categories.seo.score}: ${wrong.join("; ")}`);
    },
  },
];
