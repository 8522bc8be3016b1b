// Screenshots checked by regions: how much of a part of the picture is near a colour.
import zlib from "node:zlib";

// Decodes an 8-bit RGB or RGBA PNG (what Chromium writes) into a pixel reader.
export function decodePng(buffer) {
  let pos = 8, width = 0, height = 0, channels = 4;
  const idat = [];
  while (pos < buffer.length) {
    const len = buffer.readUInt32BE(pos), type = buffer.toString("ascii", pos + 4, pos + 8);
    const data = buffer.subarray(pos + 8, pos + 8 + len);
    if (type === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || (data[9] !== 6 && data[9] !== 2)) throw new Error("not an 8-bit RGB(A) PNG");
      channels = data[9] === 6 ? 4 : 3;
    } else if (type === "IDAT") idat.push(data);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, out = Buffer.alloc(width * height * channels);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = v & 255;
    }
  }
  return {
    width, height,
    pixel(x, y) {
      x = Math.min(width - 1, Math.max(0, x));
      y = Math.min(height - 1, Math.max(0, y));
      const i = (y * width + x) * channels;
      return [out[i], out[i + 1], out[i + 2]];
    },
  };
}

const hex = (v) => [(v >> 16) & 255, (v >> 8) & 255, v & 255];
const T = { background: hex(0xFFF6E9), ink: hex(0x3D2C2E), star: hex(0xFFC93C), primary: hex(0xFF7A59) };

// The chart screen after a star on row 2, Wednesday (its cell at about 317, 260 of 540 by 960;
// the left edge of the row's task tile shows the task's colour; a given star is gold).
export const chartRegions = [
  { what: "the chart's title", box: [0.53, 0.012, 0.83, 0.036], color: T.ink, atLeast: 0.06, atMost: 0.6 },
  { what: "the header's band around the title", box: [0.53, 0.012, 0.83, 0.036], sample: [0.95, 0.05], atLeast: 0.3 },
  { what: "the cell filled in gold", box: [0.555, 0.255, 0.62, 0.285], color: T.star, atLeast: 0.3, tolerance: 60 },
  { what: "its neighbour still empty", box: [0.465, 0.255, 0.53, 0.285], sample: [0.03, 0.27], atMost: 0.05 },
  { what: "no letterbox bars in a screen of the app's shape", box: [0, 0, 1, 0.01], color: [0xEF, 0xE0, 0xCB], atMost: 0.5, tolerance: 6 },
];

export function shareNear(png, r) {
  const color = r.sample ? png.pixel(Math.floor(r.sample[0] * png.width), Math.floor(r.sample[1] * png.height)) : r.color;
  const tol = r.tolerance ?? 40;
  const [l, t, rt, b] = r.box;
  let near = 0, all = 0;
  for (let y = Math.floor(t * png.height); y < Math.floor(b * png.height); y++)
    for (let x = Math.floor(l * png.width); x < Math.floor(rt * png.width); x++) {
      const p = png.pixel(x, y);
      all++;
      if (Math.abs(p[0] - color[0]) <= tol && Math.abs(p[1] - color[1]) <= tol && Math.abs(p[2] - color[2]) <= tol) near++;
    }
  return all ? near / all : 0;
}

// The regions that fail, with what they show.
export function checkRegions(png, regions) {
  const failures = [];
  for (const r of regions) {
    const share = shareNear(png, r);
    if (share < (r.atLeast ?? 0) || share > (r.atMost ?? 1))
      failures.push(`${r.what}: ${(share * 100).toFixed(1)}% near its colour, expected ${((r.atLeast ?? 0) * 100).toFixed(0)}..${((r.atMost ?? 1) * 100).toFixed(0)}%`);
  }
  return failures;
}
