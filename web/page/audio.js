// Plays the app's clips through Web Audio. Browsers start audio only after the person has
// touched the page, so the context is made (or resumed) on the first tap and sounds before that
// are dropped. A play replaces what its source was playing, a one-shot plays alongside, a stop
// ends everything of its source.
"use strict";

class WebAudioPlayer {
  constructor() {
    this.ctx = null;
    this.clips = new Map();
    this.buffers = new Map();
    this.sources = new Map();  // source id -> playing nodes
    this.main = new Map();     // source id -> the node of its play
    this.played = 0;
  }

  unlock() {
    if (!this.ctx) {
      const AC = window.AudioContext || window.webkitAudioContext;
      if (!AC) return;
      this.ctx = new AC();
    }
    if (this.ctx.state === "suspended") this.ctx.resume();
  }

  get running() { return !!this.ctx && this.ctx.state === "running"; }

  clip(id, samples, frequency) { this.clips.set(id, { samples, frequency }); }

  bufferOf(id) {
    let b = this.buffers.get(id);
    if (!b) {
      const c = this.clips.get(id);
      if (!c || c.samples.length === 0) return null;
      b = this.ctx.createBuffer(1, c.samples.length, c.frequency);
      b.copyToChannel(c.samples, 0);
      this.buffers.set(id, b);
    }
    return b;
  }

  stopSource(source) {
    for (const node of this.sources.get(source) || []) {
      try { node.stop(); } catch (e) { /* already ended */ }
    }
    this.sources.delete(source);
    this.main.delete(source);
  }

  // kind: 0 play, 1 one-shot, 2 stop (AudioEvent::Kind).
  event(kind, clip, source, gain, loop) {
    if (kind === 2) { if (this.ctx) this.stopSource(source); return; }
    if (!this.running) return;
    const buffer = this.bufferOf(clip);
    if (!buffer) return;
    if (kind === 0) {
      const previous = this.main.get(source);
      if (previous) { try { previous.stop(); } catch (e) { /* ended */ } }
    }
    const node = this.ctx.createBufferSource();
    node.buffer = buffer;
    node.loop = !!loop;
    const g = this.ctx.createGain();
    g.gain.value = Math.max(0, gain);
    node.connect(g).connect(this.ctx.destination);
    const list = this.sources.get(source) || [];
    list.push(node);
    this.sources.set(source, list);
    if (kind === 0) this.main.set(source, node);
    node.onended = () => {
      const l = this.sources.get(source);
      if (l) { const i = l.indexOf(node); if (i >= 0) l.splice(i, 1); }
    };
    node.start();
    this.played++;
  }
}

window.WebAudioPlayer = WebAudioPlayer;
