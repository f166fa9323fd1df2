#!/usr/bin/env python3
"""Draws the summary report's bar into resources/images/ as PNG files: "summary_bar", a white
shading that lightens the bar's top and darkens its foot, and "summary_bar_mask", the bar's rounded
shape, which the report fills with the deposits or debits colour before drawing the shading over it.
Both are 12 x 11 points; the report stretches them to a bar's length with fixed ends of 2 and 3.

Usage: draw-summary-bar.py [output folder]
"""

import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 12, 11


def write_png(path, pixels):
    rows = b"".join(b"\x00" + bytes(v for pixel in row for v in pixel) for row in pixels)
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data
                                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
                  + chunk(b"IEND", b""))


def inside(x, y):
    """The bar's shape: a rectangle with its right corners rounded by two points."""
    if x >= WIDTH - 2 and (y < 1 or y >= HEIGHT - 1):
        return x < WIDTH - 1
    return True


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "images")
    mask = [[(0, 0, 0, 255 if inside(x, y) else 0) for x in range(WIDTH)] for y in range(HEIGHT)]
    shading = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            if not inside(x, y):
                row.append((0, 0, 0, 0))
            elif y < 4:
                row.append((255, 255, 255, 110 - y * 25))
            elif y >= HEIGHT - 2 or x == WIDTH - 1:
                row.append((0, 0, 0, 70))
            else:
                row.append((0, 0, 0, 0))
        shading.append(row)
    write_png(os.path.join(folder, "summary_bar_mask.png"), mask)
    write_png(os.path.join(folder, "summary_bar.png"), shading)


if __name__ == "__main__":
    main()
