// Starts Larkspur in the page: the app's code (asked for by the page's head, compiled as it
// arrives) and libsodium for the PIN hash, fetched at once side by side, the app's home in
// IndexedDB, then the app itself, fed with the page's pointer, keyboard and back-button events
// and drawn after each frame. The page's splash stands until the app's first frame is drawn; the
// fonts do not hold that frame up: it is drawn with what is there and again when a face arrives.
// With ?test in the address the app waits for the browser tests, which run scripts of user steps
// through window.larkspur.runScript (and the fonts are all in before they start).
"use strict";

(function () {
  const HOME = "/larkspur";
  // The page's faces (web/subset-fonts.py makes them).
  const FONTS = ["16px Andika", "bold 16px Andika", "500 16px Quicksand", "bold 16px Quicksand"];
  const params = new URLSearchParams(location.search);
  const TEST = params.has("test");
  const KEY = { Back: 0, Enter: 1, Tab: 2, Backspace: 3, Up: 4, Down: 5, Left: 6, Right: 7, Space: 8, ShiftTab: 9 };

  const canvas = document.getElementById("screen");
  const keys = document.getElementById("keys");
  const importPicker = document.getElementById("import");
  const notice = document.getElementById("notice");
  const drawer = new CanvasDrawer(canvas);
  const audio = new WebAudioPlayer();
  const layer = document.getElementById("a11y");
  const log = [];
  const api = {
    module: null, drawer, audio, log,
    screenshots: {},
    flushes: 0,         // saves written through to IndexedDB
    flushedAt: 0,       // performance.now() of the last one
    firstFrameAt: 0,
    started: false,
    quit: false,
    timings: { boot: 0 },
    vibrations: [],     // the last patterns handed to navigator.vibrate
    vibrationCount: 0,
  };
  window.larkspur = api;
  // What a screen reader reads and works (web/page/a11y.js).
  api.a11y = new AccessibilityLayer(api, layer, document.getElementById("a11y-say"));
  const tabs = new HomeTabs(HOME, handOver);
  api.tabs = tabs;
  // The family sharing's worker (web/page/sync.js).
  const syncWorker = new SyncWorkerHost(() => wake(), (text, warning) => say("[sync] " + text, warning));
  api.syncWorker = syncWorker;

  // What the app prints: kept for the tests (the last few thousand lines; a session can run for
  // days) and handed to the console once per task, a frame's lines together (with the browser's
  // tools open a console call can cost a millisecond).
  const pendingOut = [];
  function say(text, warning) {
    log.push(text);
    if (log.length > 4000) log.splice(0, 2000);
    if (warning) { console.warn(text); return; }
    if (pendingOut.push(text) === 1) {
      setTimeout(() => console.log(pendingOut.splice(0).join("\n")), 0);
    }
  }

  // The page's splash goes once the app has drawn (or the page has something to say).
  const splash = document.getElementById("splash");
  function hideSplash() {
    if (!splash.isConnected) return;
    splash.remove();
    api.timings.splashGone = performance.now();
  }
  drawer.onFirstFrame = () => {
    api.timings.firstDrawn = performance.now();
    hideSplash();
    // The faces no screen has asked for yet, so that they are there when one does.
    for (const f of FONTS) document.fonts.load(f).catch(() => {});
  };

  function showNotice(text) {
    hideSplash();
    notice.textContent = text;
    notice.style.display = text ? "block" : "none";
  }

  // --- The home in IndexedDB --------------------------------------------------------------
  // Files are written in memory by the app (through the same save protocol as on the
  // desktop: temp file, rename, backup) and written through to IndexedDB at the end of the frame
  // that changed them. A save counts as done once IndexedDB has it.
  let dirty = false, syncing = false;
  const flushWaiters = [];

  function markDirty() { dirty = true; changedSinceFailure = true; }

  function watchWrites(FS) {
    for (const name of ["write", "rename", "unlink", "rmdir", "mkdir", "truncate"]) {
      const original = FS[name];
      FS[name] = function () {
        markDirty();
        return original.apply(this, arguments);
      };
    }
  }

  // A write that fails (the browser's storage full) keeps the change in memory, has the app show
  // the failed-save warning and is tried again at the next change and on a timer; the warning
  // goes once a write gets through. A tab that does not hold the home writes nothing.
  let failing = false, changedSinceFailure = false, retryTimer = 0;
  api.retryMs = 10000;

  function flush() {
    if (!dirty || syncing || !api.module || !tabs.mayWrite()) return;
    if (failing && !changedSinceFailure && retryTimer) return;
    dirty = false;
    syncing = true;
    changedSinceFailure = false;
    api.module.FS.syncfs(false, (err) => {
      syncing = false;
      if (err) {
        console.error("cannot write the home to IndexedDB", err);
        dirty = true;
        api.storeFailures = (api.storeFailures || 0) + 1;
        if (!failing) {
          failing = true;
          if (api.module._larkspur_store_failed) api.module._larkspur_store_failed(isStoreFull(err) ? 1 : 0);
          wake();
        }
        if (!retryTimer) retryTimer = setTimeout(() => { retryTimer = 0; flush(); }, api.retryMs);
        return;
      }
      if (failing) {
        failing = false;
        if (retryTimer) { clearTimeout(retryTimer); retryTimer = 0; }
        api.module._larkspur_store_written();
        wake();
      }
      api.flushes++;
      api.flushedAt = performance.now();
      const waiting = flushWaiters.splice(0);
      waiting.forEach((w) => w());
      window.dispatchEvent(new CustomEvent("larkspur-saved", { detail: api.flushes }));
      if (dirty) flush();
    });
  }

  api.flush = flush;

  // Another tab asked for the home: the app stops as when it is closed (writing what it holds),
  // everything is written to IndexedDB (given a few seconds when the store is failing), and the
  // page shows that the home is open elsewhere.
  async function handOver() {
    api.handedOver = true;
    const M = api.module;
    live = false;
    if (M && !api.quit && M._larkspur_quit) M._larkspur_quit();
    api.quit = true;
    api.started = false;
    if (!M) return;
    markDirty();
    await Promise.race([api.whenFlushed(), new Promise((r) => setTimeout(r, HomeTabs.HAND_OVER_MS - 1000))]);
  }

  // Resolves once everything written so far is in IndexedDB.
  api.whenFlushed = function () {
    if (!dirty && !syncing) return Promise.resolve(api.flushes);
    return new Promise((resolve) => {
      flushWaiters.push(() => { if (!dirty && !syncing) resolve(api.flushes); else flushWaiters.push(() => resolve(api.flushes)); });
      flush();
    });
  };

  // The home's files, path (under the home) to base64, for the tests and the export.
  api.homeFiles = function () {
    const FS = api.module.FS, out = {};
    (function walk(dir, rel) {
      for (const name of FS.readdir(dir)) {
        if (name === "." || name === "..") continue;
        const path = dir + "/" + name, r = rel ? rel + "/" + name : name;
        const st = FS.stat(path);
        if (FS.isDir(st.mode)) walk(path, r);
        else out[r] = btoa(String.fromCharCode.apply(null, FS.readFile(path)));
      }
    })(HOME, "");
    return out;
  };

  // The session's log (kept in memory, not in IndexedDB).
  api.sessionLog = function () {
    try { return new TextDecoder().decode(api.module.FS.readFile("/session/Player.log")); } catch (e) { return ""; }
  };

  api.seedHome = function (files) {
    const FS = api.module.FS;
    for (const [rel, b64] of Object.entries(files)) {
      const parts = rel.split("/");
      let dir = HOME;
      for (const p of parts.slice(0, -1)) {
        dir += "/" + p;
        try { FS.mkdir(dir); } catch (e) { /* exists */ }
      }
      const bin = atob(b64), bytes = new Uint8Array(bin.length);
      for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
      FS.writeFile(HOME + "/" + rel, bytes);
    }
    markDirty();
    return api.whenFlushed();
  };

  // --- Input ----------------------------------------------------------------------------
  function toScreen(clientX, clientY) {
    const s = drawer.screen;
    return [(clientX - s.x) / s.k, s.h - (clientY - s.y) / s.k];
  }

  let pointerId = null;
  canvas.addEventListener("pointerdown", (e) => {
    audio.unlock();
    if (!api.started || pointerId !== null || !e.isPrimary) return;
    pointerId = e.pointerId;
    try { canvas.setPointerCapture(e.pointerId); } catch (err) { /* synthetic */ }
    const [x, y] = toScreen(e.clientX, e.clientY);
    api.module._larkspur_pointer(0, x, y);
    wake();
    e.preventDefault();
  });
  canvas.addEventListener("pointermove", (e) => {
    if (!api.started || e.pointerId !== pointerId) return;
    const [x, y] = toScreen(e.clientX, e.clientY);
    api.module._larkspur_pointer(1, x, y);
    wake();
  });
  function pointerEnd(e) {
    if (!api.started || e.pointerId !== pointerId) return;
    pointerId = null;
    const [x, y] = toScreen(e.clientX, e.clientY);
    api.module._larkspur_pointer(2, x, y);
    wake();
    // A tap that focused an input field shows the keyboard now, inside the tap's own event
    // (phones show it only then).
    syncKeyboard();
  }
  canvas.addEventListener("pointerup", pointerEnd);
  canvas.addEventListener("pointercancel", pointerEnd);
  canvas.addEventListener("wheel", (e) => {
    if (!api.started) return;
    const [x, y] = toScreen(e.clientX, e.clientY);
    const notches = e.deltaMode === 1 ? e.deltaY / 3 : e.deltaMode === 2 ? e.deltaY * 10 : e.deltaY / 100;
    api.module._larkspur_scroll(x, y, -notches);
    wake();
    e.preventDefault();
  }, { passive: false });
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());

  // A press or release at a point of the app's screen as a finger's would be (the accessibility
  // layer's activations): kind 0 down, 2 up.
  api.pointer = function (kind, x, y) {
    if (!api.started) return;
    api.module._larkspur_pointer(kind, x, y);
    wake();
    if (kind === 2) syncKeyboard();
  };

  // The hidden input carries what the on-screen keyboard types: letters, accents made by
  // composing, emoji. While no field of the app has the focus it is out of reach (inert: no
  // focus, not in the accessibility tree); while one has, it carries that field's name.
  let keyboardShown = false;
  function syncKeyboard() {
    if (!api.started) return;
    const want = api.module._larkspur_wants_keyboard() === 1;
    if (want === keyboardShown) return;
    keyboardShown = want;
    if (want) {
      keys.inert = false;
      keys.removeAttribute("aria-hidden");
      keys.setAttribute("aria-label", api.a11y.focusedFieldName() || "Text");
      keys.value = "";
      keys.focus({ preventScroll: true });
    } else {
      keys.blur();
      keys.inert = true;
      keys.setAttribute("aria-hidden", "true");
    }
  }
  function typeText(text) {
    if (!text || !api.started) return;
    const size = api.module.lengthBytesUTF8(text) + 1, ptr = api.module._malloc(size);
    api.module.stringToUTF8(text, ptr, size);
    api.module._larkspur_type(ptr);
    api.module._free(ptr);
    wake();
  }
  keys.addEventListener("input", (e) => {
    if (e.isComposing) return;
    typeText(keys.value);
    keys.value = "";
  });
  keys.addEventListener("compositionend", () => { typeText(keys.value); keys.value = ""; });
  // The keyboard goes to the app as the window's does: Tab and Shift-Tab, the arrows, Enter and
  // Space move and use the focus (a space typed into a field is text, not a press), Backspace
  // edits, Escape is the back key. The browser's own shortcuts (with Ctrl, Alt or Meta) stay its own.
  function keyFor(e, typing) {
    switch (e.key) {
      case "Tab": return e.shiftKey ? KEY.ShiftTab : KEY.Tab;
      case "Enter": return KEY.Enter;
      case "ArrowUp": return KEY.Up;
      case "ArrowDown": return KEY.Down;
      case "ArrowLeft": return KEY.Left;
      case "ArrowRight": return KEY.Right;
      case " ": return typing ? undefined : KEY.Space;
      case "Backspace": return typing ? KEY.Backspace : undefined;
      default: return undefined;
    }
  }
  function onKey(e) {
    if (!api.started || e.isComposing || e.ctrlKey || e.altKey || e.metaKey) return;
    // "Update ready", while it is shown, has its own place in the keyboard's order.
    const prompt = updates.key(e, () => api.focus() !== "");
    if (prompt !== "app") {
      if (prompt === "prompt") e.preventDefault();
      return;
    }
    if (e.key === "Escape") {
      if (!e.repeat) pressBack();
      e.preventDefault();
      return;
    }
    const key = keyFor(e, e.target === keys || keyboardShown);
    if (key === undefined) return;
    e.preventDefault();
    // Enter and Space are held until they are let go (a hold button counts meanwhile); their
    // repeats press nothing more.
    if (key === KEY.Enter || key === KEY.Space) {
      if (e.repeat || held.has(e.code)) return;
      held.set(e.code, key);
    }
    api.module._larkspur_key(key, 1);
    wake();
  }
  const held = new Map();  // e.code -> the key held down
  function letGo(code) {
    const key = held.get(code);
    if (key === undefined) return;
    held.delete(code);
    if (api.started) { api.module._larkspur_key(key, 0); wake(); }
  }
  window.addEventListener("keydown", onKey);
  window.addEventListener("keyup", (e) => letGo(e.code));
  // A key still down when the page loses the keyboard is let go: it hears no release.
  window.addEventListener("blur", () => { for (const code of Array.from(held.keys())) letGo(code); });
  keys.addEventListener("blur", () => { keyboardShown = false; });

  // The browser's back button (and Android's back gesture) is the app's back key: the page
  // keeps one history entry of its own over the app's, and puts it back after each press that the
  // app takes (closing a pop-up, going from a chart to the list). At the chart list the app
  // leaves the way a browser does: the page goes back in its history, past the app.
  let backUpPending = false, backFromHistory = false, leaveAsked = false, historyKept = false;
  function pressBack(fromHistory) {
    api.module._larkspur_key(KEY.Back, 1);
    backUpPending = true;
    backFromHistory = backFromHistory || !!fromHistory;
    wake();
  }
  api.leaves = 0;  // how often the app asked to be left (for the tests)
  function afterBack() {
    const fromHistory = backFromHistory, leave = leaveAsked;
    backFromHistory = leaveAsked = false;
    if (leave) {
      api.leaves++;
      // From the app's own entry (the back button took the page there) or from the one over it.
      history.back();
    } else if (fromHistory) history.pushState({ larkspur: true }, "");
  }
  window.addEventListener("popstate", () => {
    if (!api.started || api.quit) return;
    pressBack(true);
  });

  // A home chosen for an import goes to the app, which checks it whole before changing anything.
  api.importHome = function (bytes) {
    const M = api.module, ptr = M._malloc(bytes.length || 1);
    M.HEAPU8.set(bytes, ptr);
    M._larkspur_import(ptr, bytes.length);
    M._free(ptr);
    markDirty();
    flush();
    wake();
  };
  importPicker.addEventListener("change", async () => {
    const file = importPicker.files && importPicker.files[0];
    importPicker.value = "";
    if (file && api.started) api.importHome(new Uint8Array(await file.arrayBuffer()));
  });

  // --- The frame loop -----------------------------------------------------------------
  // A frame runs at an animation frame only when the next one can differ from the last: while
  // something moves, the app asks for the next animation frame after each; at rest it asks for
  // none and waits for input (wake), for a timer at its next scheduled moment or for the picture
  // to be lost. Only frames that changed what is shown are drawn.
  let live = false, framePending = false, restTimer = 0, lastFrameAt = 0, rested = false, dueAt = 0;
  api.engineFrames = 0;     // frames the app ran in the page's loop

  function wake() {
    if (!live || api.quit) return;
    if (restTimer) { clearTimeout(restTimer); restTimer = 0; }
    if (!framePending) { framePending = true; requestAnimationFrame(frame); }
  }
  api.wake = wake;

  function frame(now) {
    framePending = false;
    if (api.quit || !live) return;
    // An animation frame's time is that of its start, which can lie before the timer that
    // asked for it: the frame is at least as late as the moment it was woken for.
    if (now < dueAt) now = dueAt;
    dueAt = 0;
    const dt = lastFrameAt ? (now - lastFrameAt) / 1000 : 1 / 60;
    lastFrameAt = now;
    updateScreenSize();
    const quit = api.module._larkspur_frame(dt, rested ? 1 : 0);
    api.engineFrames++;
    if (backUpPending) { api.module._larkspur_key(KEY.Back, 0); backUpPending = false; afterBack(); }
    if (!api.firstFrameAt) {
      api.firstFrameAt = performance.now();
      // performance.now() counts from the navigation's start.
      api.timings.firstFrame = api.firstFrameAt;
    }
    api.a11y.update();
    if (updates.shown) updates.refresh();
    syncKeyboard();
    flush();
    if (quit) { closed(); return; }
    const rest = api.module._larkspur_rest();
    rested = rest !== 0;
    if (rest === 0) wake();
    else if (rest > 0) {
      // The timer counts from now; the frame clock stood still since the frame's start.
      const ms = Math.max(0, Math.ceil(rest * 1000 - (performance.now() - now)) + 1);
      restTimer = setTimeout(() => {
        restTimer = 0;
        dueAt = performance.now();
        wake();
      }, ms);
    }
  }

  // Starts the page's own loop where the app stands (at the start, or where a script of the
  // browser tests left it).
  function runLive() {
    live = true;
    lastFrameAt = 0;
    rested = false;
    wake();
  }
  api.runLive = function () {
    api.started = true;
    runLive();
  };

  function closed() {
    api.quit = true;
    api.started = false;
    live = false;
    flush();
    // The notice stands alone: the last frame (the close question) is not left under it.
    canvas.style.visibility = "hidden";
    showNotice("Larkspur has closed. Reload the page to open it again.");
    try { window.close(); } catch (e) { /* not a window the page opened */ }
  }

  // The app's screen is the page's own: one layout unit to one CSS pixel, as wide and as tall as
  // the phone (or the window) shows it, laid out for that size and turned with the phone. The
  // audit judges what a finger meets in these pixels.
  let screenW = 0, screenH = 0;
  function updateScreenSize() {
    const w = canvas.clientWidth || window.innerWidth, h = canvas.clientHeight || window.innerHeight;
    if (w !== screenW || h !== screenH) {
      screenW = w; screenH = h;
      api.module._larkspur_screen(screenW, screenH, 1);
    }
  }

  // Pinch-zoom is the browser's: one finger taps, drags and scrolls the app, two zoom the page;
  // once zoomed in, one finger moves the magnified page about until it is zoomed out again.
  function followZoom() {
    const zoomed = window.visualViewport && window.visualViewport.scale > 1.01;
    canvas.style.touchAction = zoomed ? "pan-x pan-y pinch-zoom" : "pinch-zoom";
  }
  if (window.visualViewport) window.visualViewport.addEventListener("resize", followZoom);

  // --- Start ------------------------------------------------------------------------
  function cstr(M, text) {
    const size = M.lengthBytesUTF8(text) + 1, ptr = M._malloc(size);
    M.stringToUTF8(text, ptr, size);
    return ptr;
  }

  // The person's preferences as the browser has them: less motion, more contrast or forced
  // colours, and the text size (the page's default font size against the usual 16 px).
  const motion = matchMedia("(prefers-reduced-motion: reduce)");
  const contrast = matchMedia("(prefers-contrast: more)");
  const forced = matchMedia("(forced-colors: active)");
  function tellPreferences() {
    if (!api.module) return;
    const scale = (parseFloat(getComputedStyle(document.documentElement).fontSize) || 16) / 16;
    api.module._larkspur_preferences(motion.matches ? 1 : 0, contrast.matches || forced.matches ? 1 : 0, scale);
    wake();
  }
  for (const q of [motion, contrast, forced]) q.addEventListener("change", tellPreferences);
  api.tellPreferences = tellPreferences;

  api.boot = function (device) {
    const M = api.module;
    const home = cstr(M, HOME), dev = cstr(M, device || "desktop");
    const error = M.UTF8ToString(M._larkspur_boot(home, dev));
    M._free(home); M._free(dev);
    if (error) throw new Error(error);
    tellPreferences();
    screenW = screenH = 0;
    updateScreenSize();
  };

  // Runs a script of user steps in a fresh app (the browser tests). Resolves with "ok" or the
  // failure, then what the script printed, once the home is in IndexedDB.
  api.runScript = async function (text, device, keepRunning) {
    if (!keepRunning || !api.booted) api.boot(device);
    api.booted = true;
    api.started = true;
    const M = api.module, ptr = cstr(M, text);
    const result = M.UTF8ToString(M._larkspur_run_script(ptr, keepRunning ? 1 : 0));
    M._free(ptr);
    api.started = !!keepRunning;
    markDirty();
    await api.whenFlushed();
    return result;
  };

  // Where a target (a path, name:X or text:"X" as scripts name them) is on the page, in CSS
  // pixels; null when it is not shown.
  api.locate = function (target) {
    const M = api.module, ptr = cstr(M, target);
    const at = M.UTF8ToString(M._larkspur_locate(ptr));
    M._free(ptr);
    if (!at) return null;
    const [x, y] = at.split(" ").map(Number), s = drawer.screen;
    return { x: s.x + x * s.k, y: s.y + (s.h - y) * s.k };
  };

  // The path of the control with the keyboard focus ("" for none).
  api.focus = function () { return api.module.UTF8ToString(api.module._larkspur_focus()); };

  api.start = function () {
    api.boot(params.get("device") || "desktop");
    api.module._larkspur_start();
    api.started = true;
    history.pushState({ larkspur: true }, "");
    historyKept = true;
    runLive();
  };

  // A resized canvas is cleared, a lost one comes back blank, fonts that arrive late change the
  // texts' measures: each is drawn again even when the app stands still.
  function pictureLost() {
    if (!live) return;
    // A changed text size comes with a resize (the browser's zoom) or unnoticed: asked again.
    tellPreferences();
    api.module._larkspur_picture_lost();
    wake();
  }
  window.addEventListener("resize", pictureLost);
  canvas.addEventListener("contextrestored", pictureLost);
  document.fonts.addEventListener("loadingdone", () => {
    drawer.fontsChanged();
    if (!live) return;
    api.module._larkspur_fonts_changed();
    wake();
  });

  window.addEventListener("pagehide", () => {
    if (api.started) { api.module._larkspur_suspend(); flush(); }
  });
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden" && api.started) {
      api.module._larkspur_suspend();
      flush();
    }
  });

  // libsodium's two scripts, fetched side by side and run in order.
  function loadScripts(names) {
    return Promise.all(names.map((src) => new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = src;
      script.async = false;
      script.onload = resolve;
      script.onerror = () => reject(new Error(src + " could not be loaded"));
      document.head.appendChild(script);
    })));
  }
  const sodiumReady = loadScripts(["libsodium-sumo.js", "libsodium-wrappers.js"]).then(() => sodium.ready);

  // The app's code, compiled while it streams in (a host that does not send it as
  // application/wasm gets it compiled whole once it is in).
  let wasmFailed;
  const wasmFailure = new Promise((resolve, reject) => { wasmFailed = reject; });
  function instantiateWasm(imports, receive) {
    const asked = window.larkspurWasm || fetch("larkspur.wasm", { credentials: "same-origin" });
    asked.then((response) => WebAssembly.instantiateStreaming(response, imports))
      .catch((e) => {
        console.warn("the app's code is compiled once it is all in: " + e);
        return fetch("larkspur.wasm", { credentials: "same-origin" })
          .then((response) => response.arrayBuffer())
          .then((bytes) => WebAssembly.instantiate(bytes, imports));
      })
      .then((result) => receive(result.instance, result.module), (e) => wasmFailed(e));
    return {};
  }

  async function main() {
    try {
      const M = await Promise.race([wasmFailure, createLarkspur({
        instantiateWasm,
        draw: drawer,
        audio,
        syncWorker,
        openTab: (address) => !!window.open(address, "_blank", "noopener"),
        screenshot: (file) => { api.screenshots[file] = canvas.toDataURL("image/png"); },
        vibrate: (pattern) => {
          // The last few, for the tests; a session can vibrate without end.
          api.vibrations.push(pattern);
          if (api.vibrations.length > 50) api.vibrations.shift();
          api.vibrationCount++;
          return navigator.vibrate ? navigator.vibrate(pattern.length === 1 ? pattern[0] : pattern) : false;
        },
        hasVibrator: () => typeof navigator.vibrate === "function",
        saveFile: (name, bytes) => {
          api.lastExport = { name, text: new TextDecoder().decode(bytes) };
          const url = URL.createObjectURL(new Blob([bytes], { type: "application/json" }));
          const a = document.createElement("a");
          a.href = url;
          a.download = name;
          document.body.appendChild(a);
          a.click();
          a.remove();
          setTimeout(() => URL.revokeObjectURL(url), 10000);
          return true;
        },
        pickFile: () => importPicker.click(),
        printPage: (svg, title) => printPage(svg, title, (p) => { api.lastPrint = p; }),
        shareFile: (name, type, bytes) => shareOrDownload(name, type, bytes, (f) => { api.lastShared = f; }),
        // Only a page that keeps its entry in the history leaves by it; one driven by the
        // browser tests' scripts has none, and the app asks as on the other devices.
        leave: () => { if (!historyKept) return false; leaveAsked = true; return true; },
        print: (t) => say(t, false),
        printErr: (t) => say(t, true),
      })]);
      await sodiumReady;
      M.sodium = sodium;
      api.module = M;
      syncWorker.module = M;
      // Another tab running the home: this one waits for "Use it here" before it reads it.
      if (!(await tabs.tryTake())) {
        api.elsewhere = true;
        tabs.showMessage();
        window.dispatchEvent(new Event("larkspur-elsewhere"));
        await new Promise((resolve) => { tabs.onTaken = resolve; });
        api.elsewhere = false;
      }
      // Handed back later, the home is read afresh: the page starts again.
      tabs.onTaken = () => location.reload();
      watchStoreAborts(M.FS.filesystems.IDBFS);
      M.FS.mkdir(HOME);
      M.FS.mount(M.FS.filesystems.IDBFS, {}, HOME);
      await new Promise((resolve, reject) => M.FS.syncfs(true, (err) => (err ? reject(err) : resolve())));
      watchWrites(M.FS);
      if (navigator.storage && navigator.storage.persist) navigator.storage.persist().then((granted) => { api.persisted = granted; });
      // The browser tests start from the same pictures every time: with every face in.
      if (TEST) await Promise.all(FONTS.map((f) => document.fonts.load(f))).catch(() => {});
      api.timings.boot = performance.now();
      if (!TEST) api.start();
      // The tests drive the app from here: they look at its screens, not at the page's splash.
      else hideSplash();
      api.ready = true;
      window.dispatchEvent(new Event("larkspur-ready"));
    } catch (e) {
      console.error(e);
      api.error = String(e && e.stack || e);
      showNotice("Larkspur could not start: " + (e && e.message || e));
    }
  }

  // New versions of the site: offered as "Update ready" once one is installed (web/page/update.js).
  // Before the page starts again the app saves as when it goes to the background, and what it
  // holds is written to IndexedDB (a tab that does not hold the home has nothing to write).
  async function settleForUpdate() {
    if (api.started && !api.quit) api.module._larkspur_suspend();
    if (!api.module || !tabs.mayWrite()) return;
    markDirty();
    await Promise.race([api.whenFlushed(), new Promise((r) => setTimeout(r, 5000))]);
  }
  const updates = new SiteUpdates(() => {
    if (!api.module || !api.module._larkspur_update_prompt) return null;
    return JSON.parse(api.module.UTF8ToString(api.module._larkspur_update_prompt()));
  }, settleForUpdate, (text) => api.a11y.say(text));
  api.updates = updates;
  updates.watch();
  const register = () => { if (!params.has("nosw")) updates.register("sw.js"); };
  window.addEventListener("larkspur-elsewhere", register);
  main().finally(register);
})();
