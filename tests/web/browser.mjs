// What the browser tests share: the site served on loopback, headless Chromium started through
// puppeteer-core (the installed chromium; nothing is downloaded), a fresh profile per browser.
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, "../..");
const require = createRequire(path.join(root, "web/package.json"));
const puppeteer = require("puppeteer-core");

export const site = process.env.LARKSPUR_SITE || path.join(root, "build/web/site");
export const chromium = process.env.LARKSPUR_CHROMIUM || "/usr/bin/chromium";

// Serves the site on a free port; resolves with the base address and a stop function.
export async function serve() {
  const server = spawn("python3", [path.join(root, "web/serve.py"), "--dir", site, "--port", "0", "--quiet"],
                       { stdio: ["ignore", "pipe", "inherit"] });
  const base = await new Promise((resolve, reject) => {
    let text = "";
    server.stdout.on("data", (d) => {
      text += d;
      const m = text.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) resolve(m[0]);
    });
    server.on("exit", (code) => reject(new Error("the server stopped: " + code)));
  });
  return { base, stop: () => server.kill() };
}

export async function launch(extraArgs = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "larkspur-chromium-"));
  const args = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                `--user-data-dir=${profile}`, ...extraArgs];
  // Chromium's sandbox cannot start as root.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, protocolTimeout: 600000 });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// Opens the page and waits until the app is ready (or failed to start).
export async function open(browser, url, { viewport = { width: 540, height: 960, deviceScaleFactor: 1 }, touch = false } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ ...viewport, isMobile: touch, hasTouch: touch });
  page.on("pageerror", (e) => console.error("page error: " + e.message));
  await page.goto(url, { waitUntil: "load" });
  await waitReady(page);
  return page;
}

export async function waitReady(page) {
  await page.waitForFunction(() => window.larkspur && (window.larkspur.ready || window.larkspur.error), { timeout: 60000 });
  const error = await page.evaluate(() => window.larkspur.error);
  if (error) throw new Error("the app did not start: " + error);
}

export function assert(condition, message) {
  if (!condition) throw new Error(message);
}
