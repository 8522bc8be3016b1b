// The app's screen as a screen reader sees it: a layer of elements beside the canvas, one for
// each control, text, dialog and meaningful picture of the app's accessibility tree, with their
// roles, names and states as ARIA, each placed over what it stands for on the canvas (so touch
// exploration finds it where the finger is). The app says after each frame what changed; only
// that is touched. Activating an element is the control's tap, given through the same pointer
// path as a finger's; a hold button asks for a second activation; a slider steps. Messages the app says ("Star
// given") go to a live region. The layer takes no pointer input of its own and shows nothing.
"use strict";

class AccessibilityLayer {
  constructor(api, root, announcer) {
    this.api = api;
    this.root = root;
    this.announcer = announcer;
    this.nodes = new Map();  // id -> { el, d }
    this.updates = 0;        // changes applied, for the tests
  }

  // Takes the app's changes since the last call and applies them.
  update() {
    const M = this.api.module;
    if (!M || !M._larkspur_a11y_changes) return false;
    const s = this.api.drawer.screen, at = s.x + " " + s.y + " " + s.k + " " + s.h;
    if (at !== this.screenAt) { this.screenAt = at; this.replace(); }
    const text = M.UTF8ToString(M._larkspur_a11y_changes());
    if (!text) return false;
    const c = JSON.parse(text);
    if (c.lang && document.documentElement.lang !== c.lang) document.documentElement.lang = c.lang;
    let reparent = false;
    for (const id of c.removed) {
      const n = this.nodes.get(id);
      if (!n) continue;
      // What it held and stays is put back where it belongs below.
      for (const child of Array.from(n.el.querySelectorAll("[data-node]"))) { this.root.appendChild(child); reparent = true; }
      n.el.remove();
      this.nodes.delete(id);
    }
    for (const d of c.changed) reparent = this.apply(d) || reparent;
    if (c.order) this.order = c.order;
    if (c.order || reparent) this.arrange(this.order || []);
    for (const s of c.say || []) this.say(s);
    this.updates++;
    return true;
  }

  // Creates or updates one element; true when it is new or has another parent.
  apply(d) {
    let n = this.nodes.get(d.id);
    const fresh = !n;
    if (fresh) {
      const el = document.createElement("div");
      el.dataset.node = String(d.id);
      el.addEventListener("click", (e) => { e.preventDefault(); this.activate(d.id); });
      el.addEventListener("keydown", (e) => this.key(d.id, e));
      n = { el, d: null };
      this.nodes.set(d.id, n);
    }
    const before = n.d;
    n.d = d;
    const el = n.el;
    if (!before || before.role !== d.role) this.setRole(el, d);
    const label = d.role === "button" && d.expanded !== undefined && d.value ? d.name + ", " + d.value : d.name;
    if (d.role === "text" || d.role === "heading") {
      if (el.textContent !== d.name) el.textContent = d.name;
    } else if (d.role === "textbox") {
      el.setAttribute("aria-label", label);
      const shown = d.masked ? "" : (d.value || "");
      if (el.textContent !== shown) el.textContent = shown;
    } else if (d.role === "group" && !d.name) {
      el.removeAttribute("aria-label");
    } else {
      el.setAttribute("aria-label", label);
    }
    this.toggleAttr(el, "aria-checked", d.checked === undefined ? null : String(d.checked));
    this.toggleAttr(el, "aria-expanded", d.expanded === undefined ? null : String(d.expanded));
    this.toggleAttr(el, "aria-disabled", d.disabled ? "true" : null);
    this.toggleAttr(el, "aria-live", d.live || null);
    if (d.role === "slider") {
      el.setAttribute("aria-valuenow", String(d.now));
      el.setAttribute("aria-valuemin", String(d.min));
      el.setAttribute("aria-valuemax", String(d.max));
      el.setAttribute("aria-valuetext", d.value || String(d.now));
    }
    this.place(el, d);
    return fresh || !before || before.parent !== d.parent;
  }

  setRole(el, d) {
    for (const a of Array.from(el.attributes)) if (a.name !== "data-node") el.removeAttribute(a.name);
    el.textContent = "";
    const roles = { button: "button", checkbox: "checkbox", switch: "switch", radio: "radio", slider: "slider",
                    textbox: "textbox", combobox: "button", group: "group", list: "list", dialog: "dialog",
                    img: "img", heading: "heading" };
    const role = d.role === "combobox" ? "button" : roles[d.role];
    if (d.role === "group" && !d.name) { /* a plain scrolling area: no role of its own */ }
    else if (role) el.setAttribute("role", role);
    if (d.role === "combobox") el.setAttribute("aria-haspopup", "listbox");
    if (d.role === "heading") el.setAttribute("aria-level", "2");
    if (d.role === "dialog" && d.modal) el.setAttribute("aria-modal", "true");
    if (d.role === "slider") el.setAttribute("aria-orientation", "horizontal");
    if (d.actions) el.setAttribute("tabindex", "-1");
  }

  toggleAttr(el, name, value) {
    if (value === null) { if (el.hasAttribute(name)) el.removeAttribute(name); }
    else if (el.getAttribute(name) !== value) el.setAttribute(name, value);
  }

  // Over what it stands for, in CSS pixels (the app's screen has y up).
  place(el, d) {
    const s = this.api.drawer.screen;
    if (!s || !s.k) return;
    const style = el.style;
    style.left = (s.x + d.x * s.k) + "px";
    style.top = (s.y + (s.h - d.y - d.h) * s.k) + "px";
    style.width = (d.w * s.k) + "px";
    style.height = (d.h * s.k) + "px";
  }

  // The screen moved or was scaled: every element again.
  replace() {
    for (const n of this.nodes.values()) this.place(n.el, n.d);
  }

  // Every element inside its parent (a dialog, a scrolling area), in reading order.
  arrange(order) {
    for (const id of order) {
      const n = this.nodes.get(id);
      if (!n) continue;
      const parent = n.d.parent && this.nodes.get(n.d.parent);
      (parent ? parent.el : this.root).appendChild(n.el);
    }
  }

  say(text) {
    // The same message twice is said twice: the region is emptied first.
    this.announcer.textContent = "";
    setTimeout(() => { this.announcer.textContent = text; }, 50);
  }

  activate(id) {
    const n = this.nodes.get(id);
    if (!n || n.d.disabled || !this.api.started) return;
    const d = n.d, x = d.x + d.w / 2, y = d.y + d.h / 2;
    if (d.role === "slider") return;  // stepped with the arrow keys (a screen reader's swipes)
    // A hold button is not pressed by a tap: it asks to be activated a second time to act.
    if (d.hold && this.api.module._larkspur_a11y_activate(id)) { this.api.wake(); return; }
    this.api.pointer(0, x, y);
    this.api.pointer(2, x, y);
  }

  key(id, e) {
    const n = this.nodes.get(id);
    if (!n || n.d.role !== "slider" || !this.api.started) return;
    const step = { ArrowUp: 1, ArrowRight: 1, ArrowDown: -1, ArrowLeft: -1 }[e.key];
    if (!step) return;
    e.preventDefault();
    e.stopPropagation();
    this.api.module._larkspur_a11y_step(id, step);
    this.api.wake();
  }

  // The focused input field's name, for the hidden input that takes the typing.
  focusedFieldName() {
    for (const n of this.nodes.values()) if (n.d.focused && n.d.role === "textbox") return n.d.name;
    return "";
  }
}
