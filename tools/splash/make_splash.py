#!/usr/bin/env python3
"""Draws assets/splash.png, the picture at the top of the about dialog: a dusk gradient behind
six guitar strings crossing frets, in the program's colours. Python's standard library only.

Run from the repository root: python3 tools/splash/make_splash.py
"""
import math
import os
import struct
import zlib

WIDTH, HEIGHT = 960, 240
OUT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "splash.png")


def lerp(a, b, t):
    return a + (b - a) * t


def pixel(x, y):
    t = y / (HEIGHT - 1)
    # Deep blue at the top to warm brown at the bottom.
    r, g, b = lerp(18, 92, t), lerp(26, 52, t), lerp(56, 30, t)
    # A soft glow to the right.
    glow = math.exp(-(((x - WIDTH * 0.72) / (WIDTH * 0.3)) ** 2 + ((y - HEIGHT * 0.45) / (HEIGHT * 0.6)) ** 2))
    r, g, b = r + 120 * glow, g + 80 * glow, b + 30 * glow
    # Frets: thin bright vertical lines, closer together to the right.
    for i in range(1, 14):
        fx = WIDTH * (1 - 0.94 ** (i * 2.2))
        if abs(x - fx) < 1.2:
            r, g, b = lerp(r, 200, 0.5), lerp(g, 190, 0.5), lerp(b, 170, 0.5)
    # Six strings, thicker towards the bottom.
    for s in range(6):
        sy = HEIGHT * (0.22 + 0.12 * s)
        width = 0.8 + 0.35 * s
        d = abs(y - sy)
        if d < width + 1:
            a = max(0.0, min(1.0, width + 1 - d))
            r, g, b = lerp(r, 235, a), lerp(g, 225, a), lerp(b, 200, a)
    return bytes(int(max(0, min(255, c))) for c in (r, g, b))


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    rows = b"".join(b"\x00" + b"".join(pixel(x, y) for x in range(WIDTH)) for y in range(HEIGHT))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9))
    png += chunk(b"IEND", b"")
    with open(OUT, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
