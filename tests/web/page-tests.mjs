// Browser tests of the page itself: real touches on an emulated phone, the offline start from
// the service worker, the chart screen's picture, PIN hashes shared with the desktop.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { assert, open, root, waitReady } from "./browser.mjs";
import { readTree } from "./e2e.mjs";
import { chartRegions, checkRegions, decodePng } from "./picture.mjs";

export const PHONE = { width: 390, height: 844, deviceScaleFactor: 3 };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Waits until the target is shown, then taps its centre with a real touch.
export async function touch(page, target, settle = 400) {
  const at = await page.waitForFunction((t) => window.larkspur.locate(t), { timeout: 15000 }, target)
    .then((h) => h.jsonValue()).catch(() => null);
  if (!at && globalThis.larkspurShots)
    fs.writeFileSync(path.join(globalThis.larkspurShots, "not-shown.png"), await page.screenshot());
  assert(at, `${target} is not shown (not-shown.png has the screen)`);
  await page.touchscreen.tap(at.x, at.y);
  await sleep(settle);
}

export async function typeInto(page, target, text) {
  await touch(page, target, 200);
  const focused = await page.evaluate(() => document.activeElement && document.activeElement.id === "keys");
  if (!focused && globalThis.larkspurShots)
    fs.writeFileSync(path.join(globalThis.larkspurShots, "no-keyboard.png"), await page.screenshot());
  assert(focused, `the keyboard did not come up for ${target} (no-keyboard.png has the screen)`);
  await page.keyboard.type(text);
  await page.keyboard.press("Enter");
  await sleep(300);
}

async function homeFile(page, rel) {
  const files = await page.evaluate(() => window.larkspur.homeFiles());
  return files[rel] ? JSON.parse(Buffer.from(files[rel], "base64").toString("utf8")) : null;
}

// From the splash through the guide and the parent's PIN to the chart list, unlocked (a first
// start makes the PIN; a later one starts locked, and the lock button asks for it).
export async function toChartList(page, firstStart) {
  await touch(page, "Start/Splash/ContinuePanel", 2200);
  if (firstStart) {
    await touch(page, "SetUpGuide/Panel/Card/CloseButton", 600);
    await typeInto(page, "Login/Panel/PinInput", "1234");
  } else {
    await touch(page, "ProfileCanvas/Page/LockButton", 400);
  }
  await typeInto(page, "Login/Panel/PinInput", "1234");
  await page.waitForFunction(() => !window.larkspur.locate("Login/Panel/PinInput"), { timeout: 10000 });
}

const toSettings = ["wait 0.5", "tap Start/Splash/ContinuePanel", "wait 2", "tap SetUpGuide/Panel/Card/CloseButton", "wait 0.4",
  'type Login/Panel/PinInput "1234"', 'type Login/Panel/PinInput "1234"', "tap NavBar/Bar/ToggleButton", "wait 0.4",
  "tap NavBar/Bar/SettingsButton", "wait 0.3", 'expect SettingsCanvas/Page/Title text "Settings"'].join("\n");

// The chart screen's script (tests/web/chart-screen.lark) up to the chart list or the open chart,
// without its star tap and screenshot.
export function scriptTo(where) {
  const drop = where === "list" ? /^(tap name:ProfileButton|tap StarChartCanvas|expect StarChartCanvas|wait 3|screenshot|quit)/
                                : /^(tap StarChartCanvas|wait 3|screenshot|quit)/;
  return fs.readFileSync(path.join(root, "tests/web/chart-screen.lark"), "utf8").split("\n").filter((l) => !drop.test(l)).join("\n");
}

// A page opened with ?test, on the home with one chart (tests/e2e/charts.home), brought to the
// chart list or the open chart by the script, then left to the page's own loop (before is run in
// the page just before the loop starts).
export async function liveAt(page, where, before = () => {}) {
  await page.evaluate((files) => window.larkspur.seedHome(files), readTree(path.join(root, "tests/e2e/charts.home")));
  const result = await page.evaluate((t) => window.larkspur.runScript(t, "desktop", true), scriptTo(where));
  assert(result.startsWith("ok"), result);
  await page.evaluate(before);
  await page.evaluate(() => window.larkspur.runLive());
}

const toLogin = ["wait 0.4", "tap Start/Splash/ContinuePanel", "wait 2", "tap SetUpGuide/Panel/Card/CloseButton", "wait 0.4",
  'type Login/Panel/PinInput "1234"', 'expect Login/Panel/Heading text "Login"'].join("\n");

// A page on a fresh home brought by the script to where the keys are tried, then left to its
// own loop, with real key presses from there on.
async function keysFrom(browser, base, script) {
  const page = await open(browser, base + "?test");
  await page.evaluate((files) => window.larkspur.seedHome(files), readTree(path.join(root, "tests/e2e/charts.home")));
  const r = await page.evaluate((t) => window.larkspur.runScript(t, "desktop", true), script);
  assert(r.startsWith("ok"), r);
  await page.evaluate(() => window.larkspur.runLive());
  return page;
}
async function tab(page, backwards) {
  if (!backwards) return page.keyboard.press("Tab");
  await page.keyboard.down("Shift");
  await page.keyboard.press("Tab");
  await page.keyboard.up("Shift");
}
const frames = (page, n = 2) => page.evaluate((k) => new Promise((done) => {
  const step = () => (k-- <= 0 ? done() : requestAnimationFrame(step));
  step();
}), n);
const check = (page, steps) => page.evaluate((t) => window.larkspur.runScript(t, "desktop", true), steps.join("\n"));

export const pageTests = [
  {
    // The browser's back button goes back: it closes the screen shown last (a chart's past
    // weeks), then returns from the chart to the list, then leaves the app as a browser leaves a
    // page (back to the page before it). On the simulated Android device the list asks instead,
    // and after "Close app" the closing notice stands alone, not over the frozen question.
    name: "page.back-button-goes-back",
    async run({ browser, base }) {
      const page = await open(browser, base + "?test", { viewport: PHONE, touch: true });
      await page.evaluate((files) => window.larkspur.seedHome(files), readTree(path.join(root, "tests/e2e/charts.home")));
      await page.goto("about:blank");
      await page.goto(base, { waitUntil: "load" });
      await waitReady(page);
      const back = async () => {
        await page.evaluate(() => history.back());
        await sleep(900);
      };
      const shown = (target) => page.evaluate((t) => !!window.larkspur.locate(t), target);
      await touch(page, "Start/Splash/ContinuePanel", 2200);
      // The set-up guide of a first start on this browser goes at the first press.
      assert(await shown("SetUpGuide/Panel/Card/CloseButton"), "no set-up guide at the first start");
      await back();
      assert(!(await shown("SetUpGuide/Panel/Card/CloseButton")), "the back button left the set-up guide open");
      assert(page.url() === base, "the page left the app from the guide: " + page.url());
      // The PIN made (typed twice).
      for (let i = 0; i < 2 && (await shown("Login/Panel/PinInput")); i++) await typeInto(page, "Login/Panel/PinInput", "1234");
      await touch(page, "name:ProfileButton", 800);
      await touch(page, "StarChartCanvas/ChartActions/PastWeeksButton", 800);
      assert(await shown("StarChartCanvas/PastWeeksPanel/TopBar/Title"), "the past weeks did not open");
      await back();
      assert(!(await shown("StarChartCanvas/PastWeeksPanel/TopBar/Title")), "the back button left the past weeks open");
      assert(await shown("StarChartCanvas/TopBar/BackButton"), "the back button closed the chart with its past weeks");
      assert(page.url() === base, "the page left the app at the first press: " + page.url());
      await back();
      assert(!(await shown("StarChartCanvas/TopBar/BackButton")) && (await shown("ProfileCanvas/Page/Title")),
             "the back button did not return from the chart to the list");
      assert(page.url() === base, "the page left the app from the chart: " + page.url());
      await back();
      await page.waitForFunction(() => location.href === "about:blank", { timeout: 10000 }).catch(() => {});
      assert(page.url() === "about:blank", "the back button at the list did not leave the app: " + page.url());
      await page.close();

      const android = await open(browser, base + "?device=android", { viewport: PHONE, touch: true });
      await touch(android, "Start/Splash/ContinuePanel", 2200);
      // The same home as above: the guide was seen, the list is unlocked.
      await android.evaluate(() => history.back());
      await sleep(900);  // the question's panel comes up
      await touch(android, "InfoCanvas/InfoPanel/Card/CloseAppButton", 800);
      await android.waitForFunction(() => window.larkspur.quit, { timeout: 10000 }).catch(async () => {
        throw new Error("the app did not close: " + (await android.evaluate(() => window.larkspur.log.slice(-8).join(" | "))));
      });
      const after = await android.evaluate(() => ({
        canvas: getComputedStyle(document.getElementById("screen")).visibility,
        notice: getComputedStyle(document.getElementById("notice")).display,
        text: document.getElementById("notice").textContent,
      }));
      assert(after.canvas === "hidden", "the closed app's last frame is still shown under the notice");
      assert(after.notice !== "none" && /has closed/.test(after.text), "no closing notice: " + JSON.stringify(after));
      assert(android.url().startsWith(base), "the Android device left the page instead of asking");
    },
  },
  {
    // Every screen and panel (tests/e2e/walk.lark) on the smallest and the largest phones, one on
    // its side and a tablet, each from a first start in a browser context of its own: the screen
    // is the phone's own, one layout unit to a CSS pixel, and the layout audit judges each screen
    // in those pixels (targets of 44 by 44, no text under 13).
    name: "page.walk-on-every-phone-size",
    async run({ browser, base }) {
      const script = fs.readFileSync(path.join(root, "tests/e2e/walk.lark"), "utf8");
      const failures = [];
      for (const [width, height] of [[320, 568], [390, 844], [430, 932], [844, 390], [820, 1180]]) {
        const context = await browser.createBrowserContext();
        try {
          const page = await context.newPage();
          await page.setViewport({ width, height, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
          await page.goto(base + "?test", { waitUntil: "load" });
          await waitReady(page);
          const result = await page.evaluate((t) => window.larkspur.runScript(t, "desktop"), script);
          const screen = await page.evaluate(() => window.larkspur.drawer.screen);
          if (screen.w !== width || screen.h !== height || screen.k !== 1)
            failures.push(`${width}x${height}: the app's screen is ${screen.w}x${screen.h} at ${screen.k} px a unit`);
          if (!result.startsWith("ok")) failures.push(`${width}x${height}: ${result.split("\n").slice(0, 8).join("\n")}`);
        } finally {
          await context.close();
        }
      }
      assert(failures.length === 0, failures.join("\n"));
    },
  },
  {
    // Real keys stay inside the topmost panel: from the Login screen every number of Tabs from 1
    // to 40 (every fifth a Shift-Tab), then Space, the arrows and Enter, reach nothing behind it
    // (Tab eight times and Enter opened Settings behind it); the chart creation panel the same.
    name: "page.keys-stay-inside-the-topmost-panel",
    async run({ browser, base }) {
      const behindLogin = ["expect Login shown", "expect SettingsCanvas missing", "expect TaskCanvas missing",
        "expect StarChartCanvas hidden", "expect ProfileCanvas/Page/CreateChartPanel hidden",
        "expect ProfileCanvas/Page/EditChartsPanel hidden", "expect InfoCanvas/InfoPanel hidden"];
      let page = await keysFrom(browser, base, toLogin);
      for (let tabs = 1; tabs <= 40; tabs++) {
        for (let i = 0; i < tabs; i++) await tab(page, i % 5 === 4);
        await frames(page);
        const focus = await page.evaluate(() => window.larkspur.focus());
        assert(focus.startsWith("Login/"), `after ${tabs} Tabs the focus is on "${focus}"`);
        for (const k of [" ", "ArrowUp", "ArrowRight", "ArrowDown", "ArrowLeft", "Enter"]) await page.keyboard.press(k);
        await frames(page);
        const r = await check(page, behindLogin);
        assert(r.startsWith("ok"), `after ${tabs} Tabs, Space, the arrows and Enter: ${r}`);
      }
      await page.close();

      // Behind the chart creation panel of the chart list: its own buttons may close it (Cancel),
      // after which it is opened again; until then nothing behind it reacts.
      page = await keysFrom(browser, base, toLogin + '\ntype Login/Panel/PinInput "1234"\nwait 0.5');
      const panel = "ProfileCanvas/Page/CreateChartPanel";
      const shown = async () => (await check(page, [`expect ${panel} shown`])).startsWith("ok");
      const behindPanel = ["expect SettingsCanvas missing", "expect TaskCanvas missing", "expect StarChartCanvas hidden",
        "expect ProfileCanvas/Page/EditChartsPanel hidden"];
      for (let tabs = 1; tabs <= 40; tabs++) {
        if (!(await shown())) {
          const r = await check(page, ["wait 0.5", `tap ProfileCanvas/Page/NewChartButton`, "wait 0.5"]);
          assert(r.startsWith("ok"), `opening the panel again: ${r}`);
        }
        for (let i = 0; i < tabs; i++) await tab(page, i % 5 === 4);
        await frames(page);
        const focus = await page.evaluate(() => window.larkspur.focus());
        assert(focus.startsWith(panel + "/") || focus.startsWith("InfoCanvas/"), `after ${tabs} Tabs the focus is on "${focus}"`);
        for (const k of ["ArrowUp", "ArrowRight", "ArrowDown", "ArrowLeft", " ", "Enter"]) {
          if (!(await shown())) break;
          await page.keyboard.press(k);
          await frames(page);
          const r = await check(page, behindPanel);
          assert(r.startsWith("ok"), `after ${tabs} Tabs and ${JSON.stringify(k)}: ${r}`);
        }
      }
    },
  },
  {
    // Settings hands the whole home over as one file and takes one back through the page's file
    // chooser; a damaged file changes nothing, a sound one replaces the home.
    name: "page.export-and-import-of-the-home",
    async run({ browser, base, shots }) {
      const page = await open(browser, base + "?test");
      await page.evaluate((files) => window.larkspur.seedHome(files), readTree(path.join(root, "tests/e2e/charts.home")));
      let result = await page.evaluate((t) => window.larkspur.runScript(t, "desktop", true), toSettings + "\nscreenshot settings.png\ntap SettingsCanvas/Page/ExportButton");
      assert(result.startsWith("ok"), result);
      const shot = await page.evaluate(() => window.larkspur.screenshots["settings.png"]);
      fs.writeFileSync(path.join(shots, "settings.png"), Buffer.from(shot.split(",")[1], "base64"));
      const exported = await page.evaluate(() => window.larkspur.lastExport);
      assert(exported && exported.name === "larkspur-home.json", "nothing was handed over for download");
      const archive = JSON.parse(exported.text);
      const home = await page.evaluate(() => window.larkspur.homeFiles());
      assert(archive.files["data/1/data.json"] === Buffer.from(home["data/1/data.json"], "base64").toString("utf8"),
             "the export does not hold the chart as saved");

      // Through the Import button and the file chooser, with a real click.
      async function importThroughButton(text) {
        const file = path.join(shots, "import.json");
        fs.writeFileSync(file, text);
        const at = await page.evaluate(() => window.larkspur.locate("SettingsCanvas/Page/ImportButton"));
        assert(at, "Settings shows no import button");
        // The tap is taken in the next frames, while the click still counts as the person's.
        const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 5000 }),
          page.mouse.click(at.x, at.y).then(() => page.evaluate(() => {
            for (let i = 0; i < 3; i++) window.larkspur.module._larkspur_frame(1 / 60);
          }))]);
        await chooser.accept([file]);
        await page.waitForFunction(() => window.larkspur.log.some((l) => /Import refused|Imported a home/.test(l)), { timeout: 5000 });
        await page.evaluate(() => window.larkspur.whenFlushed());
        const line = await page.evaluate(() => window.larkspur.log.filter((l) => /Import refused|Imported a home/.test(l)).pop());
        await page.evaluate(() => { window.larkspur.log.length = 0; });
        return line;
      }
      const damaged = JSON.parse(exported.text);
      damaged.files["data/1/data.json"] = damaged.files["data/1/data.json"].slice(0, 200);
      const before = await page.evaluate(() => window.larkspur.homeFiles());
      const refused = await importThroughButton(JSON.stringify(damaged));
      assert(/Import refused/.test(refused), "a damaged home was taken: " + refused);
      const after = await page.evaluate(() => window.larkspur.homeFiles());
      delete before["data/Player.log"];
      delete after["data/Player.log"];
      assert(JSON.stringify(after) === JSON.stringify(before), "a damaged import changed the home");
      // The refusal is a warning over the screen: dismissed, as a parent would, before the next try.
      result = await page.evaluate(() => window.larkspur.runScript("wait 0.6\ntap InfoCanvas/InfoPanel/Card/OkButton\nwait 0.5", "desktop", true));
      assert(result.startsWith("ok"), "the refusal was not shown over the screen: " + result);

      const renamed = JSON.parse(exported.text);
      renamed.files["data/1/data.json"] = renamed.files["data/1/data.json"].replace('"Mia"', '"Noa"');
      const taken = await importThroughButton(JSON.stringify(renamed));
      assert(/Imported a home/.test(taken), "a sound home was refused: " + taken);
      const chart = await homeFile(page, "data/1/data.json");
      assert(chart.profileName === "Noa", "the imported chart is not the one in the file: " + chart.profileName);
    },
  },
  {
    // A parent's first start with real touches on a phone: a chart, a task, a star; the page
    // reloaded (as a closed tab is opened again) still has the star.
    name: "page.touch-first-start-keeps-its-star",
    async run({ browser, base, shots }) {
      const page = await open(browser, base, { viewport: PHONE, touch: true });
      await toChartList(page, true);
      await touch(page, "ProfileCanvas/Page/NewChartButton", 600);
      await typeInto(page, "ProfileCanvas/Page/CreateChartPanel/Card/NameInput", "Zoé 🦊");
      await touch(page, "ProfileCanvas/Page/CreateChartPanel/Card/ChooseIconButton", 600);
      await touch(page, "ProfileCanvas/Page/ChartIconPanel/Card/GridView/Grid/Cat/Frame", 600);
      await touch(page, "ProfileCanvas/Page/CreateChartPanel/Card/ConfirmButton", 800);
      const chart = await homeFile(page, "data/1/data.json");
      assert(chart && chart.profileName === "Zoé 🦊", `the chart's name as typed: ${chart && chart.profileName}`);
      await touch(page, 'text:Zoé 🦊', 1200);
      await touch(page, "StarChartCanvas/TasksButton", 800);
      await touch(page, "ProfileSettingsCanvas/TasksPanel/Card/TaskDrawerView/TaskDrawer/Play nicely/AddButton", 1000);
      await touch(page, "StarChartCanvas/GridArea/GridView/Grid/Row1/Star3", 300);
      await page.evaluate(() => window.larkspur.whenFlushed());
      let data = await homeFile(page, "data/1/data.json");
      assert(data.addedTasksList[0].taskName === "Play nicely" && data.addedTasksList[0].wednesdayStar === true,
             "the star tap was not saved: " + JSON.stringify(data.addedTasksList));
      fs.writeFileSync(path.join(shots, "phone-chart.png"), await page.screenshot());

      await page.reload({ waitUntil: "load" });
      await waitReady(page);
      await toChartList(page, false);
      await touch(page, 'text:Zoé 🦊', 1500);
      data = await homeFile(page, "data/1/data.json");
      assert(data.addedTasksList[0].wednesdayStar === true, "the star is gone after the reload");
      // And it is drawn as given: the star's cell is filled in a strong colour (gold), its
      // neighbour's stays pale.
      const png = decodePng(await page.screenshot());
      const star = await page.evaluate(() => window.larkspur.locate("StarChartCanvas/GridArea/GridView/Grid/Row1/Star3"));
      const empty = await page.evaluate(() => window.larkspur.locate("StarChartCanvas/GridArea/GridView/Grid/Row1/Star4"));
      const strong = (p) => Math.max(...p) - Math.min(...p) > 90;
      const share = (at) => {
        let n = 0, hit = 0;
        for (let dy = -8; dy <= 8; dy += 2)
          for (let dx = -8; dx <= 8; dx += 2) {
            n++;
            if (strong(png.pixel(Math.round((at.x + dx) * 3), Math.round((at.y + dy) * 3)))) hit++;
          }
        return hit / n;
      };
      fs.writeFileSync(path.join(shots, "phone-chart-after-reload.png"), await page.screenshot());
      assert(share(star) > 0.3, `the given star is not drawn filled (${share(star)})`);
      assert(share(empty) < 0.1, `the empty cell is drawn filled (${share(empty)})`);
    },
  },
  {
    // The page runs and draws a frame only when it can differ from the last: the splash's pulse
    // and a falling star are drawn at every animation frame, the focused PIN field's caret
    // blinks, a still screen wakes for nothing at all (no timer, no animation frame), and a tap
    // on it wakes it.
    name: "page.draws-only-frames-that-change",
    async run({ browser, base }) {
      // The page's wake-ups: every timer and animation frame it asked for whose callback ran.
      const countWakeups = (page) => page.evaluate(() => {
        const w = window;
        w.pageWakeups = 0;
        w.watcherFrame = w.requestAnimationFrame.bind(w);
        const counted = (f) => function (...args) { w.pageWakeups++; return f.apply(this, args); };
        for (const name of ["setTimeout", "setInterval", "requestAnimationFrame"]) {
          const original = w[name].bind(w);
          w[name] = (callback, ...rest) => original(typeof callback === "function" ? counted(callback) : callback, ...rest);
        }
      });
      // Over a time: the animation frames the browser gave, the frames the app ran in the page's
      // loop, the frames drawn on the canvas and the page's wake-ups (the watcher's own animation
      // frames apart).
      const watch = (page, ms) => page.evaluate((ms) => new Promise((resolve) => {
        const L = window.larkspur, frames = L.engineFrames, draws = L.drawer.frames, end = performance.now() + ms;
        const wakeups = window.pageWakeups;
        const nextFrame = window.watcherFrame || requestAnimationFrame;
        let ticks = 0;
        nextFrame(function tick(now) {
          if (now < end) { ticks++; nextFrame(tick); return; }
          resolve({ ticks, frames: L.engineFrames - frames, draws: L.drawer.frames - draws,
                    wakeups: wakeups === undefined ? undefined : window.pageWakeups - wakeups });
        });
      }), ms);
      // The same over an animation that lasts a number of the app's frames (a falling star's
      // flight): from now until the page's loop has run no frame for two of the browser's frames
      // (those two not counted), at most `ms`.
      const watchAnimation = (page, ms) => page.evaluate((ms) => new Promise((resolve) => {
        const L = window.larkspur, frames = L.engineFrames, draws = L.drawer.frames, end = performance.now() + ms;
        const nextFrame = window.watcherFrame || requestAnimationFrame;
        let ticks = 0, idle = 0, seen = L.engineFrames;
        nextFrame(function tick(now) {
          idle = L.engineFrames === seen ? idle + 1 : 0;
          seen = L.engineFrames;
          if (now < end && idle < 2) { ticks++; nextFrame(tick); return; }
          resolve({ ticks: ticks - idle + 1, frames: L.engineFrames - frames, draws: L.drawer.frames - draws });
        });
      }), ms);
      const click = async (page, target, settle = 0) => {
        const at = await page.waitForFunction((t) => window.larkspur.locate(t), { timeout: 15000 }, target).then((h) => h.jsonValue());
        await page.mouse.click(at.x, at.y);
        if (settle) await sleep(settle);
      };
      const seen = {};
      const everyFrame = (what, w, fewestTicks = 10) => {
        seen[what] = w;
        assert(w.ticks >= fewestTicks && w.draws >= 0.8 * w.ticks, `${what} is not drawn at every animation frame: ${JSON.stringify(w)}`);
      };
      // Nothing is scheduled on a still screen of the browser build (it has no reminders to check):
      // over a few seconds the page runs no frame and sets off no timer or animation frame.
      const still = (what, w) => {
        seen[what] = w;
        assert(w.draws === 0 && w.frames === 0 && w.wakeups === 0, `${what} wakes the page at rest: ${JSON.stringify(w)}`);
      };

      const first = await open(browser, base);
      await sleep(300);
      everyFrame("the splash's pulse", await watch(first, 1000));
      await click(first, "Start/Splash/ContinuePanel", 2500);
      await click(first, "SetUpGuide/Panel/Card/CloseButton", 800);
      await click(first, "Login/Panel/PinInput", 500);
      const caret = seen["the caret"] = await watch(first, 2000);
      assert(caret.draws >= 2 && caret.draws <= 8 && caret.frames <= 12,
             `the caret does not blink twice a second, alone: ${JSON.stringify(caret)}`);
      await first.close();

      // A home with a chart, brought to the chart list by a script, then left to the page's loop.
      const page = await open(browser, base + "?test");
      await liveAt(page, "list");
      await countWakeups(page);
      await sleep(1000);
      still("the chart list", await watch(page, 3000));
      const before = await page.evaluate(() => window.larkspur.drawer.frames);
      await click(page, "name:ProfileButton");
      await sleep(150);
      assert(await page.evaluate((n) => window.larkspur.drawer.frames > n, before), "a tap on the still chart list drew nothing");
      await page.waitForFunction(() => window.larkspur.locate("StarChartCanvas/GridArea/GridView/Grid/Row2/Star3"), { timeout: 10000 });
      await sleep(1500);
      still("the open chart", await watch(page, 3000));
      await click(page, "StarChartCanvas/GridArea/GridView/Grid/Row2/Star3");
      // Tapped after seconds at rest: the flight still spirals down (over a second, then the star
      // fades into its cell), rather than taking the whole rest as its first step and only fading.
      everyFrame("a falling star", await watchAnimation(page, 4000), 60);
      await sleep(3000);
      still("the chart after the star landed", await watch(page, 3000));
      return JSON.stringify(seen);
    },
  },
  {
    // On an emulated phone, a real touch on a star buzzes through navigator.vibrate where the
    // browser has it; where it has none the app finds no vibrator and calls nothing.
    name: "page.vibration-where-the-phone-has-it",
    async run({ browser, base }) {
      const cases = [
        { name: "with a vibrator", vibrate: true },
        { name: "without one", vibrate: false },
      ];
      for (const c of cases) {
        const page = await browser.newPage();
        await page.setViewport({ ...PHONE, isMobile: true, hasTouch: true });
        // What the page hands to the browser's vibrator, or no vibrator at all.
        await page.evaluateOnNewDocument((has) => {
          window.vibrateCalls = [];
          if (!has) delete Navigator.prototype.vibrate;
          else Navigator.prototype.vibrate = function (pattern) { window.vibrateCalls.push(pattern); return true; };
        }, c.vibrate);
        await page.goto(base + "?test", { waitUntil: "load" });
        await waitReady(page);
        await liveAt(page, "chart", () => {
          window.vibrateCalls.length = 0;
          window.larkspur.vibrationCount = 0;
        });
        const logged = await page.evaluate(() => window.larkspur.sessionLog().length);
        await touch(page, "StarChartCanvas/GridArea/GridView/Grid/Row1/Star5", 600);
        const seen = await page.evaluate((from) => ({ calls: window.vibrateCalls, handed: window.larkspur.vibrationCount,
                                                       log: window.larkspur.sessionLog().slice(from) }), logged);
        // The app buzzes for the star either way; only a phone with a vibrator is handed it.
        assert(/Short vibration triggered/.test(seen.log), `${c.name}: the star did not buzz:\n${seen.log.slice(-600)}`);
        assert((seen.handed > 0) === c.vibrate, `${c.name}: ${seen.handed} vibrations handed to the page`);
        if (c.vibrate) {
          const buzzes = seen.calls.map((p) => [].concat(p));
          assert(buzzes.length >= 1 && buzzes.every((p) => p.every((ms) => ms >= 0) && p.some((ms) => ms > 0)),
                 `${c.name}: navigator.vibrate was handed ${JSON.stringify(seen.calls)}`);
        }
        await page.close();
      }
    },
  },
  {
    // The on-screen keyboard of an emulated phone: a touch on a text field brings it up (the
    // hidden input takes the focus), an accent composed by the keyboard arrives once, as the
    // letter it makes, and emoji and plain letters go in as typed.
    name: "page.keyboard-composes-accents",
    async run({ browser, base }) {
      const page = await open(browser, base + "?test", { viewport: PHONE, touch: true });
      await liveAt(page, "list");
      await touch(page, "ProfileCanvas/Page/NewChartButton", 600);
      await touch(page, "ProfileCanvas/Page/CreateChartPanel/Card/NameInput", 300);
      assert(await page.evaluate(() => document.activeElement && document.activeElement.id === "keys"),
             "a touch on the name field did not bring up the keyboard");
      const ime = await page.target().createCDPSession();
      await page.keyboard.type("Zo");
      // The keyboard shows "e", then "é" while composing, then commits it.
      await ime.send("Input.imeSetComposition", { text: "e", selectionStart: 1, selectionEnd: 1 });
      await ime.send("Input.imeSetComposition", { text: "é", selectionStart: 1, selectionEnd: 1 });
      await ime.send("Input.insertText", { text: "é" });
      await page.keyboard.sendCharacter(" 🦊");
      await sleep(300);
      // Read through the driver, in the same app, between two of the page's frames.
      const read = await page.evaluate(() => window.larkspur.runScript(
        'expect ProfileCanvas/Page/CreateChartPanel/Card/NameInput text "Zoé 🦊"', "desktop", true));
      if (!read.startsWith("ok") && globalThis.larkspurShots)
        fs.writeFileSync(path.join(globalThis.larkspurShots, "composed.png"), await page.screenshot());
      assert(read.startsWith("ok"), `the name field as composed (composed.png has the screen): ${read}`);
    },
  },
  {
    // What the page keeps of a long session stays bounded: the lines the app printed and the
    // vibrations it handed over, the latest always kept and the vibrations all counted.
    name: "page.a-long-session-keeps-what-it-records-bounded",
    async run({ browser, base }) {
      const page = await open(browser, base + "?test");
      let consoleCalls = 0;
      page.on("console", () => consoleCalls++);
      const kept = await page.evaluate(async () => {
        const L = window.larkspur, M = L.module;
        for (let i = 1; i <= 20000; i++) M.print(`line ${i}`);
        for (let i = 1; i <= 500; i++) M.vibrate([i]);
        await new Promise((r) => setTimeout(r, 100));
        return { lines: L.log.length, lastLine: L.log[L.log.length - 1], vibrations: L.vibrations.length,
                 lastVibration: L.vibrations[L.vibrations.length - 1], counted: L.vibrationCount };
      });
      const cases = [
        ["lines kept", kept.lines > 0 && kept.lines <= 4000],
        ["the last line kept", kept.lastLine === "line 20000"],
        ["vibrations kept", kept.vibrations > 0 && kept.vibrations <= 50],
        ["the last vibration kept", JSON.stringify(kept.lastVibration) === "[500]"],
        ["vibrations counted", kept.counted === 500],
        ["console calls", consoleCalls < 100],
      ];
      const wrong = cases.filter(([, ok]) => !ok).map(([what]) => what);
      assert(wrong.length === 0, `${wrong.join(", ")}: ${JSON.stringify({ ...kept, consoleCalls })}`);
    },
  },
  {
    // Installed once, the app starts with the network off, from the service worker's copy.
    name: "page.offline-start-from-the-service-worker",
    async run({ browser, base }) {
      const page = await open(browser, base);
      await page.evaluate(() => navigator.serviceWorker.ready);
      // The first visit is not controlled yet; the second is, and the cache is complete.
      await page.reload({ waitUntil: "load" });
      await waitReady(page);
      assert(await page.evaluate(() => !!navigator.serviceWorker.controller), "the page is not under its service worker");
      await page.setOfflineMode(true);
      await page.reload({ waitUntil: "load" });
      await waitReady(page);
      await page.waitForFunction(() => window.larkspur.firstFrameAt > 0, { timeout: 15000 });
      const shown = await page.evaluate(() => window.larkspur.locate("Start/Splash/ContinuePanel"));
      assert(shown, "the splash is not shown offline");
    },
  },
  {
    // The chart screen drawn in the page, region by region: the header, the day columns, a
    // given star, the goal bar, as the window's tests check the window.
    name: "page.chart-screen-picture",
    async run({ browser, base, shots }) {
      const page = await open(browser, base + "?test");
      await page.evaluate((files) => window.larkspur.seedHome(files), readTree(path.join(root, "tests/e2e/charts.home")));
      const script = fs.readFileSync(path.join(root, "tests/web/chart-screen.lark"), "utf8");
      const result = await page.evaluate((t) => window.larkspur.runScript(t, "desktop"), script);
      assert(result.startsWith("ok"), result);
      const shot = await page.evaluate(() => window.larkspur.screenshots["chart.png"]);
      assert(shot, "no screenshot was taken");
      const bytes = Buffer.from(shot.split(",")[1], "base64");
      fs.writeFileSync(path.join(shots, "chart.png"), bytes);
      const failures = checkRegions(decodePng(bytes), chartRegions);
      assert(failures.length === 0, failures.join("\n"));
    },
  },
  {
    // Nothing is drawn beside the app's screen: the navigation bar waiting out of view on the left
    // shows as no strip at the screen's left edge; the screen fills the page exactly, on a phone
    // and in a wide window alike, with no sliver of a bar.
    name: "page.nothing-drawn-beside-the-screen",
    async run({ browser, base, shots }) {
      const cases = [
        { name: "phone", viewport: PHONE, touch: true },
        { name: "wide", viewport: { width: 1000, height: 700, deviceScaleFactor: 1 } },
      ];
      const failures = [];
      for (const c of cases) {
        const page = await open(browser, base + "?test", { viewport: c.viewport, touch: c.touch });
        await liveAt(page, "chart");
        await sleep(800);
        const bytes = await page.screenshot();
        fs.writeFileSync(path.join(shots, `beside-the-screen-${c.name}.png`), bytes);
        const png = decodePng(bytes), dpr = c.viewport.deviceScaleFactor;
        const s = await page.evaluate(() => window.larkspur.drawer.screen);
        const tab = await page.evaluate(() => window.larkspur.locate("NavBar/Bar/ToggleButton"));
        const left = s.x * dpr, right = (s.x + s.w * s.k) * dpr, bottom = (s.y + s.h * s.k) * dpr;
        // From below the tab down to the screen's foot: the first pixel column of the screen shows
        // the paper (or, on a wide screen, the chart's column of controls on its sunken paper),
        // and the bar beside it (where there is one) only its own colour.
        const top = Math.ceil((tab.y + 60) * dpr), foot = Math.floor(bottom) - 1;
        const near = (p, q, tol) => p.every((v, i) => Math.abs(v - q[i]) <= tol);
        const paper = [0xFF, 0xF6, 0xE9], sunken = [0xFD, 0xEB, 0xD3], bar = [0xEF, 0xE0, 0xCB];
        let edge = 0, barred = 0, rows = 0;
        for (let y = top; y < foot; y++) {
          rows++;
          const at = png.pixel(Math.floor(left), y);
          if (!near(at, paper, 4) && !near(at, sunken, 4)) edge++;
          for (let x = 0; x < Math.floor(left); x++) if (!near(png.pixel(x, y), bar, 4)) { barred++; break; }
        }
        if (left > 0.01 || png.width - right > 0.01)
          failures.push(`${c.name}: the screen does not fill the width (${left.toFixed(3)} to ${right.toFixed(3)} of ${png.width})`);
        if (edge) failures.push(`${c.name}: ${edge} of ${rows} rows show something other than the paper at the screen's left edge`);
        if (barred) failures.push(`${c.name}: ${barred} of ${rows} rows of the bar beside the screen show something drawn on it`);
        await page.close();
      }
      assert(failures.length === 0, failures.join("\n") + ` (beside-the-screen-*.png have the screens)`);
    },
  },
  {
    // A PIN hashed in the browser opens the parent's area on the desktop, and one hashed on the
    // desktop opens it in the browser: the hash strings are the same kind on both sides.
    name: "page.pin-hashes-move-between-desktop-and-browser",
    async run({ browser, base }) {
      const desktop = path.join(root, "build/default/larkspur");
      assert(fs.existsSync(desktop), `${desktop} is missing (build the default preset first)`);
      const page = await open(browser, base + "?test");
      const hash = await page.evaluate(() => window.larkspur.module.ccall("larkspur_pin_hash", "string", ["string"], ["4321"]));
      assert(/^\$argon2id\$v=19\$m=19456,t=2,p=1\$/.test(hash), "not a desktop-style hash: " + hash);
      const verify = (h, pin) => page.evaluate((a, b) => window.larkspur.module.ccall("larkspur_pin_matches", "number",
                                                                                    ["string", "string"], [a, b]), h, pin);
      assert(await verify(hash, "4321") === 1 && await verify(hash, "4322") === 0, "the browser does not check its own hash");
      // The desktop checks the browser's hash through its login, and makes one of its own.
      const home = fs.mkdtempSync(path.join(os.tmpdir(), "larkspur-web-pin-"));
      try {
        const script = path.join(home, "pin.lark");
        fs.writeFileSync(path.join(home, "settings.json"), JSON.stringify({ ints: {}, floats: {}, strings: {} }));
        const run = (lines) => {
          fs.writeFileSync(script, lines.join("\n") + "\n");
          return execFileSync(desktop, ["--headless", "--script", script, "--home", home], { encoding: "utf8" });
        };
        const firstStart = ["wait 0.5", "tap Start/Splash/ContinuePanel", "wait 2", "tap SetUpGuide/Panel/Card/CloseButton", "wait 0.4",
                            'type Login/Panel/PinInput "1234"', 'type Login/Panel/PinInput "1234"', "quit"];
        run(firstStart);
        const manage = path.join(home, "data/manage/data.json");
        const record = JSON.parse(fs.readFileSync(manage, "utf8"));
        const pinKey = Object.keys(record).find((k) => typeof record[k] === "string" && record[k].startsWith("$argon2id$"));
        assert(pinKey, "the desktop kept no PIN hash in the manage record");
        const desktopHash = record[pinKey];
        assert(await verify(desktopHash, "1234") === 1 && await verify(desktopHash, "1243") === 0,
               "the browser does not check the desktop's hash");
        record[pinKey] = hash;
        fs.writeFileSync(manage, JSON.stringify(record, null, 2));
        fs.rmSync(manage + ".bak", { force: true });
        const login = ["wait 0.5", "tap Start/Splash/ContinuePanel", "wait 2", "tap ProfileCanvas/Page/LockButton", 'type Login/Panel/PinInput "4321"', "wait 0.5",
                       'expect ProfileCanvas/Page/Title text "My Star Charts"', "expect Login/Panel hidden", "quit"];
        run(login);
      } finally {
        fs.rmSync(home, { recursive: true, force: true });
      }
    },
  },
];
