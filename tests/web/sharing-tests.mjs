// Browser tests of the family sharing: the page syncs with Apache's mod_dav through its Web
// Worker, beside a desktop home on the same folder (the desktop program run headless for its
// changes, the data tool for its syncs), on the site's own origin and from another origin that
// the server answers with CORS; a wrong password is the server's refusal, never the browser's
// sign-in box, and a server that does not let web pages reach it is said so.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { assert, open, root, site } from "./browser.mjs";
import { startDav, davUnavailable, USER, PASSWORD } from "./dav.mjs";
import { PHONE, touch, typeInto, toChartList } from "./page-tests.mjs";

const dataTool = process.env.LARKSPUR_DATA_TOOL || path.join(root, "build/default/tools/larkspur-data");
const desktopApp = process.env.LARKSPUR_BIN || path.join(root, "build/default/larkspur");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const PANEL = "SettingsCanvas/FamilySharingPanel/Card/";
const DAYS = ["mondayStar", "tuesdayStar", "wednesdayStar", "thursdayStar", "fridayStar", "saturdayStar", "sundayStar"];
const firstStart = ["wait 0.5", "tap Start/Splash/ContinuePanel", "wait 2", "tap SetUpGuide/Panel/Card/CloseButton",
  "wait 0.4", 'type Login/Panel/PinInput "1234"', 'type Login/Panel/PinInput "1234"'];

function skipUnless() {
  const why = davUnavailable() || (fs.existsSync(dataTool) ? "" : `${dataTool} is missing`) ||
              (fs.existsSync(desktopApp) ? "" : `${desktopApp} is missing`);
  return why ? `skipped: ${why}` : "";
}

// Waits until the page shows `text` (as its screen reader layer has it: the panel's status
// line); throws with the screen kept.
async function waitStatus(page, text, seconds = 30) {
  const shown = await page.waitForFunction((t) => [...document.querySelectorAll("#a11y *")]
    .some((e) => e.textContent === t || e.getAttribute("aria-label") === t), { timeout: seconds * 1000 }, text)
    .then(() => true).catch(() => false);
  if (shown) return;
  if (globalThis.larkspurShots) fs.writeFileSync(path.join(globalThis.larkspurShots, "sharing-status.png"), await page.screenshot());
  const texts = await page.evaluate(() => [...document.querySelectorAll("#a11y *")].map((e) => e.getAttribute("aria-label") || e.textContent)
    .filter((t) => /ync|erver|servidor/.test(t)).join(" / "));
  throw new Error(`the page never said "${text}" (sharing-status.png has the screen); it says: ${texts}`);
}

// The phone's charts as its IndexedDB holds them: id -> record.
async function phoneCharts(page) {
  await page.evaluate(() => window.larkspur.whenFlushed());
  const files = await page.evaluate(() => window.larkspur.homeFiles());
  const out = {};
  for (const [rel, b64] of Object.entries(files)) {
    const m = rel.match(/^data\/([^/]+)\/data\.json$/);
    if (m && m[1] !== "manage") out[m[1]] = JSON.parse(Buffer.from(b64, "base64").toString("utf8"));
  }
  return out;
}

function desktopCharts(home) {
  const out = {};
  const data = path.join(home, "data");
  for (const id of fs.readdirSync(data)) {
    const file = path.join(data, id, "data.json");
    if (id !== "manage" && fs.existsSync(file)) out[id] = JSON.parse(fs.readFileSync(file, "utf8"));
  }
  return out;
}

// Each chart as "name: stars of each row", sorted: what both devices must agree on.
const picture = (charts) => Object.values(charts)
  .map((c) => `${c.profileName}: ${c.addedTasksList.map((t) => DAYS.map((d) => (t[d] ? 1 : 0)).join("")).join(" ")}`)
  .sort().join(" | ");

function desktopSync(home) {
  return execFileSync(dataTool, ["--home", home, "sync"], { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
}

// The desktop program, headless, through a script of user steps on the home.
function desktopRun(home, steps) {
  const script = path.join(home, "..", "steps.lark");
  fs.writeFileSync(script, [...steps, "quit"].join("\n") + "\n");
  execFileSync(desktopApp, ["--headless", "--script", script, "--home", home], { stdio: ["ignore", "pipe", "pipe"], timeout: 120000 });
}

// A real tap on what the screen reader layer names so (a chart's tile: "Mia's chart, …").
async function touchNamed(page, pattern, settle = 800) {
  const at = await page.waitForFunction((p) => {
    const e = [...document.querySelectorAll("#a11y *")].find((x) => new RegExp(p).test(x.getAttribute("aria-label") || ""));
    if (!e) return null;
    const r = e.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  }, { timeout: 15000 }, pattern.source).then((h) => h.jsonValue()).catch(() => null);
  assert(at, `nothing named ${pattern} is shown`);
  await page.touchscreen.tap(at.x, at.y);
  await sleep(settle);
}

// Settings > Family sharing, with real taps and typing, from the chart list.
async function openPanel(page) {
  await touch(page, "NavBar/Bar/ToggleButton", 500);
  await touch(page, "NavBar/Bar/SettingsButton", 600);
  await touch(page, "SettingsCanvas/Page/FamilySharingButton", 500);
}

async function connect(page, server, password) {
  await typeInto(page, `${PANEL}ServerInput`, server);
  await typeInto(page, `${PANEL}UserInput`, USER);
  await typeInto(page, `${PANEL}PasswordInput`, password);
  await touch(page, `${PANEL}ConnectButton`, 300);
}

// Counts the sign-in boxes the browser would show for the page and its workers (the DevTools
// protocol's authentication requests, each answered as a person who closes the box would).
async function watchSignIn(page) {
  const seen = { boxes: 0 };
  const cdp = await page.createCDPSession();
  await cdp.send("Fetch.enable", { handleAuthRequests: true, patterns: [{ urlPattern: "*" }] });
  cdp.on("Fetch.requestPaused", (e) => cdp.send("Fetch.continueRequest", { requestId: e.requestId }).catch(() => {}));
  cdp.on("Fetch.authRequired", (e) => {
    seen.boxes++;
    cdp.send("Fetch.continueWithAuth", { requestId: e.requestId, authChallengeResponse: { response: "CancelAuth" } }).catch(() => {});
  });
  // Workers' requests go through targets of their own.
  page.browser().on("targetcreated", async (t) => {
    if (t.type() !== "worker" && t.type() !== "shared_worker") return;
    const w = await t.createCDPSession().catch(() => null);
    if (!w) return;
    await w.send("Fetch.enable", { handleAuthRequests: true, patterns: [{ urlPattern: "*" }] }).catch(() => {});
    w.on("Fetch.requestPaused", (e) => w.send("Fetch.continueRequest", { requestId: e.requestId }).catch(() => {}));
    w.on("Fetch.authRequired", (e) => {
      seen.boxes++;
      w.send("Fetch.continueWithAuth", { requestId: e.requestId, authChallengeResponse: { response: "CancelAuth" } }).catch(() => {});
    });
  });
  return seen;
}

// A real touch held on a control for `seconds` (a hold button).
async function holdOn(page, target, seconds) {
  const at = await page.waitForFunction((t) => window.larkspur.locate(t), { timeout: 15000 }, target).then((h) => h.jsonValue());
  const cdp = await page.createCDPSession();
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: at.x, y: at.y }] });
  await sleep(seconds * 1000);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await cdp.detach();
}

// A way to the WebDAV server whose answers (but the browser's OPTIONS) are held back `ms`,
// which the test may change.
function slowProxy(target) {
  const port = Number(new URL(target).port);
  const proxy = { ms: 0 };
  const server = http.createServer((req, res) => {
    const body = [];
    req.on("data", (c) => body.push(c));
    req.on("end", () => {
      const up = http.request({ host: "127.0.0.1", port, method: req.method, path: req.url, headers: req.headers }, (r) => {
        const parts = [];
        r.on("data", (c) => parts.push(c));
        r.on("end", () => setTimeout(() => { res.writeHead(r.statusCode, r.headers); res.end(Buffer.concat(parts)); },
                                     req.method === "OPTIONS" ? 0 : proxy.ms));
      });
      up.on("error", () => { res.writeHead(502); res.end(); });
      up.end(Buffer.concat(body));
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(Object.assign(proxy, {
    address: `http://127.0.0.1:${server.address().port}`,
    stop: () => server.close(),
  }))));
}

export const sharingTests = [
  {
    // A phone page and a desktop home on one WebDAV folder of the site's own server: what each
    // gives, makes and deletes reaches the other. A wrong password first: the server's refusal
    // in the panel, and no sign-in box of the browser's.
    name: "sharing.a-phone-and-a-desktop-converge",
    async run({ browser, shots }) {
      const skip = skipUnless();
      if (skip) return skip;
      const dav = await startDav(site, "http://127.0.0.1:1");
      const tmp = fs.mkdtempSync(path.join(fs.realpathSync(os.tmpdir()), "larkspur-sharing-"));
      try {
        // The desktop: Mia's and Leo's charts, shared first.
        const home = path.join(tmp, "home");
        fs.cpSync(path.join(root, "tests/e2e/deletions.home"), home, { recursive: true });
        desktopRun(home, firstStart);
        execFileSync(dataTool, ["--home", home, "sync", "--connect", `${dav.sameOrigin}/dav`, USER], { input: PASSWORD + "\n" });
        desktopSync(home);
        const desktopFirst = picture(desktopCharts(home));
        assert(/Leo: /.test(desktopFirst) && /Mia: /.test(desktopFirst), "the desktop's charts: " + desktopFirst);

        // The phone, on the site beside the folder: a first start, then the panel.
        const page = await open(browser, dav.sameOrigin + "/", { viewport: PHONE, touch: true });
        const signIn = await watchSignIn(page);
        await toChartList(page, true);
        await openPanel(page);
        await connect(page, `${dav.sameOrigin}/dav`, "not-the-password");
        await waitStatus(page, "The server refused the user name or app password.");
        assert(signIn.boxes === 0, `the browser asked for a sign-in ${signIn.boxes} times`);
        await typeInto(page, `${PANEL}PasswordInput`, PASSWORD);
        await touch(page, `${PANEL}ConnectButton`, 300);
        await waitStatus(page, "Synced just now");
        fs.writeFileSync(path.join(shots, "sharing-panel-connected.png"), await page.screenshot());
        assert(picture(await phoneCharts(page)) === desktopFirst,
               `the phone has ${picture(await phoneCharts(page))}, the desktop ${desktopFirst}`);

        // On the phone: a star for Mia (a real tap), a chart for Ava, Leo's chart deleted.
        await touch(page, `${PANEL}CloseButton`, 500);
        await touch(page, "NavBar/Bar/ToggleButton", 500);
        await touch(page, "NavBar/Bar/ChartsButton", 1500);
        await touchNamed(page, /^Mia's chart/);
        await touch(page, "StarChartCanvas/GridArea/GridView/Grid/Row1/Star5", 3000);
        await touch(page, "StarChartCanvas/TopBar/BackButton", 1500);
        await touch(page, "ProfileCanvas/Page/NewChartButton", 800);
        await typeInto(page, "ProfileCanvas/Page/CreateChartPanel/Card/NameInput", "Ava");
        await touch(page, "ProfileCanvas/Page/CreateChartPanel/Card/ChooseIconButton", 800);
        await touch(page, "ProfileCanvas/Page/ChartIconPanel/Card/GridView/Grid/Cat/Frame", 500);
        await touch(page, "ProfileCanvas/Page/CreateChartPanel/Card/ConfirmButton", 1500);
        await touch(page, "ProfileCanvas/Page/NewWeekButton", 800);
        await touch(page, "ProfileCanvas/Page/EditChartsPanel/Card/ChoosePage/ListView/List/EditChart2", 300);
        await touch(page, "ProfileCanvas/Page/EditChartsPanel/Card/ChoosePage/NextButton", 800);
        const hold = await page.evaluate(() => window.larkspur.locate("ProfileCanvas/Page/EditChartsPanel/Card/ActionsPage/DeleteChartsButton"));
        assert(hold, "the delete button is not shown");
        const cdp = await page.createCDPSession();
        const point = [{ x: hold.x, y: hold.y }];
        await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: point });
        await sleep(2000);
        await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
        await sleep(1500);
        const phoneGave = picture(await phoneCharts(page));
        assert(/Ava: /.test(phoneGave) && !/Leo: /.test(phoneGave) && phoneGave !== desktopFirst,
               "the phone's changes were not made: " + phoneGave);
        // Its sync two seconds after the last save.
        await page.waitForFunction(() => window.larkspur.log.filter((l) => /Sync: synced/.test(l)).length >= 3 &&
                                         /Sync: synced/.test(window.larkspur.log.filter((l) => /Sync: /.test(l)).pop()),
                                   { timeout: 30000 });
        desktopSync(home);
        assert(picture(desktopCharts(home)) === phoneGave,
               `after its sync the desktop has ${picture(desktopCharts(home))}, the phone ${phoneGave}`);

        // On the desktop: a star for Mia on another day and a chart for Bo; the phone's "Sync now".
        desktopRun(home, ["wait 0.5", "tap Start/Splash/ContinuePanel", "wait 2", "tap ProfileCanvas/Page/LockButton",
          'type Login/Panel/PinInput "1234"', 'tap text:"Mia"', "wait 0.3",
          "tap StarChartCanvas/GridArea/GridView/Grid/Row1/Star2", "wait 0.5", "tap StarChartCanvas/TopBar/BackButton",
          "wait 0.5", "tap ProfileCanvas/Page/NewChartButton", 'type ProfileCanvas/Page/CreateChartPanel/Card/NameInput "Bo"',
          "tap ProfileCanvas/Page/CreateChartPanel/Card/ChooseIconButton", "frames 2",
          "tap ProfileCanvas/Page/ChartIconPanel/Card/GridView/Grid/Cat/Frame",
          "tap ProfileCanvas/Page/CreateChartPanel/Card/ConfirmButton", "wait 1"]);
        desktopSync(home);
        const desktopGave = picture(desktopCharts(home));
        assert(/Bo: /.test(desktopGave) && desktopGave !== phoneGave, "the desktop's changes were not made: " + desktopGave);
        await openPanel(page);
        await touch(page, `${PANEL}SyncNowButton`, 300);
        await waitStatus(page, "Synced just now");
        assert(picture(await phoneCharts(page)) === desktopGave,
               `after its sync the phone has ${picture(await phoneCharts(page))}, the desktop ${desktopGave}`);
        assert(signIn.boxes === 0, `the browser asked for a sign-in ${signIn.boxes} times`);
        return desktopGave;
      } finally {
        dav.stop();
        fs.rmSync(tmp, { recursive: true, force: true });
      }
    },
  },
  {
    // The site on one origin, the folder on another. A server that does not answer CORS for
    // the site is said so in plain words (in Spanish too); one that does, with a wrong password,
    // is the server's refusal without a sign-in box; with the right one, the page syncs.
    name: "sharing.a-folder-on-another-origin",
    async run({ browser, base }) {
      const skip = skipUnless();
      if (skip) return skip;
      const origin = new URL(base).origin;
      const dav = await startDav(site, origin);
      try {
        const page = await open(browser, base, { viewport: PHONE, touch: true });
        const signIn = await watchSignIn(page);
        await toChartList(page, true);
        await openPanel(page);
        await connect(page, `${dav.sameOrigin}/dav`, PASSWORD);
        await waitStatus(page, "This server does not let web pages reach it; see “Sharing from the browser” in the manual.");
        await typeInto(page, `${PANEL}ServerInput`, `${dav.otherOrigin}/dav`);
        await typeInto(page, `${PANEL}PasswordInput`, "not-the-password");
        await touch(page, `${PANEL}ConnectButton`, 300);
        await waitStatus(page, "The server refused the user name or app password.");
        assert(signIn.boxes === 0, `the browser asked for a sign-in ${signIn.boxes} times`);
        await typeInto(page, `${PANEL}PasswordInput`, PASSWORD);
        await touch(page, `${PANEL}ConnectButton`, 300);
        await waitStatus(page, "Synced just now");
        const listed = fs.readdirSync(path.join(dav.folderDir, "Larkspur")).sort().join(" ");
        assert(listed.includes("manage"), "the folder holds " + listed);

        // Opened again, in Spanish: the page syncs at its start; the refusal of the server
        // without CORS is said in the family's language.
        const es = await browser.newPage();
        await es.evaluateOnNewDocument(() => {
          Object.defineProperty(navigator, "languages", { get: () => ["es-ES"] });
          Object.defineProperty(navigator, "language", { get: () => "es-ES" });
        });
        await page.close();
        await es.setViewport({ ...PHONE, isMobile: true, hasTouch: true });
        await es.goto(base, { waitUntil: "load" });
        await es.waitForFunction(() => window.larkspur && window.larkspur.ready, { timeout: 60000 });
        await touch(es, "Start/Splash/ContinuePanel", 2200);
        await touch(es, "ProfileCanvas/Page/LockButton", 400);
        await typeInto(es, "Login/Panel/PinInput", "1234");
        await openPanel(es);
        await es.waitForFunction(() => window.larkspur.log.some((l) => /Sync: synced/.test(l)), { timeout: 30000 });
        await waitStatus(es, "Sincronizado hace un momento");
        await typeInto(es, `${PANEL}ServerInput`, `${dav.sameOrigin}/dav`);
        await touch(es, `${PANEL}ConnectButton`, 300);
        await waitStatus(es, "Este servidor no deja que las páginas web lleguen a él; consulta «Compartir desde el navegador» en el manual.");
        return listed;
      } finally {
        dav.stop();
      }
    },
  },
  {
    // "Reset all data" on the phone while its sync waits on a slow server, with a change of the
    // desktop's to come down: the reset deletes this device's charts only; the server and the
    // desktop keep every chart.
    name: "sharing.a-reset-during-a-sync-keeps-the-family-charts",
    async run({ browser, base }) {
      const skip = skipUnless();
      if (skip) return skip;
      const dav = await startDav(site, new URL(base).origin);
      const proxy = await slowProxy(dav.otherOrigin);
      const tmp = fs.mkdtempSync(path.join(fs.realpathSync(os.tmpdir()), "larkspur-sharing-"));
      try {
        const home = path.join(tmp, "home");
        fs.cpSync(path.join(root, "tests/e2e/deletions.home"), home, { recursive: true });
        desktopRun(home, firstStart);
        execFileSync(dataTool, ["--home", home, "sync", "--connect", `${dav.otherOrigin}/dav`, USER], { input: PASSWORD + "\n" });
        desktopSync(home);
        const family = picture(desktopCharts(home));

        const page = await open(browser, base, { viewport: PHONE, touch: true });
        await toChartList(page, true);
        await openPanel(page);
        await connect(page, `${proxy.address}/dav`, PASSWORD);
        await waitStatus(page, "Synced just now", 90);
        assert(picture(await phoneCharts(page)) === family, "the phone did not get the family's charts");

        // A star on the desktop for the phone's next sync to bring down.
        desktopRun(home, ["wait 0.5", "tap Start/Splash/ContinuePanel", "wait 2", "tap ProfileCanvas/Page/LockButton",
          'type Login/Panel/PinInput "1234"', 'tap text:"Mia"', "wait 0.3",
          "tap StarChartCanvas/GridArea/GridView/Grid/Row1/Star3", "wait 0.5"]);
        desktopSync(home);
        const starred = picture(desktopCharts(home));
        assert(starred !== family, "the desktop's star was not given");

        const started = await page.evaluate(() => window.larkspur.log.length);
        proxy.ms = 6000;
        await touch(page, `${PANEL}SyncNowButton`, 100);
        await touch(page, `${PANEL}CloseButton`, 400);
        await page.mouse.move(195, 600);
        for (let i = 0; i < 10 && !(await page.evaluate(() => window.larkspur.locate("SettingsCanvas/Page/ResetButton"))); i++) {
          await page.mouse.wheel({ deltaY: 400 });
          await sleep(150);
        }
        await holdOn(page, "SettingsCanvas/Page/ResetButton", 2);
        await sleep(2500);  // "Delete" takes taps two seconds after the question comes up
        await touch(page, "SettingsCanvas/ResetPanel/Card/YesButton", 1000);
        const during = await page.evaluate((n) => window.larkspur.log.slice(n).join("\n"), started);
        assert(/Sync: started/.test(during) && !/Sync: synced/.test(during),
               "the reset did not come while the sync ran:\n" + during);
        await page.waitForFunction((n) => window.larkspur.log.slice(n).some((l) => /Sync: (called off|synced|the sync)/.test(l)),
                                   { timeout: 60000 }, started);
        proxy.ms = 0;
        await sleep(3000);  // whatever the worker still sends
        const left = await phoneCharts(page);
        assert(Object.keys(left).length === 0, "the reset kept charts on the phone: " + picture(left));

        desktopSync(home);
        assert(picture(desktopCharts(home)) === starred,
               `after the phone's reset the desktop has ${picture(desktopCharts(home))}, before ${starred}`);
        const deleted = path.join(dav.folderDir, "Larkspur", "deleted.json");
        assert(!fs.existsSync(deleted) || !/"(1|2)"/.test(fs.readFileSync(deleted, "utf8")),
               "the server lists charts deleted: " + (fs.existsSync(deleted) ? fs.readFileSync(deleted, "utf8") : ""));
        return starred;
      } finally {
        proxy.stop();
        dav.stop();
        fs.rmSync(tmp, { recursive: true, force: true });
      }
    },
  },
];
