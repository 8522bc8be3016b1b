#!/usr/bin/env python3
"""Puts the browser build's site together beside larkspur.js and larkspur.wasm: the page, the
manifest, the icons (drawn here), the app's fonts (made by subset-fonts.py), libsodium's
JavaScript build and the service worker with the list of files it keeps for offline use."""
import argparse
import hashlib
import json
import math
import shutil
import struct
import sys
import zlib
from pathlib import Path

# Fetched by the service worker only when first asked for: the family sharing's worker and its
# engine, and the icons the browser takes when it installs the app (the page shows only the 192).
ON_USE = ["sync-worker.js", "larkspur-sync.js", "larkspur-sync.wasm", "icons/icon-512.png",
          "icons/icon-maskable-192.png", "icons/icon-maskable-512.png"]
# Made by subset-fonts.py.
FONTS = ["Andika-Regular.woff2", "Andika-Bold.woff2", "Quicksand-Medium.woff2", "Quicksand-Bold.woff2"]
SODIUM = ["libsodium-sumo/dist/modules-sumo/libsodium-sumo.js",
          "libsodium-wrappers-sumo/dist/modules-sumo/libsodium-wrappers.js"]


def png(width, height, rgba):
    raw = b"".join(b"\0" + rgba[y * width * 4:(y + 1) * width * 4] for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon(size, maskable):
    """A golden five-pointed star on a coral rounded square (a full-bleed square when maskable,
    with the star inside the safe circle)."""
    coral, gold, cream = (0xFF, 0x7A, 0x59), (0xFF, 0xC9, 0x3C), (0xFF, 0xF6, 0xE9)
    outer = size * (0.30 if maskable else 0.38)
    inner = outer * 0.45
    cx = cy = size / 2
    pts = []
    for i in range(10):
        r = outer if i % 2 == 0 else inner
        a = -math.pi / 2 + i * math.pi / 5
        pts.append((cx + r * math.cos(a), cy + 0.04 * size + r * math.sin(a)))
    radius = 0 if maskable else size * 0.22
    sub = 3
    out = bytearray(size * size * 4)

    def in_star(x, y):
        inside = False
        j = len(pts) - 1
        for i in range(len(pts)):
            xi, yi = pts[i]
            xj, yj = pts[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                inside = not inside
            j = i
        return inside

    def in_tile(x, y):
        if radius == 0:
            return True
        dx = max(radius - x, 0, x - (size - radius))
        dy = max(radius - y, 0, y - (size - radius))
        return dx * dx + dy * dy <= radius * radius

    for y in range(size):
        for x in range(size):
            tile = star = 0
            for sy in range(sub):
                for sx in range(sub):
                    px, py = x + (sx + 0.5) / sub, y + (sy + 0.5) / sub
                    if in_tile(px, py):
                        tile += 1
                        if in_star(px, py):
                            star += 1
            n = sub * sub
            if tile == 0:
                continue
            t = star / tile
            c = [round(coral[k] * (1 - t) + gold[k] * t) for k in range(3)]
            i = (y * size + x) * 4
            out[i:i + 4] = bytes(c + [round(255 * tile / n)])
    del cream
    return png(size, size, bytes(out))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", required=True)
    ap.add_argument("--site", required=True)
    ap.add_argument("--node-modules", required=True)
    ap.add_argument("--fonts", required=True)
    ap.add_argument("--worker-only", action="store_true",
                    help="only write the service worker for the files the site holds now")
    a = ap.parse_args()
    page, site, modules, fonts = Path(a.page), Path(a.site), Path(a.node_modules), Path(a.fonts)
    if a.worker_only:
        write_worker(page / "sw.js", site)
        return
    site.mkdir(parents=True, exist_ok=True)
    for f in page.iterdir():
        if f.is_file() and f.name != "sw.js":
            shutil.copyfile(f, site / f.name)
    for rel in SODIUM:
        src = modules / rel
        if not src.is_file():
            sys.exit(f"{src} is missing: run scripts/setup (it installs the page's npm packages)")
        shutil.copyfile(src, site / src.name)
    # Only the fonts made for this build: none left from an earlier one.
    shutil.rmtree(site / "fonts", ignore_errors=True)
    (site / "fonts").mkdir()
    for name in FONTS:
        src = fonts / name
        if not src.is_file():
            sys.exit(f"{src} is missing: the fonts are made by web/subset-fonts.py")
        shutil.copyfile(src, site / "fonts" / name)
    icons = site / "icons"
    icons.mkdir(exist_ok=True)
    for size in (192, 512):
        for maskable in (False, True):
            name = icons / f"icon-{'maskable-' if maskable else ''}{size}.png"
            if not name.exists():
                name.write_bytes(icon(size, maskable))
    write_worker(page / "sw.js", site)


def write_worker(template, site):
    """The service worker with the site's manifest: every file it serves (the page itself also as
    "./") with its SHA-256, and a version named by the manifest's own hash."""
    files = sorted(str(p.relative_to(site)) for p in site.rglob("*") if p.is_file() and p.name != "sw.js")
    manifest = {f: hashlib.sha256((site / f).read_bytes()).hexdigest() for f in files}
    manifest["./"] = manifest["index.html"]
    manifest = dict(sorted(manifest.items()))
    version = hashlib.sha256(json.dumps(manifest).encode()).hexdigest()[:16]
    sw = template.read_text()
    sw = sw.replace("__VERSION__", "larkspur-" + version).replace("__FILES__", json.dumps(manifest, indent=0))
    sw = sw.replace("__ON_USE__", json.dumps([f for f in ON_USE if f in manifest]))
    (site / "sw.js").write_text(sw)


if __name__ == "__main__":
    main()
