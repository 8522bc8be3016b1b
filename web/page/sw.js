// Keeps the app's files so it starts with no network, one version at a time. The version and its
// manifest (every file of the site with its SHA-256) are written in when the site is put
// together.
//
// A new version is installed from the network itself, not from old copies in the browser's HTTP
// cache (an ordinary host sends Last-Modified and no Cache-Control, and the browser counts its old
// copies as fresh for days), and only if every file it gets is the one in its manifest: a host
// caught halfway through an upload, or a cache on the way that still has old files, leaves the
// new version uninstalled until the next try. Each version keeps its own cache and serves only
// from it, so a page never gets files of two versions. A new version waits while a page of the
// old one is open and takes over at the next start, or at once when the page asks for it (its
// "Update ready" prompt). The family's home in IndexedDB is not touched.
"use strict";
const VERSION = "__VERSION__";
const FILES = __FILES__;
// Files fetched only when first asked for (the family sharing's worker and its engine, a quarter
// of the site, and the icons the browser takes when it installs the app): a first visit does
// without them. Once fetched they are kept with the version they
// belong to, checked against its manifest like the rest; a new version fetches them as it
// installs wherever the old one had them, so that a shared home never asks for them later, when
// the host may already hold a newer version than the one running.
const ON_USE = __ON_USE__;
const PREFIX = "larkspur-";

async function sha256(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  return Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join("");
}

async function fetchAs(file, mode) {
  const response = await fetch(new Request(file, { cache: mode, credentials: "same-origin" }));
  if (!response.ok) return { response, ok: false, why: `${file}: ${response.status}` };
  const hash = await sha256(await response.clone().arrayBuffer());
  return { response, ok: hash === FILES[file], why: `${file} is not the one of ${VERSION}` };
}

// The browser's own copy serves when it is the manifest's (the first visit has just fetched every
// file the page needs: they are not fetched twice); any other is fetched again from the network.
async function fetchChecked(cache, file) {
  let got = await fetchAs(file, "default");
  if (!got.ok) got = await fetchAs(file, "reload");
  if (!got.ok) throw new Error(got.why);
  await cache.put(file, got.response);
}

// The files of ON_USE an earlier version of the app kept.
async function usedBefore() {
  const used = new Set();
  for (const key of await caches.keys()) {
    if (!key.startsWith(PREFIX) || key === VERSION) continue;
    const old = await caches.open(key);
    for (const file of ON_USE) if (await old.match(file)) used.add(file);
  }
  return used;
}

async function install() {
  // What an earlier try left is not trusted.
  await caches.delete(VERSION);
  const used = await usedBefore();
  const cache = await caches.open(VERSION);
  try {
    const files = Object.keys(FILES).filter((file) => !ON_USE.includes(file) || used.has(file));
    await Promise.all(files.map((file) => fetchChecked(cache, file)));
  } catch (e) {
    await caches.delete(VERSION);
    throw e;
  }
}

self.addEventListener("install", (event) => event.waitUntil(install()));

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys().then((keys) =>
    Promise.all(keys.filter((k) => k.startsWith(PREFIX) && k !== VERSION).map((k) => caches.delete(k)))));
});

// The page's "Update ready" prompt: take over now (the page has saved the home and reloads).
self.addEventListener("message", (event) => {
  if (event.data && event.data.larkspur === "take-over") self.skipWaiting();
});

// The site's file a request asks for, as the manifest names it ("./" for the page itself).
function fileOf(url) {
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const file = url.pathname.slice(scope.pathname.length) || "./";
  return Object.prototype.hasOwnProperty.call(FILES, file) ? file : null;
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const file = fileOf(new URL(request.url));
  if (!file) return;
  event.respondWith(caches.open(VERSION).then(async (cache) => {
    const hit = await cache.match(file);
    if (hit) return hit;
    if (!ON_USE.includes(file)) return fetch(request);
    // Fetched at its first use, and only as this version has it: otherwise the request fails.
    await fetchChecked(cache, file);
    return cache.match(file);
  }));
});
