// The page's side of the family sharing: the app (web/WebSync.cpp) starts each sync in a Web
// Worker (sync-worker.js), made when the first sync starts; what the worker asks and reports
// is handed to the app, which answers on its frame loop.
"use strict";

class SyncWorkerHost {
  // wake: runs the app's next frame; say: prints a line of the worker's to the page's log.
  constructor(wake, say) {
    this.wake = wake;
    this.say = say;
    this.module = null;
    this.worker = null;
  }

  // From the app: a message for the worker (JSON text).
  post(text) {
    if (!this.worker) {
      this.worker = new Worker("sync-worker.js");
      this.worker.onmessage = (e) => this.fromWorker(e.data);
      this.worker.onerror = (e) => {
        this.say("the sync's worker failed: " + (e.message || e), true);
        this.toApp(JSON.stringify({ type: "finished", report: "", cancelled: false }));
      };
    }
    this.worker.postMessage(text);
  }

  fromWorker(message) {
    if (message.type === "log") { this.say(message.text, message.warning); return; }
    this.toApp(message.text);
  }

  toApp(text) {
    const M = this.module;
    if (!M) return;
    const size = M.lengthBytesUTF8(text) + 1;
    const ptr = M._malloc(size);
    M.stringToUTF8(text, ptr, size);
    M._larkspur_sync_message(ptr);
    M._free(ptr);
    this.wake();
  }
}
