// Writing the home to IndexedDB when the browser has no room left. A write over the browser's
// quota ends its transaction with an `abort` event, not an `error` one: Emscripten's IDBFS
// waits only for `complete` and `error`, so its callback never came and the page stayed
// "saving" for good. Each write's transaction is watched for `abort` too, which fails the write
// with the transaction's error; what was not written stays in memory (IDBFS writes again every
// file whose time differs from the stored copy's, so the next write carries all of it).
"use strict";

function watchStoreAborts(IDBFS) {
  const reconcile = IDBFS.reconcile;
  IDBFS.reconcile = function (src, dst, callback) {
    let answered = false;
    const answer = (err) => {
      if (answered) return;
      answered = true;
      callback(err);
    };
    const db = src.type === "remote" ? src.db : dst.db;
    // The write's transaction is made at once inside reconcile: catch it as it is made.
    if (db && typeof db.transaction === "function") {
      db.transaction = function () {
        const transaction = IDBDatabase.prototype.transaction.apply(this, arguments);
        transaction.addEventListener("abort", () => {
          const error = transaction.error || new DOMException("the write was aborted", "AbortError");
          answer(error);
        });
        return transaction;
      };
    }
    try {
      return reconcile.call(this, src, dst, answer);
    } finally {
      if (db) delete db.transaction;
    }
  };
}

// Whether a failed write is the browser's storage being full.
function isStoreFull(error) {
  const name = error && (error.name || (error.target && error.target.error && error.target.error.name));
  return name === "QuotaExceededError" || /quota/i.test(String(error && error.message));
}
