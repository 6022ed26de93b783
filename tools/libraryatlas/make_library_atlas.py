#!/usr/bin/env python3
"""Draws the pictures of the library screen into one sprite atlas: assets/library/library.png and
its sprite list assets/library/library.meta ("name x y width height" per line). Run from the
repository root: python3 tools/libraryatlas/make_library_atlas.py

Sprites:
  background  256 x 160  the screen's backdrop: a dark blue-grey gradient with faint diagonal bands
  button.bg    32 x  32  the buttons' face: a white rounded square, each quarter one corner (the
                         material's colour tints it); no wider than the smallest button is high
  nocover      64 x  64  the cover of a document without one: a grey card with a darker frame
"""
import math
import struct
import zlib

PAD = 2


def background(w, h):
    px = []
    for y in range(h):
        row = []
        for x in range(w):
            t = y / (h - 1)
            band = 6 if ((x + y) // 24) % 2 == 0 else 0
            r = int(34 + 16 * t) + band
            g = int(40 + 18 * t) + band
            b = int(58 + 26 * t) + band
            row.append((r, g, b, 255))
        px.append(row)
    return px


def rounded(side, radius):
    px = []
    for y in range(side):
        row = []
        for x in range(side):
            # Distance outside the rounded square, sampled at the pixel centre.
            cx = min(max(x + 0.5, radius), side - radius)
            cy = min(max(y + 0.5, radius), side - radius)
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) - radius
            a = max(0.0, min(1.0, 0.5 - d))
            row.append((255, 255, 255, int(round(255 * a))))
        px.append(row)
    return px


def nocover(side):
    px = []
    for y in range(side):
        row = []
        for x in range(side):
            edge = min(x, y, side - 1 - x, side - 1 - y)
            row.append((90, 92, 100, 255) if edge < 4 else (150, 152, 160, 255))
        px.append(row)
    return px


def png(width, height, rows):
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    sprites = [("background", background(256, 160)), ("button.bg", rounded(32, 14)), ("nocover", nocover(64))]
    width = PAD + sum(len(s[0]) + PAD for _, s in sprites)
    height = PAD + max(len(s) for _, s in sprites) + PAD
    atlas = [[(0, 0, 0, 0)] * width for _ in range(height)]
    meta = []
    x = PAD
    for name, pixels in sprites:
        h, w = len(pixels), len(pixels[0])
        for yy in range(h):
            atlas[PAD + yy][x:x + w] = pixels[yy]
        meta.append(f"{name} {x} {PAD} {w} {h}")
        x += w + PAD
    with open("assets/library/library.png", "wb") as out:
        out.write(png(width, height, atlas))
    with open("assets/library/library.meta", "w") as out:
        out.write("\n".join(meta) + "\n")


if __name__ == "__main__":
    main()
