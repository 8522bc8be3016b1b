// The browser tests: the app's browser build in headless Chromium. Usage:
//   node tests/web/run.mjs [--keep-screenshots DIR] [--only NAME]...
// Needs build/web/site (scripts/build-web) and, for the end-to-end checks that read the home,
// the desktop's data tool (build/default/tools/larkspur-data).
import fs from "node:fs";
import path from "node:path";
import { serve, launch, root } from "./browser.mjs";
import { e2eNames, runE2E } from "./e2e.mjs";
import { pageTests } from "./page-tests.mjs";
import { a11yTests } from "./a11y-tests.mjs";
import { homeTests } from "./home-tests.mjs";
import { siteTests } from "./site-tests.mjs";
import { sharingTests } from "./sharing-tests.mjs";
import { fontTests } from "./font-tests.mjs";

const args = process.argv.slice(2);
const only = [];
let keep = process.env.LARKSPUR_KEEP_SCREENSHOTS || "";
for (let i = 0; i < args.length; i++) {
  if (args[i] === "--keep-screenshots") keep = args[++i];
  else if (args[i] === "--only") only.push(args[++i]);
  else { console.error("unknown argument: " + args[i]); process.exit(2); }
}
const dataTool = process.env.LARKSPUR_DATA_TOOL || path.join(root, "build/default/tools/larkspur-data");
const shots = keep || fs.mkdtempSync(path.join(fs.realpathSync("/tmp"), "larkspur-web-shots-"));
fs.mkdirSync(shots, { recursive: true });
globalThis.larkspurShots = shots;

const tests = [
  ...e2eNames().map((name) => ({ name: `e2e.${name}`, run: (ctx) => runE2E(ctx.browser, ctx.base, name, dataTool) })),
  ...pageTests,
  ...a11yTests,
  ...homeTests,
  ...siteTests,
  ...sharingTests,
  ...fontTests,
].filter((t) => only.length === 0 || only.some((o) => t.name === o || t.name.startsWith(o + ".")));

const server = await serve();
let failed = 0;
const started = Date.now();
try {
  for (const t of tests) {
    const t0 = Date.now();
    // Each test gets its own browser: its own profile, storage and service worker.
    const browser = await launch();
    try {
      const out = await t.run({ browser, base: server.base, shots, launch });
      console.log(`ok   ${t.name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
      if (process.env.LARKSPUR_WEB_VERBOSE && out) console.log(out);
    } catch (e) {
      failed++;
      console.log(`FAIL ${t.name}: ${e.stack || e}`);
    } finally {
      await browser.close();
    }
  }
} finally {
  server.stop();
}
console.log(`${tests.length - failed} of ${tests.length} browser tests passed in ${((Date.now() - started) / 1000).toFixed(0)} s` +
            (keep ? `; screenshots in ${shots}` : ""));
if (!keep) fs.rmSync(shots, { recursive: true, force: true });
process.exit(failed ? 1 : 0);
