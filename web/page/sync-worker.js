// The family sharing's Web Worker: runs the sync engine (larkspur-sync.js, the same engine as the
// desktop's) off the page's thread. Its WebDAV requests go over fetch with the account's
// credentials in the Authorization header and never the browser's own (`credentials: "omit"`:
// no cookie, and no sign-in box of the browser's when the server refuses them). It asks the page
// (web/page/sync.js) for the records and hands it what it writes; the sync's own copies are kept
// in the worker's own IndexedDB store, written before each request and each question, so that
// a page closed in the middle of a sync loses none of its steps.
"use strict";
importScripts("larkspur-sync.js");

const STORE = "/larkspur-sync";
const TIMEOUT_MS = 20000;
let M = null;
let dirty = false;
let calledOff = false;
let seq = 0;
const questions = new Map();  // seq -> resolve, for the page's answers
const pauses = new Set();     // pauses under way, ended early when the sync is called off
const requests = new Set();   // fetches under way, broken off likewise

function say(text, warning) { postMessage({ type: "log", text, warning: !!warning }); }

function persist() {
  if (!dirty) return Promise.resolve();
  dirty = false;
  return new Promise((resolve) => M.FS.syncfs(false, (err) => {
    if (err) { dirty = true; say("the sync's copies could not be written to IndexedDB: " + err, true); }
    resolve();
  }));
}

// UTF-8 to base64, for the Basic credentials (btoa takes only Latin-1).
function base64(text) {
  let bin = "";
  for (const b of new TextEncoder().encode(text)) bin += String.fromCharCode(b);
  return btoa(bin);
}

async function davFetch(request, body) {
  await persist();
  if (calledOff) return JSON.stringify({ status: 0, error: "the sync was stopped" });
  const headers = new Headers(request.headers);
  if (request.user) headers.set("Authorization", "Basic " + base64(request.user + ":" + request.password));
  const controller = new AbortController();
  requests.add(controller);
  const timer = setTimeout(() => controller.abort(), TIMEOUT_MS);
  try {
    const response = await fetch(request.url, {
      method: request.method,
      headers,
      body: body.length ? body : undefined,
      credentials: "omit",
      cache: "no-store",
      redirect: "manual",
      signal: controller.signal,
    });
    // A server that sends the request elsewhere is not followed (as on the desktop).
    if (response.type === "opaqueredirect") return JSON.stringify({ status: 302, body: "", etag: "" });
    const text = await response.text();
    return JSON.stringify({ status: response.status, etag: response.headers.get("ETag") || "", body: text });
  } catch (e) {
    if (calledOff) return JSON.stringify({ status: 0, error: "the sync was stopped" });
    // No answer the page may read. A server that answers a plain request of a web page (one
    // whose answer the page cannot read) is there, and refuses this site its WebDAV requests.
    let blocked = false;
    if (new URL(request.url).origin !== self.location.origin) {
      try {
        await fetch(request.url, { mode: "no-cors", credentials: "omit", cache: "no-store", signal: controller.signal });
        blocked = true;
      } catch (_) { /* not reachable at all */ }
    }
    return JSON.stringify({ status: 0, error: String(e && e.message || e), blocked });
  } finally {
    clearTimeout(timer);
    requests.delete(controller);
  }
}

async function askPage(question) {
  await persist();
  if (calledOff) return '{"cancelled":true}';
  const id = ++seq;
  return new Promise((resolve) => {
    questions.set(id, resolve);
    postMessage({ type: "question", text: JSON.stringify({ type: "question", seq: id, question: JSON.parse(question) }) });
  });
}

function pause(ms) {
  return new Promise((resolve) => {
    if (calledOff) { resolve(); return; }
    const entry = { resolve, timer: 0 };
    entry.timer = setTimeout(() => { pauses.delete(entry); resolve(); }, ms);
    pauses.add(entry);
  });
}

function callOff() {
  calledOff = true;
  for (const [id, resolve] of questions) { questions.delete(id); resolve('{"cancelled":true}'); }
  for (const p of pauses) { clearTimeout(p.timer); p.resolve(); }
  pauses.clear();
  for (const c of requests) c.abort();
}

const ready = createLarkspurSync({
  askPage, davFetch, pause,
  calledOff: () => calledOff,
  print: (t) => say(t, false),
  printErr: (t) => say(t, true),
}).then(async (module) => {
  M = module;
  M.FS.mkdir(STORE);
  M.FS.mount(M.FS.filesystems.IDBFS, {}, STORE);
  for (const name of ["write", "rename", "unlink", "rmdir", "mkdir", "truncate"]) {
    const original = M.FS[name];
    M.FS[name] = function () {
      if (String(arguments[0] && arguments[0].path || arguments[0]).startsWith(STORE)) dirty = true;
      return original.apply(this, arguments);
    };
  }
});

let running = Promise.resolve();

// The store as IndexedDB holds it, read afresh for each sync: another tab's worker may have
// synced since (the home was handed over between tabs).
function load() {
  return new Promise((resolve, reject) => M.FS.syncfs(true, (err) => (err ? reject(err) : resolve())));
}

// One sync at a time among the site's tabs: each takes the store's lock for its run (a tab
// closed meanwhile lets go of it).
function holdingStore(work) {
  if (!navigator.locks || !navigator.locks.request) return work();
  return navigator.locks.request("larkspur-sync-store", work);
}

onmessage = (event) => {
  const message = JSON.parse(event.data);
  if (message.type === "answer") {
    const resolve = questions.get(message.seq);
    if (resolve) { questions.delete(message.seq); resolve(JSON.stringify(message.answer)); }
  } else if (message.type === "cancel") {
    callOff();
  } else if (message.type === "start") {
    running = running.then(async () => {
      let report = "";
      try {
        await ready;
        calledOff = false;
        report = await holdingStore(async () => {
          await load();
          dirty = false;
          const text = await M.ccall("larkspur_sync_run", "string", ["string"], [event.data], { async: true });
          await persist();
          return text;
        });
      } catch (e) {
        say("the sync's worker stopped: " + (e && e.stack || e), true);
      }
      postMessage({ type: "finished", text: JSON.stringify({ type: "finished", report, cancelled: calledOff }) });
    });
  }
};
