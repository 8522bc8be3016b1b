// One tab at a time runs the family's home. Each tab keeps its own copy of the home in memory
// and writes it whole to IndexedDB, so two tabs running at once would write over each other's
// stars. The tab that runs the home holds a Web Lock named after it; a tab opened beside it
// shows "Larkspur is open in another tab" with "Use it here", which asks the running tab to hand
// the home over: that tab writes what it holds, lets the lock go and shows the same message,
// and the asking tab reads the home afresh and runs it. A tab that does not hold the lock never
// writes the home.
"use strict";

class HomeTabs {
  // home: the home's path (the lock's name); onHandOver: called when another tab asks for the
  // home, resolves once what this tab holds is written.
  constructor(home, onHandOver) {
    this.name = "larkspur-home:" + home;
    this.onHandOver = onHandOver;
    this.supported = !!(navigator.locks && navigator.locks.request);
    this.held = !this.supported;  // without Web Locks the page runs as it always did
    this.release = null;
    this.channel = typeof BroadcastChannel === "function" ? new BroadcastChannel("larkspur-tabs") : null;
    this.box = null;
    if (this.channel) this.channel.onmessage = (e) => this.onMessage(e.data);
  }

  // Whether this tab may write the home.
  mayWrite() { return this.held; }

  // Takes the lock if no other tab holds it; resolves with whether it did.
  tryTake() {
    if (!this.supported) return Promise.resolve(true);
    return this.request({ ifAvailable: true });
  }

  // Asks for the lock; resolves with true once it is granted (false when it is taken and the
  // request was only if available). It is kept until handed over; taken away from this tab by
  // another, this tab stops writing at once.
  request(options) {
    return new Promise((resolve, reject) => {
      let granted = false;
      navigator.locks.request(this.name, options, (lock) => {
        if (!lock) { resolve(false); return undefined; }
        granted = true;
        this.held = true;
        this.hideMessage();
        resolve(true);
        return new Promise((done) => { this.release = done; });
      }).catch((e) => { if (granted) this.lost(); else reject(e); });
    });
  }

  lost() {
    if (!this.held) return;
    this.held = false;
    this.release = null;
    Promise.resolve(this.onHandOver()).finally(() => this.showMessage());
  }

  // "Use it here": asks the tab that holds the home to hand it over and waits for the lock. A
  // tab that does not answer in a few seconds (its page frozen) has the lock taken from it.
  // Resolves once this tab holds it.
  async take() {
    if (this.held) return;
    const wait = new AbortController();
    const granted = this.request({ signal: wait.signal });
    if (this.channel) this.channel.postMessage({ larkspur: "hand-over", lock: this.name });
    const late = new Promise((resolve) => setTimeout(() => resolve("late"), HomeTabs.HAND_OVER_MS));
    if (await Promise.race([granted, late]) === true) return;
    wait.abort();
    granted.catch(() => {});
    await this.request({ steal: true });
  }

  async onMessage(message) {
    if (!message || message.larkspur !== "hand-over" || message.lock !== this.name || !this.held || this.handing) return;
    // Written first, then let go: the asking tab reads the home only once it is in IndexedDB.
    this.handing = true;
    try {
      await this.onHandOver();
    } finally {
      this.held = false;
      this.handing = false;
      const release = this.release;
      this.release = null;
      if (release) release();
      this.showMessage();
    }
  }

  // The message over the page, with the button that brings the home here.
  showMessage() {
    if (!this.box) {
      const box = document.createElement("div");
      box.id = "elsewhere";
      box.setAttribute("role", "dialog");
      box.setAttribute("aria-modal", "true");
      box.setAttribute("aria-labelledby", "elsewhere-text");
      box.style.cssText = "position:fixed;inset:0;display:flex;flex-direction:column;align-items:center;" +
        "justify-content:center;gap:28px;background:#fff6e9;color:#4a3b2f;font:24px Andika,sans-serif;" +
        "text-align:center;padding:24px;z-index:10";
      const text = document.createElement("p");
      text.id = "elsewhere-text";
      text.style.margin = "0";
      text.textContent = "Larkspur is open in another tab";
      const button = document.createElement("button");
      button.id = "use-it-here";
      button.type = "button";
      button.textContent = "Use it here";
      button.style.cssText = "font:bold 22px Andika,sans-serif;color:#fff;background:#ff7a59;border:0;" +
        "border-radius:18px;padding:16px 34px;min-height:56px;cursor:pointer";
      button.addEventListener("click", () => {
        button.disabled = true;
        this.take().then(() => this.onTaken && this.onTaken(), (e) => {
          console.error("cannot take the home over", e);
          button.disabled = false;
        });
      });
      box.append(text, button);
      this.box = box;
    }
    this.box.querySelector("button").disabled = false;
    if (!this.box.isConnected) document.body.appendChild(this.box);
  }

  hideMessage() {
    if (this.box && this.box.isConnected) this.box.remove();
  }
}

// How long a tab that holds the home has to hand it over before it is taken.
HomeTabs.HAND_OVER_MS = 5000;
