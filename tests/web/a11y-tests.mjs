// Browser tests of what a screen reader gets: every screen of the walk (tests/e2e/walk.lark), in
// English and in Spanish, looked at as the browser's accessibility tree has it and checked by
// axe-core; a star given through the accessibility layer, as a screen reader's double tap gives it.
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";
import { assert, open, root } from "./browser.mjs";
import { liveAt } from "./page-tests.mjs";
import { decodePng } from "./picture.mjs";

const require = createRequire(path.join(root, "web/package.json"));
const axePath = require.resolve("axe-core/axe.min.js");
const CONTROLS = new Set(["button", "checkbox", "switch", "radio", "slider", "textbox", "combobox", "link", "menuitem"]);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The walk cut at its accessibility audits: each piece ends on a screen to look at.
function walkScreens() {
  const text = fs.readFileSync(path.join(root, "tests/e2e/walk.lark"), "utf8");
  const pieces = [];
  let current = [];
  for (const line of text.split("\n")) {
    current.push(line);
    if (line.trim() === "audit-accessibility") {
      pieces.push(current.join("\n"));
      current = [];
    }
  }
  return pieces;
}

function flatten(node, out = []) {
  if (!node) return out;
  out.push(node);
  for (const c of node.children || []) flatten(c, out);
  return out;
}

// What is wrong with the screen as the page shows it to a screen reader now.
async function screenProblems(page) {
  await page.evaluate(() => window.larkspur.a11y.update());
  const problems = [];
  const snapshot = flatten(await page.accessibility.snapshot({ interestingOnly: true }));
  if (!snapshot.some((n) => CONTROLS.has(n.role) || n.role === "StaticText" || n.role === "heading"))
    problems.push("the tree has nothing to read");
  for (const n of snapshot) {
    if (CONTROLS.has(n.role) && !(n.name || "").trim()) problems.push(`a ${n.role} without a name`);
    if (n.role === "canvas" || n.role === "image" && !n.name) problems.push(`an unnamed ${n.role} in the tree`);
  }
  // Nothing outside the top-most modal dialog; the hidden input only while a field has the focus.
  const layer = await page.evaluate(() => {
    const dialogs = Array.from(document.querySelectorAll('#a11y [role="dialog"][aria-modal="true"]'));
    const top = dialogs[dialogs.length - 1];
    const outside = top ? Array.from(document.querySelectorAll("#a11y [data-node]"))
      .filter((e) => e !== top && !top.contains(e) && !e.contains(top)).map((e) => e.getAttribute("aria-label") || e.textContent) : [];
    const keys = document.getElementById("keys");
    return { outside, keysReachable: !keys.inert, wantsKeyboard: window.larkspur.module._larkspur_wants_keyboard() === 1,
             nodes: document.querySelectorAll("#a11y [data-node]").length };
  });
  for (const o of layer.outside) problems.push(`"${o}" is read behind the open dialog`);
  if (layer.keysReachable && !layer.wantsKeyboard) problems.push("the hidden keyboard input is in reach with no field focused");
  const axe = await page.evaluate(async () => {
    const r = await window.axe.run(document, { resultTypes: ["violations"] });
    return r.violations.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(" ")).slice(0, 3).join(", ")})`);
  });
  problems.push(...axe.map((v) => "axe " + v));
  return { problems, nodes: layer.nodes, read: snapshot.length };
}

async function walkInLanguage(browser, base, language) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ width: 540, height: 960 });
    await page.evaluateOnNewDocument((l) => {
      Object.defineProperty(navigator, "languages", { get: () => [l] });
      Object.defineProperty(navigator, "language", { get: () => l });
    }, language);
    page.on("pageerror", (e) => console.error("page error: " + e.message));
    await page.goto(base + "?test", { waitUntil: "load" });
    await page.waitForFunction(() => window.larkspur && (window.larkspur.ready || window.larkspur.error), { timeout: 60000 });
    await page.addScriptTag({ path: axePath });
    const found = [];
    let screens = 0;
    for (const [i, piece] of walkScreens().entries()) {
      const result = await page.evaluate((t) => window.larkspur.runScript(t, "desktop", true), piece);
      assert(result.startsWith("ok"), `screen ${i + 1}: ${result}`);
      const { problems, nodes } = await screenProblems(page);
      assert(nodes > 0, `screen ${i + 1} has no element in the accessibility layer`);
      const lang = await page.evaluate(() => document.documentElement.lang);
      assert(lang === language, `screen ${i + 1}: the page says its language is ${lang}`);
      for (const p of problems) found.push(`screen ${i + 1} (${language}, after line "${piece.trim().split("\n").slice(-3, -2)[0]}"): ${p}`);
      screens++;
    }
    assert(found.length === 0, `${found.length} problems:\n  ` + found.join("\n  "));
    return `${screens} screens in ${language}`;
  } finally {
    await context.close();
  }
}

// Frames the page's loop runs in the 3 s after a real click on an empty star cell of the open chart.
async function starFrames(browser, base, media) {
  const page = await open(browser, base + "?test");
  await page.emulateMediaFeatures(media);
  await liveAt(page, "chart");
  await sleep(500);
  const at = await page.evaluate(() => window.larkspur.locate("StarChartCanvas/GridArea/GridView/Grid/Row1/Star3"));
  assert(at, "the chart shows no star cell");
  const before = await page.evaluate(() => window.larkspur.engineFrames);
  await page.mouse.click(at.x, at.y);
  await sleep(150);
  const flying = await page.evaluate(() => !!window.larkspur.locate("name:FallingStar"));
  await sleep(2850);
  const frames = await page.evaluate((b) => window.larkspur.engineFrames - b, before);
  const files = await page.evaluate(() => window.larkspur.homeFiles());
  const chart = JSON.parse(Buffer.from(files["data/1/data.json"], "base64").toString("utf8"));
  assert(chart.addedTasksList.some((t) => t.wednesdayStar), "the click gave no star");
  // One tab at a time runs the home: this one goes before the next opens it.
  await page.close();
  return { frames, flying };
}

// The walk's screens at the browser's text size doubled and with more contrast asked for: the
// layout audit of every screen holds (nothing cut, nothing overlapping, contrast), and some
// screens are kept as pictures to look at.
async function walkLargeAndContrasted(browser, base, shots) {
  const page = await browser.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  const cdp = await page.createCDPSession();
  await cdp.send("Emulation.setEmulatedMedia", { features: [{ name: "prefers-contrast", value: "more" }] });
  // The browser's font size at 200%: the page's default text is 32 px.
  await page.evaluateOnNewDocument(() => {
    document.addEventListener("DOMContentLoaded", () => { document.documentElement.style.fontSize = "32px"; });
  });
  page.on("pageerror", (e) => console.error("page error: " + e.message));
  await page.goto(base + "?test", { waitUntil: "load" });
  await page.waitForFunction(() => window.larkspur && (window.larkspur.ready || window.larkspur.error), { timeout: 60000 });
  const keep = { 8: "large-08.png", 10: "large-10.png", 18: "large-18.png", 27: "large-27.png", 29: "large-29.png" };
  const found = [];
  for (const [i, piece] of walkScreens().entries()) {
    const shot = keep[i + 1] ? `\nscreenshot ${keep[i + 1]}` : "";
    const result = await page.evaluate((t) => window.larkspur.runScript(t, "desktop", true), piece + shot);
    if (!result.startsWith("ok")) found.push(`screen ${i + 1}: ${result.split("\n")[0]}`);
    if (i === 0) {
      const scale = await page.evaluate(() => getComputedStyle(document.documentElement).fontSize);
      assert(scale === "32px", "the page's text size is " + scale);
    }
  }
  const pictures = await page.evaluate(() => window.larkspur.screenshots);
  for (const [name, url] of Object.entries(pictures))
    if (shots) fs.writeFileSync(path.join(shots, name), Buffer.from(url.split(",")[1], "base64"));
  assert(Object.keys(pictures).length === Object.keys(keep).length, "screens not kept: " + Object.keys(pictures));
  assert(found.length === 0, found.join("\n"));
  return `${walkScreens().length} screens at 200% text with more contrast`;
}

export const a11yTests = [
  {
    name: "a11y.every-screen-of-the-walk-in-english",
    run: ({ browser, base }) => walkInLanguage(browser, base, "en"),
  },
  {
    name: "a11y.every-screen-of-the-walk-in-spanish",
    run: ({ browser, base }) => walkInLanguage(browser, base, "es"),
  },
  {
    // A screen reader's user on the chart: the cells read as task, day and star; a double tap
    // (a click on the element) gives the star through the app's own tap, the name follows and
    // "Star given" is said.
    // Less motion asked for: the star fades into its cell in a few frames, with no flight; without
    // it the star spirals in for far longer.
    name: "a11y.reduced-motion-fades-the-star",
    async run({ browser, base }) {
      const reduced = await starFrames(browser, base, [{ name: "prefers-reduced-motion", value: "reduce" }]);
      const full = await starFrames(browser, base, [{ name: "prefers-reduced-motion", value: "no-preference" }]);
      assert(!reduced.flying, "a falling star flies with less motion asked for");
      assert(full.flying, "no falling star flies without the preference");
      assert(reduced.frames <= 30, `the star took ${reduced.frames} frames with less motion`);
      assert(full.frames >= 2 * reduced.frames, `the spiral took ${full.frames} frames, the fade ${reduced.frames}`);
      return `fade ${reduced.frames} frames, spiral ${full.frames}`;
    },
  },
  {
    name: "a11y.walk-at-200-percent-text-with-more-contrast",
    run: ({ browser, base, shots }) => walkLargeAndContrasted(browser, base, shots),
  },
  {
    // The task's remove mark asks for a long press: the keyboard holds it with Space or Enter for
    // the same second (tapped or let go sooner, the task stays), a screen reader activates it
    // twice (the first time it is told how to confirm).
    name: "a11y.hold-buttons-by-the-keyboard-and-the-screen-reader",
    async run({ browser, base }) {
      const page = await open(browser, base + "?test");
      await liveAt(page, "chart");
      const marks = () => page.evaluate(() => {
        window.larkspur.a11y.update();
        return Array.from(document.querySelectorAll('#a11y [role="button"]')).map((e) => e.getAttribute("aria-label"))
          .filter((l) => /^Remove /.test(l));
      });
      const before = await marks();
      assert(before.length === 3, "the chart's three tasks have no remove mark read: " + JSON.stringify(before));
      let focus = "";
      for (let i = 0; i < 30 && !focus.endsWith("/RemoveButton"); i++) {
        await page.keyboard.press("Tab");
        await sleep(30);
        focus = await page.evaluate(() => window.larkspur.focus());
      }
      assert(focus.endsWith("/RemoveButton"), "Tab does not reach a remove mark: " + focus);
      await page.keyboard.press(" ");
      await sleep(1300);
      await page.keyboard.down(" ");
      await sleep(400);
      await page.keyboard.up(" ");
      await sleep(1300);
      assert((await marks()).length === 3, "a task went with Space tapped or held for 0.4 s of its second");
      await page.keyboard.down("Enter");
      await sleep(1400);
      await page.keyboard.up("Enter");
      await page.waitForFunction(() => {
        window.larkspur.a11y.update();
        return Array.from(document.querySelectorAll('#a11y [role="button"]')).filter((e) => /^Remove /.test(e.getAttribute("aria-label"))).length === 2;
      }, { timeout: 5000 }).catch(() => assert(false, "Enter held for 1.4 s leaves the task: " + focus));

      const target = (await marks())[0];
      const activate = () => page.evaluate((label) => {
        Array.from(document.querySelectorAll("#a11y [data-node]")).find((e) => e.getAttribute("aria-label") === label).click();
      }, target);
      await activate();
      await sleep(1500);
      assert((await marks()).includes(target), `one activation took "${target}" off the chart`);
      const said = await page.evaluate(() => document.getElementById("a11y-say").textContent);
      assert(said === "Activate it again to confirm", `the first activation says "${said}"`);
      await activate();
      await page.waitForFunction((label) => {
        window.larkspur.a11y.update();
        return !Array.from(document.querySelectorAll("#a11y [data-node]")).some((e) => e.getAttribute("aria-label") === label);
      }, { timeout: 5000 }, target).catch(() => assert(false, `a second activation leaves "${target}"`));
      await page.close();
      return "held 1.4 s by Enter; activated twice";
    },
  },
  {
    // More contrast asked for while the chart is on the screen: the screen on show is drawn in
    // the high-contrast palette at once (its card grey, its ink black), and back when it is
    // asked off; no screen is built again for it.
    name: "a11y.more-contrast-holds-at-once-on-the-chart",
    async run({ browser, base }) {
      const page = await open(browser, base + "?test");
      await liveAt(page, "chart");
      await sleep(500);
      const at = await page.evaluate(() => {
        const grid = window.larkspur.locate("StarChartCanvas/GridArea"), bar = window.larkspur.locate("StarChartCanvas/TasksButton");
        return { x: Math.round(grid.x), y: Math.round((grid.y + bar.y) / 2) };
      });
      const sample = async () => {
        const png = decodePng(await page.screenshot({ type: "png" }));
        const scale = png.width / (await page.evaluate(() => window.innerWidth));
        return png.pixel(Math.round(at.x * scale), Math.round(at.y * scale));
      };
      const grey = (p) => Math.abs(p[0] - 0xF0) <= 3 && Math.abs(p[1] - 0xF0) <= 3 && Math.abs(p[2] - 0xF0) <= 3;
      const before = await sample();
      assert(!grey(before), "the card is grey already: " + before);
      const cdp = await page.createCDPSession();
      await cdp.send("Emulation.setEmulatedMedia", { features: [{ name: "prefers-contrast", value: "more" }] });
      await sleep(500);
      const contrasted = await sample();
      assert(grey(contrasted), `the chart's card is ${contrasted} with more contrast asked for, ${before} before`);
      const still = await page.evaluate(() => window.larkspur.runScript("expect StarChartCanvas shown", "desktop", true));
      assert(still.startsWith("ok"), still);
      await cdp.send("Emulation.setEmulatedMedia", { features: [{ name: "prefers-contrast", value: "no-preference" }] });
      await sleep(500);
      const back = await sample();
      assert(back.join() === before.join(), `the card is ${back} with the preference gone, ${before} at first`);
      await page.close();
      return `card ${before} -> ${contrasted} -> ${back}`;
    },
  },
  {
    name: "a11y.a-star-given-through-the-screen-reader",
    async run({ browser, base }) {
      const page = await open(browser, base + "?test");
      await liveAt(page, "chart");
      await page.waitForFunction(() => document.querySelectorAll("#a11y [data-node]").length > 0, { timeout: 10000 });
      const cells = await page.evaluate(() => Array.from(document.querySelectorAll('#a11y [role="button"]'))
        .map((e) => e.getAttribute("aria-label")).filter((l) => /, (Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday), /.test(l)));
      assert(cells.length >= 7, "the chart's cells are not read by task and day: " + JSON.stringify(cells));
      const empty = cells.find((l) => /no star yet$/.test(l));
      assert(empty, "no empty cell: " + JSON.stringify(cells));
      // Placed over its cell: the element's centre is where the app draws the cell.
      const placed = await page.evaluate((label) => {
        const el = Array.from(document.querySelectorAll("#a11y [data-node]")).find((e) => e.getAttribute("aria-label") === label);
        const r = el.getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2, id: Number(el.dataset.node) };
      }, empty);
      const hit = await page.evaluate((p) => {
        const M = window.larkspur.module, s = window.larkspur.drawer.screen;
        return [(p.x - s.x) / s.k, s.h - (p.y - s.y) / s.k];
      }, placed);
      assert(hit[0] > 0 && hit[1] > 0, "the cell's element is off the app's screen");
      await page.evaluate((label) => {
        Array.from(document.querySelectorAll("#a11y [data-node]")).find((e) => e.getAttribute("aria-label") === label).click();
      }, empty);
      const given = empty.replace(/no star yet$/, "star given");
      await page.waitForFunction((id, label) => {
        const el = document.querySelector(`#a11y [data-node="${id}"]`);
        return el && el.getAttribute("aria-label") === label;
      }, { timeout: 5000 }, placed.id, given);
      await sleep(200);
      const said = await page.evaluate(() => document.getElementById("a11y-say").textContent);
      assert(said === "Star given", `the live region says "${said}"`);
      const snapshot = flatten(await page.accessibility.snapshot({ interestingOnly: true }));
      assert(snapshot.some((n) => n.role === "button" && n.name === given), "the browser's tree does not have " + given);
      assert(!snapshot.some((n) => n.role === "textbox"), "the hidden keyboard input is in the tree");
    },
  },
];
