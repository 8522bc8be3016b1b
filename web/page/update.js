// New versions of the site (web/page/sw.js keeps one version's files at a time). A new version
// installs in the background and waits while this page runs the old one; the page then offers
// "Update ready" over the app, in the app's texts and colours: "Update now" saves the home, has
// the new version take over and starts again in it; "Later" leaves it for the next start. The
// page looks for a new version when it starts and whenever it is shown again.
"use strict";

class SiteUpdates {
  // texts() gives the prompt's texts and colours (null before the app is there); settle() makes
  // sure the home is saved before the page starts again.
  // say(text) tells a screen reader (the page's live region).
  constructor(texts, settle, say) {
    this.texts = texts;
    this.settle = settle;
    this.say = say;
    this.box = null;
    this.declined = null;     // the waiting version "Later" was said to
    this.restarting = false;
    this.offered = 0;         // how often the prompt came up (for the tests)
  }

  // From the page's start: taken over by a new version (from this page's prompt or another
  // tab's), this page's files are the old version's, so it starts again in the new one.
  watch() {
    if (!("serviceWorker" in navigator)) return;
    let controlled = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener("controllerchange", () => {
      if (controlled) this.restart();
      controlled = true;
    });
  }

  // Once the page has what it needs (registered earlier, the worker would fetch the same files
  // beside the page on a first visit).
  register(url) {
    if (!("serviceWorker" in navigator) || this.registering) return;
    this.registering = true;
    navigator.serviceWorker.register(url).then((registration) => {
      this.registration = registration;
      const check = () => this.check();
      registration.addEventListener("updatefound", () => {
        const worker = registration.installing;
        if (worker) worker.addEventListener("statechange", check);
      });
      document.addEventListener("visibilitychange", () => {
        if (document.visibilityState === "visible") registration.update().catch(() => {});
      });
      check();
    }).catch((e) => console.warn("no offline copy: " + e));
  }

  // A version waiting behind the one this page runs is offered, once the app can say so.
  check() {
    const r = this.registration;
    if (!r || !r.waiting || !navigator.serviceWorker.controller || this.restarting) return;
    if (r.waiting === this.declined) return;
    if (!this.texts()) {
      window.addEventListener("larkspur-ready", () => this.check(), { once: true });
      return;
    }
    this.show();
  }

  show() {
    if (!this.box) this.box = this.build();
    this.refresh();
    if (!this.box.isConnected) {
      document.body.appendChild(this.box);
      this.offered++;
      this.say(this.box.querySelector("#update-title").textContent);
    }
  }

  // The keyboard: while it is shown the prompt comes first in the order when the app has nothing
  // focused; Tab and Shift-Tab past its ends go on to the app; Escape is "Later"; Enter and Space
  // press its buttons as the browser does (appHasFocus() says whether a control of the app has
  // the focus). "prompt" when it took the key, "browser" when the browser's own handling should
  // have it, "app" otherwise.
  key(e, appHasFocus) {
    if (!this.shown) return "app";
    const buttons = [...this.box.querySelectorAll("button")];
    const at = buttons.indexOf(document.activeElement);
    if (at < 0) {
      if (e.key !== "Tab" || e.shiftKey || appHasFocus()) return "app";
      buttons[0].focus();
      return "prompt";
    }
    if (e.key === "Escape") {
      this.box.querySelector("#update-later").click();
      return "prompt";
    }
    if (e.key !== "Tab") return "browser";
    const next = at + (e.shiftKey ? -1 : 1);
    if (next >= 0 && next < buttons.length) {
      buttons[next].focus();
      return "prompt";
    }
    document.activeElement.blur();
    return "app";
  }

  get shown() { return !!(this.box && this.box.isConnected); }

  // In the language and palette in use now (both can change in Settings while it is shown).
  refresh() {
    const t = this.texts();
    if (!t || !this.box) return;
    const b = this.box;
    if (b.dataset.look === JSON.stringify(t)) return;
    b.dataset.look = JSON.stringify(t);
    b.lang = t.language;
    b.style.background = t.surface;
    b.style.color = t.ink;
    b.style.borderColor = t.edge;
    b.querySelector("#update-title").textContent = t.title;
    b.querySelector("#update-text").textContent = t.text;
    const now = b.querySelector("#update-now"), later = b.querySelector("#update-later");
    now.textContent = t.now;
    now.style.background = t.primary;
    now.style.color = t.onPrimary;
    later.textContent = t.later;
    later.style.color = t.secondary;
    later.style.borderColor = t.secondary;
  }

  build() {
    const box = document.createElement("section");
    box.id = "update";
    box.setAttribute("aria-labelledby", "update-title");
    box.setAttribute("aria-describedby", "update-text");
    const title = document.createElement("h2");
    title.id = "update-title";
    const text = document.createElement("p");
    text.id = "update-text";
    const row = document.createElement("div");
    row.className = "update-buttons";
    const later = document.createElement("button");
    later.id = "update-later";
    later.type = "button";
    const now = document.createElement("button");
    now.id = "update-now";
    now.type = "button";
    later.addEventListener("click", () => {
      this.declined = this.registration && this.registration.waiting;
      box.remove();
    });
    now.addEventListener("click", () => this.takeOver());
    row.append(later, now);
    box.append(title, text, row);
    return box;
  }

  // The home saved, the waiting version is asked to take over; the page starts again once it
  // has (controllerchange), or after a while if it never does.
  async takeOver() {
    const waiting = this.registration && this.registration.waiting;
    for (const b of this.box.querySelectorAll("button")) b.disabled = true;
    await this.settle();
    if (!waiting) { this.restart(); return; }
    waiting.postMessage({ larkspur: "take-over" });
    setTimeout(() => this.restart(), 10000);
  }

  async restart() {
    if (this.restarting) return;
    this.restarting = true;
    await this.settle();
    location.reload();
  }
}
