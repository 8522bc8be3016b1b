// Draws the app's UI frame on the page's canvas. The app calls these in its own screen space
// (logical units, origin bottom-left, y up); the canvas gets that space fitted and centred at
// the device's pixel ratio, with letterbox bars where the screen's shape is not the app's.
"use strict";

const EMOJI_FONTS = '"Noto Color Emoji", "Apple Color Emoji", "Segoe UI Emoji", "Segoe UI Symbol"';
// Faces in the order of CanvasText::Face: body (Andika) plain, bold, italic, bold italic;
// heading (Quicksand) medium and bold; emoji.
const FACES = [
  ["", "", "Andika"], ["", "bold ", "Andika"], ["italic ", "", "Andika"], ["italic ", "bold ", "Andika"],
  ["", "500 ", "Quicksand"], ["", "bold ", "Quicksand"], ["", "", null],
];
const LETTERBOX = "#efe0cb";
// The sparkle's size, and the side of the canvas that keeps it in each colour drawn.
const DISC = 64, DISC_ATLAS = 1024;

function css(r, g, b, a) {
  return `rgba(${Math.round(r * 255)},${Math.round(g * 255)},${Math.round(b * 255)},${a})`;
}

class CanvasDrawer {
  constructor(canvas) {
    this.canvas = canvas;
    this.ctx = canvas.getContext("2d", { alpha: false });
    this.measureCtx = document.createElement("canvas").getContext("2d");
    this.metrics = new Map();
    this.emojiCache = new Map();
    this.tinted = new Map();
    this.discCells = new Map();
    this.base = [1, 0, 0, -1, 0, 0];
    this.scale = 1;      // canvas pixels per logical unit
    this.clipped = false;
    this.lastFont = "";
    this.screen = { w: 540, h: 960, x: 0, y: 0, k: 1 };
    this.frames = 0;
    this.onFirstFrame = null;
    // When set (by the browser tests), each face's characters drawn: face to a Set.
    this.drawn = null;
  }

  fontOf(face, size) {
    const [style, weight, family] = FACES[face] || FACES[0];
    const families = family ? `"${family}", ${EMOJI_FONTS}, sans-serif` : `${EMOJI_FONTS}, sans-serif`;
    return `${style}${weight}${size}px ${families}`;
  }

  // Where the logical screen sits on the canvas (CSS pixels), for input.
  layout(w, h) {
    const dpr = window.devicePixelRatio || 1;
    const cssW = this.canvas.clientWidth || window.innerWidth, cssH = this.canvas.clientHeight || window.innerHeight;
    const pw = Math.max(1, Math.round(cssW * dpr)), ph = Math.max(1, Math.round(cssH * dpr));
    if (this.canvas.width !== pw || this.canvas.height !== ph) {
      this.canvas.width = pw;
      this.canvas.height = ph;
      this.lastFont = "";
    }
    const kCss = Math.min(cssW / w, cssH / h);
    // The screen's corner on a whole device pixel: the clip at its edge then covers whole pixels,
    // and what waits out of view beside it does not bleed into a pixel shared with the bar.
    const x = Math.round((cssW - w * kCss) / 2 * dpr) / dpr, y = Math.round((cssH - h * kCss) / 2 * dpr) / dpr;
    this.screen = { w, h, x, y, k: kCss };
    this.scale = kCss * dpr;
    this.base = [this.scale, 0, 0, -this.scale, x * dpr, (y + h * kCss) * dpr];
  }

  beginFrame(w, h, r, g, b) {
    this.layout(w, h);
    const ctx = this.ctx;
    this.clipped = false;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.fillStyle = LETTERBOX;
    ctx.fillRect(0, 0, this.canvas.width, this.canvas.height);
    this.setTransform(1, 0, 0, 1, 0, 0);
    ctx.fillStyle = css(r, g, b, 1);
    ctx.fillRect(0, 0, w, h);
    // Nothing is drawn beside the app's screen: what waits out of view (the navigation bar
    // slid off to the left) would show on the bars, or as a sliver of a pixel at the screen's
    // edge. The clips of the frame's elements are taken inside this one.
    ctx.save();
    ctx.beginPath();
    ctx.rect(0, 0, w, h);
    ctx.clip();
  }

  endFrame() {
    this.noClip();
    this.ctx.restore();
    this.lastFont = "";
    this.ctx.globalAlpha = 1;
    if (this.frames++ === 0 && this.onFirstFrame) this.onFirstFrame();
  }

  // A face that arrived since the texts were measured: their lines are measured again.
  fontsChanged() {
    this.metrics.clear();
    this.lastFont = "";
  }

  setTransform(a, b, c, d, e, f) {
    const k = this.scale, B = this.base;
    this.m = [k * a, -k * b, k * c, -k * d, k * e + B[4], -k * f + B[5]];
    this.ctx.setTransform(this.m[0], this.m[1], this.m[2], this.m[3], this.m[4], this.m[5]);
  }

  clip(x, y, w, h) {
    const ctx = this.ctx;
    if (this.clipped) ctx.restore();
    ctx.save();
    const B = this.base;
    ctx.setTransform(B[0], B[1], B[2], B[3], B[4], B[5]);
    ctx.beginPath();
    ctx.rect(x, y, w, h);
    ctx.clip();
    this.clipped = true;
    this.lastFont = "";
  }

  noClip() {
    if (!this.clipped) return;
    this.ctx.restore();
    this.clipped = false;
    this.lastFont = "";
  }

  shape(x, y, w, h, radius, corners, invert, r, g, b, a) {
    const ctx = this.ctx;
    if (w < 0) { x += w; w = -w; }
    if (h < 0) { y += h; h = -h; }
    ctx.globalAlpha = 1;
    ctx.fillStyle = css(r, g, b, a);
    if (radius <= 0 || corners === 0) {
      if (!invert) ctx.fillRect(x, y, w, h);
      return;
    }
    const tl = corners & 1, tr = corners & 2, bl = corners & 4, br = corners & 8;
    ctx.beginPath();
    if (invert) {
      // Only the fillets: each flagged corner's square outside its quarter circle.
      const rr = radius;
      if (tl) { ctx.moveTo(x, y + h); ctx.lineTo(x + rr, y + h); ctx.arc(x + rr, y + h - rr, rr, Math.PI / 2, Math.PI); ctx.closePath(); }
      if (tr) { ctx.moveTo(x + w, y + h); ctx.lineTo(x + w, y + h - rr); ctx.arc(x + w - rr, y + h - rr, rr, 0, Math.PI / 2); ctx.closePath(); }
      if (bl) { ctx.moveTo(x, y); ctx.lineTo(x, y + rr); ctx.arc(x + rr, y + rr, rr, Math.PI, Math.PI * 1.5); ctx.closePath(); }
      if (br) { ctx.moveTo(x + w, y); ctx.lineTo(x + w - rr, y); ctx.arc(x + w - rr, y + rr, rr, Math.PI * 1.5, Math.PI * 2); ctx.closePath(); }
    } else {
      // Radii in the canvas's order, from the corner at (x, y): here bottom-left, as y is up.
      ctx.roundRect(x, y, w, h, [bl ? radius : 0, br ? radius : 0, tr ? radius : 0, tl ? radius : 0]);
    }
    ctx.fill();
  }

  metricsOf(face, size) {
    const key = face * 10000 + size;
    let m = this.metrics.get(key);
    if (!m) {
      const mc = this.measureCtx;
      mc.font = this.fontOf(face, size);
      const t = mc.measureText("Mg");
      const ascent = t.fontBoundingBoxAscent ?? size * 0.9;
      const descent = t.fontBoundingBoxDescent ?? size * 0.3;
      m = { ascent, descent, height: ascent + descent };
      this.metrics.set(key, m);
    }
    return m;
  }

  lineHeight(face, size) { return this.metricsOf(face, size).height; }

  measureWidth(face, size, text) {
    const mc = this.measureCtx;
    const font = this.fontOf(face, size);
    if (mc.font !== font) mc.font = font;
    return mc.measureText(text).width;
  }

  text(face, size, text, x, top, lineHeight, r, g, b, a) {
    const ctx = this.ctx;
    if (this.drawn) {
      if (!this.drawn.has(face)) this.drawn.set(face, new Set());
      const seen = this.drawn.get(face);
      for (const ch of text) seen.add(ch);
    }
    const font = this.fontOf(face, size);
    if (this.lastFont !== font) {
      ctx.font = font;
      ctx.textBaseline = "alphabetic";
      ctx.textAlign = "left";
      this.lastFont = font;
    }
    const m = this.metricsOf(face, size);
    // Lines sit centred on their line box, as the window draws them.
    const baseline = top - (lineHeight - m.height) / 2 - m.ascent;
    ctx.globalAlpha = 1;
    ctx.fillStyle = css(r, g, b, a);
    ctx.transform(1, 0, 0, -1, 0, 0);
    ctx.fillText(text, x, -baseline);
    ctx.transform(1, 0, 0, -1, 0, 0);
  }

  // An emoji drawn once at a pixel size into its own canvas (and, tinted, made grey then
  // coloured), kept for later frames.
  emojiCanvas(text, px, tint, r, g, b) {
    const key = `${tint ? "t" : "c"}|${px}|${text}`;
    let c = this.emojiCache.get(key);
    if (!c) {
      c = document.createElement("canvas");
      c.width = c.height = px;
      const x = c.getContext("2d", { willReadFrequently: !!tint });
      x.font = `${Math.round(px * 0.84)}px ${EMOJI_FONTS}, sans-serif`;
      x.textAlign = "center";
      x.textBaseline = "middle";
      x.fillText(text, px / 2, px * 0.54);
      if (tint) {
        // Shading kept, hue dropped, the brightest part white: the colour drawn with is the
        // colour seen.
        const img = x.getImageData(0, 0, px, px), d = img.data;
        let brightest = 0;
        for (let i = 0; i < d.length; i += 4) {
          const l = (0.30 * d[i] + 0.59 * d[i + 1] + 0.11 * d[i + 2]) / 255;
          if (d[i + 3] > 127 && l > brightest) brightest = l;
        }
        const norm = brightest > 0 ? 1 / brightest : 1;
        for (let i = 0; i < d.length; i += 4) {
          const l = Math.min(1, (0.30 * d[i] + 0.59 * d[i + 1] + 0.11 * d[i + 2]) / 255 * norm);
          d[i] = d[i + 1] = d[i + 2] = Math.round((0.35 + 0.65 * l) * 255);
        }
        x.putImageData(img, 0, 0);
      }
      if (this.emojiCache.size > 600) this.emojiCache.clear();
      this.emojiCache.set(key, c);
    }
    if (!tint) return c;
    return this.tint(c, `${key}|${r.toFixed(2)},${g.toFixed(2)},${b.toFixed(2)}`, r, g, b);
  }

  // A copy of a white or grey picture multiplied by a colour.
  tint(src, key, r, g, b) {
    let t = this.tinted.get(key);
    if (!t) {
      t = document.createElement("canvas");
      t.width = src.width;
      t.height = src.height;
      const x = t.getContext("2d");
      x.drawImage(src, 0, 0);
      x.globalCompositeOperation = "multiply";
      x.fillStyle = css(r, g, b, 1);
      x.fillRect(0, 0, t.width, t.height);
      x.globalCompositeOperation = "destination-in";
      x.drawImage(src, 0, 0);
      if (this.tinted.size > 2000) this.tinted.clear();
      this.tinted.set(key, t);
    }
    return t;
  }

  currentScale() {
    const m = this.m || this.base;
    return [Math.hypot(m[0], m[1]), Math.hypot(m[2], m[3])];
  }

  emoji(text, x, y, w, h, r, g, b, a, tint) {
    const [sx, sy] = this.currentScale();
    let px = Math.ceil(Math.min(w * sx, h * sy));
    if (px < 1) return;
    // Drawn at one of a few sizes at least as large and scaled down, so an emoji that grows or
    // shrinks (a bouncing star) is made a handful of times, not once a frame.
    const steps = [16, 24, 32, 48, 64, 96, 128, 192, 256, 384, 512];
    px = steps.find((v) => v >= px) || 512;
    const c = this.emojiCanvas(text, px, tint, r, g, b);
    const side = Math.min(w, h);
    const ctx = this.ctx;
    ctx.globalAlpha = a;
    ctx.transform(1, 0, 0, -1, 0, 0);
    ctx.drawImage(c, x + (w - side) / 2, -(y + (h - side) / 2 + side), side, side);
    ctx.transform(1, 0, 0, -1, 0, 0);
    ctx.globalAlpha = 1;
  }

  // The soft pattern of small stars and dots a scrolling background shows.
  patternCanvas() {
    if (this.patternSrc) return this.patternSrc;
    const size = 128, c = document.createElement("canvas");
    c.width = c.height = size;
    const x = c.getContext("2d");
    const img = x.createImageData(size, size), d = img.data;
    const dots = [[20, 24, 5], [84, 14, 3], [56, 60, 6], [108, 78, 4], [28, 100, 3], [76, 112, 5], [116, 36, 2.5]];
    for (let py = 0; py < size; py++)
      for (let qx = 0; qx < size; qx++) {
        let al = 0;
        for (const [dx, dy, dr] of dots) al = Math.max(al, Math.min(1, Math.max(0, dr - Math.hypot(qx + 0.5 - dx, py + 0.5 - dy) + 0.5)));
        const i = (py * size + qx) * 4;
        d[i] = d[i + 1] = d[i + 2] = 255;
        d[i + 3] = Math.round(al * 255);
      }
    x.putImageData(img, 0, 0);
    return (this.patternSrc = c);
  }

  pattern(x, y, w, h, u, v, uw, vh, r, g, b, a) {
    const src = this.tint(this.patternCanvas(), `pattern|${r.toFixed(2)},${g.toFixed(2)},${b.toFixed(2)}`, r, g, b);
    const ctx = this.ctx;
    const p = ctx.createPattern(src, "repeat");
    const size = src.width;
    // From the pattern's pixels to the element's own space: u runs along x, v up along y.
    p.setTransform(new DOMMatrix([w / (uw * size), 0, 0, -h / (vh * size), x - u * w / uw, y + (1 - v) * h / vh]));
    ctx.globalAlpha = a;
    ctx.fillStyle = p;
    ctx.fillRect(x, y, w, h);
    ctx.globalAlpha = 1;
  }

  // A sparkle: a pale golden core inside a deeper golden rim that fades out.
  discCanvas() {
    if (this.disc) return this.disc;
    const size = DISC, c = document.createElement("canvas");
    c.width = c.height = size;
    const x = c.getContext("2d");
    const g = x.createRadialGradient(size / 2, size / 2, 0, size / 2, size / 2, size / 2);
    g.addColorStop(0, "rgba(255,236,170,1)");
    g.addColorStop(0.35, "rgba(255,236,170,1)");
    g.addColorStop(0.6, "rgba(255,207,78,1)");
    g.addColorStop(0.65, "rgba(255,201,60,0.875)");
    g.addColorStop(1, "rgba(255,201,60,0)");
    x.fillStyle = g;
    x.fillRect(0, 0, size, size);
    return (this.disc = c);
  }

  // The sparkle in a colour: a cell of one shared canvas (a new canvas for each colour costs
  // about a millisecond, a cell a fifth of that), where "x y" is its corner.
  discIn(r, g, b) {
    const key = `${r},${g},${b}`;
    let at = this.discCells.get(key);
    if (at) return at;
    const per = DISC_ATLAS / DISC;
    if (!this.discAtlas) {
      this.discAtlas = document.createElement("canvas");
      this.discAtlas.width = this.discAtlas.height = DISC_ATLAS;
    }
    // Full: the cells are used again from the first.
    if (this.discCells.size === per * per) this.discCells.clear();
    const i = this.discCells.size, x = (i % per) * DISC, y = Math.floor(i / per) * DISC;
    const a = this.discAtlas.getContext("2d"), disc = this.discCanvas();
    a.save();
    a.beginPath();
    a.rect(x, y, DISC, DISC);
    a.clip();
    a.globalCompositeOperation = "copy";
    a.drawImage(disc, x, y);
    a.globalCompositeOperation = "multiply";
    a.fillStyle = css(r, g, b, 1);
    a.fillRect(x, y, DISC, DISC);
    a.globalCompositeOperation = "destination-in";
    a.drawImage(disc, x, y);
    a.restore();
    at = [x, y];
    this.discCells.set(key, at);
    return at;
  }

  particles(data, count) {
    const ctx = this.ctx, B = this.base;
    ctx.setTransform(B[0], B[1], B[2], B[3], B[4], B[5]);
    const disc = this.discCanvas();
    const q = (v) => Math.round(v * 16) / 16;
    for (let i = 0; i < count; i++) {
      const o = i * 7;
      const cx = data[o], cy = data[o + 1], half = data[o + 2];
      const r = data[o + 3], g = data[o + 4], b = data[o + 5], a = data[o + 6];
      if (a <= 0 || half <= 0) continue;
      ctx.globalAlpha = Math.min(1, a);
      if (r > 0.99 && g > 0.99 && b > 0.99) ctx.drawImage(disc, cx - half, cy - half, half * 2, half * 2);
      else {
        const [x, y] = this.discIn(q(r), q(g), q(b));
        ctx.drawImage(this.discAtlas, x, y, DISC, DISC, cx - half, cy - half, half * 2, half * 2);
      }
    }
    ctx.globalAlpha = 1;
  }
}

window.CanvasDrawer = CanvasDrawer;
