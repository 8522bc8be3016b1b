// Browser tests of the home kept in the browser: one tab at a time runs it, and a browser with no
// room left keeps every change until it can write it.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { assert, open, root, waitReady } from "./browser.mjs";
import { readTree } from "./e2e.mjs";
import { decodePng } from "./picture.mjs";
import { liveAt } from "./page-tests.mjs";

const dataTool = process.env.LARKSPUR_DATA_TOOL || path.join(root, "build/default/tools/larkspur-data");

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const STAR = (row, day) => `StarChartCanvas/GridArea/GridView/Grid/Row${row}/Star${day}`;
const DAYS = ["mondayStar", "tuesdayStar", "wednesdayStar", "thursdayStar", "fridayStar", "saturdayStar", "sundayStar"];

// A click on a target of the app's screen, as the mouse gives it.
async function click(page, target, settle = 400) {
  const at = await page.waitForFunction((t) => window.larkspur.locate(t), { timeout: 15000 }, target)
    .then((h) => h.jsonValue()).catch(() => null);
  assert(at, `${target} is not shown`);
  await page.mouse.click(at.x, at.y);
  await sleep(settle);
}

// The chart's record as IndexedDB holds it: read by a page that has just read the home.
async function chartOf(page, id = "1") {
  const files = await page.evaluate(() => window.larkspur.homeFiles());
  const text = files[`data/${id}/data.json`];
  return text ? JSON.parse(Buffer.from(text, "base64").toString("utf8")) : null;
}

// From the splash to the open chart on a home that has been started before (no guide, the PIN
// asked once).
// The app starts locked at the chart list, where a chart opens without the PIN; its lock takes the
// PIN for the stars.
const toChartAgain = ["wait 0.4", "tap Start/Splash/ContinuePanel", "wait 2", "tap name:ProfileButton", "wait 0.5",
  "expect StarChartCanvas shown", "tap StarChartCanvas/LockButton", "wait 0.3", 'type Login/Panel/PinInput "1234"',
  "wait 0.3", "expect Login hidden"].join("\n");

const starsOf = (chart) => chart.addedTasksList.map((t) => DAYS.map((d) => (t[d] ? 1 : 0)).join("")).join(" ");

// Fills the site's storage with a database of its own, in ever smaller pieces until not even 50
// bytes fit; resolves with each piece's size and how many were written when it no longer fitted.
function fillStorage() {
  return new Promise((resolve, reject) => {
    const req = indexedDB.open("filler", 1);
    req.onupgradeneeded = () => req.result.createObjectStore("s");
    req.onerror = () => reject(req.error);
    req.onsuccess = async () => {
      const db = req.result, out = [];
      let n = 0;
      for (const size of [500000, 50000, 5000, 500, 50]) {
        for (let tries = 0; tries < 200; tries++) {
          const written = await new Promise((res) => {
            const t = db.transaction(["s"], "readwrite");
            t.objectStore("s").put(new Uint8Array(size).map(() => Math.random() * 256), "k" + n++);
            t.oncomplete = () => res(true);
            t.onabort = () => res(false);
          });
          if (!written) { out.push(`${size}:${tries}`); break; }
        }
      }
      db.close();
      resolve(out.join(" "));
    };
  });
}

async function shot(page, shots, name) {
  fs.writeFileSync(path.join(shots, name), await page.screenshot());
}

export const homeTests = [
  {
    // Two tabs on one home: the second shows that the home is open elsewhere and runs nothing
    // until "Use it here", which has the first write what it holds and step aside; the first,
    // which no longer holds the home, writes nothing over it; taken back, it reads every star
    // the second gave.
    name: "page.one-tab-per-home",
    async run({ browser, base, shots }) {
      const first = await open(browser, base + "?test");
      await liveAt(first, "chart");
      const before = starsOf(await chartOf(first));
      await click(first, STAR(1, 1));
      await first.evaluate(() => window.larkspur.whenFlushed());
      const firstGave = starsOf(await chartOf(first));
      assert(firstGave !== before, "the first tab's star was not saved");

      const second = await browser.newPage();
      await second.setViewport({ width: 540, height: 960, deviceScaleFactor: 1 });
      await second.goto(base + "?test", { waitUntil: "load" });
      await second.waitForFunction(() => window.larkspur && (window.larkspur.elsewhere || window.larkspur.ready), { timeout: 60000 });
      assert(await second.evaluate(() => !!window.larkspur.elsewhere && !window.larkspur.ready),
             "the second tab runs the home beside the first");
      const message = await second.$eval("#elsewhere", (e) => e.innerText);
      assert(/Larkspur is open in another tab/.test(message) && /Use it here/.test(message), "the second tab says: " + message);
      await shot(second, shots, "second-tab.png");

      await second.click("#use-it-here");
      await waitReady(second);
      await first.waitForSelector("#elsewhere", { visible: true, timeout: 10000 });
      const result = await second.evaluate((t) => window.larkspur.runScript(t, "desktop", true), toChartAgain);
      assert(result.startsWith("ok"), result);
      await second.evaluate(() => window.larkspur.runLive());
      const handedOver = starsOf(await chartOf(second));
      assert(handedOver === firstGave, `the first tab's star did not reach the second: ${firstGave} there, ${handedOver} here`);
      await click(second, STAR(1, 2));
      await second.evaluate(() => window.larkspur.whenFlushed());
      const bothGave = starsOf(await chartOf(second));
      assert(bothGave !== firstGave, "the second tab's star was not saved");

      // The first tab no longer holds the home: a write of its stale copy goes nowhere.
      const flushes = await first.evaluate(async () => {
        const L = window.larkspur, n = L.flushes;
        L.module.FS.writeFile("/larkspur/data/1/data.json", "stale");
        L.flush();
        await new Promise((r) => setTimeout(r, 500));
        return L.flushes - n;
      });
      assert(flushes === 0, "a tab that handed the home over wrote it");

      // A tab in the background draws nothing and takes no click: the person looks at it first.
      await first.bringToFront();
      await first.click("#use-it-here");
      await first.waitForNavigation({ waitUntil: "load", timeout: 15000 }).catch(() => {});
      await waitReady(first);
      await second.waitForSelector("#elsewhere", { visible: true, timeout: 10000 });
      const back = await chartOf(first);
      assert(back && starsOf(back) === bothGave,
             `a star is lost: ${bothGave} given in both tabs, ${back ? starsOf(back) : "no chart"} read back`);
    },
  },
  {
    // A browser with no room left: the star's write aborts, the app says so, the change stays in
    // memory and is written once there is room again (the next change or the timer), the warning
    // goes, and the stars are there when the page is opened again.
    name: "page.full-store-keeps-the-change",
    async run({ browser, base, shots }) {
      const origin = new URL(base).origin;
      const page = await open(browser, base + "?test");
      await page.evaluate(() => navigator.serviceWorker.ready);
      // The site's quota a little above what it holds (a quota counts for storage opened after
      // it is set), then filled by other data until not even a few bytes fit.
      const cdp = await page.target().createCDPSession();
      const { usage } = await cdp.send("Storage.getUsageAndQuota", { origin });
      await cdp.send("Storage.overrideQuotaForOrigin", { origin, quotaSize: Math.floor(usage) + 4000000 });
      await liveAt(page, "chart");
      await page.evaluate(() => { window.larkspur.retryMs = 1500; });
      const filled = await page.evaluate(fillStorage);
      assert(/50:/.test(filled), "the storage did not fill: " + filled);
      const warning = "text:The change could not be saved: this browser has no room left for Larkspur";
      await click(page, STAR(1, 1), 800);
      const told = await page.waitForFunction((w) => window.larkspur.locate(w), { timeout: 5000 }, warning).catch(() => null);
      await shot(page, shots, "store-full.png");
      assert(told, "the full store is not told (store-full.png has the screen)");
      const given = await page.evaluate(() => {
        const text = new TextDecoder().decode(window.larkspur.module.FS.readFile("/larkspur/data/1/data.json"));
        return JSON.parse(text);
      });

      // Room again; no change made since: the timer writes it.
      await page.evaluate(() => new Promise((resolve, reject) => {
        const req = indexedDB.deleteDatabase("filler");
        req.onsuccess = resolve;
        req.onerror = () => reject(req.error);
      }));
      await page.waitForFunction((w) => !window.larkspur.locate(w), { timeout: 30000 }, warning)
        .catch(() => assert(false, "the warning stays after room came back"));
      // A star given afterwards (once the warning has faded) is written as usual.
      await sleep(1000);
      await click(page, STAR(1, 2), 800);
      await page.evaluate(() => window.larkspur.whenFlushed());
      const all = await page.evaluate(() => JSON.parse(new TextDecoder().decode(
        window.larkspur.module.FS.readFile("/larkspur/data/1/data.json"))));
      assert(starsOf(all) !== starsOf(given), "the star given after room came back was not taken");
      await page.reload({ waitUntil: "load" });
      await waitReady(page);
      const kept = await chartOf(page);
      assert(starsOf(kept) === starsOf(all), `a star is lost: ${starsOf(all)} given (${starsOf(given)} while full), ${starsOf(kept)} kept`);
    },
  },
  {
    // The home's archive is one file on both sides: one exported in the browser imports on the
    // desktop with larkspur-data, and one the desktop exported imports in the browser.
    name: "page.home-archive-moves-between-browser-and-desktop",
    async run({ browser, base }) {
      assert(fs.existsSync(dataTool), `${dataTool} is missing (build the default preset first)`);
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), "larkspur-web-archive-"));
      try {
        const page = await open(browser, base + "?test");
        await page.evaluate((files) => window.larkspur.seedHome(files), readTree(path.join(root, "tests/e2e/charts.home")));
        const toSettings = ["wait 0.5", "tap Start/Splash/ContinuePanel", "wait 2", "tap SetUpGuide/Panel/Card/CloseButton",
          "wait 0.4", 'type Login/Panel/PinInput "1234"', 'type Login/Panel/PinInput "1234"', "tap NavBar/Bar/ToggleButton",
          "wait 0.4", "tap NavBar/Bar/SettingsButton", "wait 0.3", "tap SettingsCanvas/Page/ExportButton"].join("\n");
        const result = await page.evaluate((t) => window.larkspur.runScript(t, "desktop", true), toSettings);
        assert(result.startsWith("ok"), result);
        const exported = await page.evaluate(() => window.larkspur.lastExport);
        assert(exported, "the browser handed over no archive");
        const fromBrowser = path.join(dir, "from-browser.json");
        fs.writeFileSync(fromBrowser, exported.text);
        const desktop = path.join(dir, "desktop");
        execFileSync(dataTool, ["--home", desktop, "import", fromBrowser], { stdio: "pipe" });
        const listed = execFileSync(dataTool, ["--home", desktop, "list"], { encoding: "utf8" });
        assert(/^1\tMia\t/m.test(listed), "the desktop does not list the browser's chart: " + listed);

        // The desktop renames the chart and exports; the browser imports its file.
        const chart = path.join(desktop, "data/1/data.json");
        fs.writeFileSync(chart, fs.readFileSync(chart, "utf8").replace('"Mia"', '"Noa"'));
        fs.rmSync(chart + ".bak", { force: true });
        const fromDesktop = path.join(dir, "from-desktop.json");
        execFileSync(dataTool, ["--home", desktop, "export", fromDesktop], { stdio: "pipe" });
        await page.evaluate((bytes) => window.larkspur.importHome(new Uint8Array(bytes)), [...fs.readFileSync(fromDesktop)]);
        await page.evaluate(() => window.larkspur.whenFlushed());
        const line = await page.evaluate(() => window.larkspur.log.filter((l) => /Import refused|Imported a home/.test(l)).pop());
        assert(/Imported a home/.test(line || ""), "the browser refused the desktop's archive: " + line);
        const imported = await chartOf(page);
        assert(imported.profileName === "Noa", "the browser's chart is not the desktop's: " + imported.profileName);
      } finally {
        fs.rmSync(dir, { recursive: true, force: true });
      }
    },
  },
  {
    // Reminders in the browser, which cannot schedule notifications: the panel says so and "Add to
    // my calendar" hands over an iCalendar file (shared or downloaded) that a real iCalendar
    // reader takes, with the daily and the weekly reminder, their rules and alarms.
    name: "page.reminders-as-a-calendar-file",
    async run({ browser, base, shots }) {
      const page = await open(browser, base + "?test");
      await page.evaluate((files) => window.larkspur.seedHome(files), readTree(path.join(root, "tests/e2e/charts.home")));
      const toReminders = ["wait 0.5", "tap Start/Splash/ContinuePanel", "wait 2", "tap SetUpGuide/Panel/Card/CloseButton",
        "wait 0.4", 'type Login/Panel/PinInput "1234"', 'type Login/Panel/PinInput "1234"', "tap NavBar/Bar/ToggleButton",
        "wait 0.4", "tap NavBar/Bar/SettingsButton", "wait 0.5", "scroll-to SettingsCanvas/Page/RemindersButton",
        "tap SettingsCanvas/Page/RemindersButton", "wait 0.6",
        'expect SettingsCanvas/ReminderPanel/Card/WhereText text "This device cannot send the reminders by itself. ' +
        'Add them to your calendar, which reminds you even while Larkspur is closed."',
        "screenshot reminders.png", "tap SettingsCanvas/ReminderPanel/Card/CalendarButton", "wait 0.3"].join("\n");
      const result = await page.evaluate((t) => window.larkspur.runScript(t, "desktop", true), toReminders);
      assert(result.startsWith("ok"), result);
      const png = await page.evaluate(() => window.larkspur.screenshots["reminders.png"]);
      fs.writeFileSync(path.join(shots, "reminders-browser.png"), Buffer.from(png.split(",")[1], "base64"));
      const shared = await page.evaluate(() => window.larkspur.lastShared);
      assert(shared && shared.name === "larkspur-reminders.ics" && shared.type === "text/calendar",
             "no calendar file was handed over: " + JSON.stringify(shared && { name: shared.name, type: shared.type }));
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), "larkspur-web-ics-"));
      try {
        const file = path.join(dir, shared.name);
        fs.writeFileSync(file, shared.text);
        const checker = path.join(root, "tests/tools/check-reminders-ics.py");
        try {
          execFileSync("/usr/bin/python3", [checker, file, "09:00", "MO", "Give Stars!", "Clear Stars!"], { encoding: "utf8" });
        } catch (e) {
          assert(false, "the calendar file does not read as it should: " + (e.stdout || e.message) + "\n" + shared.text);
        }
      } finally {
        fs.rmSync(dir, { recursive: true, force: true });
      }
    },
  },
  {
    // Printing in the browser: "Print" → "This week" hands the chart's A4 page to the page's print
    // view and opens the browser's print sheet; printed (page.pdf, as the print sheet's "Save as
    // PDF" does), it is one A4 page with the child's name, the tasks and the star given, in gold.
    name: "page.print-view-of-the-chart",
    async run({ browser, base, shots }) {
      const page = await open(browser, base + "?test");
      await page.evaluateOnNewDocument(() => {});
      await liveAt(page, "chart", () => {
        window.printCalls = 0;
        window.print = () => { window.printCalls++; };
      });
      await click(page, STAR(1, 2), 3000);
      await click(page, "StarChartCanvas/ChartActions/PrintButton", 800);
      await click(page, "StarChartCanvas/PrintPanel/Card/ThisWeekButton", 800);
      await page.waitForFunction(() => window.printCalls > 0, { timeout: 5000 })
        .catch(() => assert(false, "the browser's print sheet was not opened"));
      const given = await page.$$eval("#print-view polygon.star.given", (p) => p.length);
      const stars = await page.$$eval("#print-view polygon.star", (p) => p.length);
      assert(given === 1 && stars === 21, `the print view has ${given} of ${stars} stars given (1 of 21 expected)`);

      await page.emulateMediaType("print");
      await page.setViewport({ width: 794, height: 1123, deviceScaleFactor: 1 });
      await sleep(300);
      await shot(page, shots, "print-view.png");
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), "larkspur-web-print-"));
      try {
        const pdf = path.join(dir, "chart.pdf");
        fs.writeFileSync(pdf, await page.pdf({ preferCSSPageSize: true, printBackground: true }));
        const info = execFileSync("pdfinfo", [pdf], { encoding: "utf8" });
        assert(/^Pages:\s+1$/m.test(info), "not one page:\n" + info);
        assert(/Page size:\s+59[45]\.\d* x 84[12]\.\d* pts \(A4\)/.test(info), "not A4:\n" + info);
        const text = execFileSync("pdftotext", ["-layout", pdf, "-"], { encoding: "utf8" });
        for (const want of ["Mia", "Go to bed on time", "Tidy my room", "Eat all of my food", "Mon", "Sun", "Goal:"])
          assert(text.includes(want), `the printed page does not say "${want}":\n${text}`);
        execFileSync("pdftoppm", ["-r", "40", "-png", "-singlefile", pdf, path.join(dir, "page")]);
        const png = decodePng(fs.readFileSync(path.join(dir, "page.png")));
        let gold = 0;
        for (let y = 0; y < png.height; y++)
          for (let x = 0; x < png.width; x++) {
            const [r, g, b] = png.pixel(x, y);
            if (r > 230 && g > 180 && g < 225 && b < 110) gold++;
          }
        assert(gold > 10 && gold < 400, `the star given is not drawn in gold on paper (${gold} gold pixels)`);
      } finally {
        fs.rmSync(dir, { recursive: true, force: true });
      }
    },
  },
];
