#!/usr/bin/env python3
"""Draws the summary options sheet's images into resources/images/ as PNG files:
"mainsummarysection", the sheet's mode segment glyph (three rising bars on a base line, 18 x 14
points), and "summaryoptionstab", the options tab's glyph (three slider lines with their knobs,
14 x 14 points). Both are dark grey on transparent, so that they read on the light sheet.

Usage: draw-summary-options-images.py [output folder]
"""

import os
import struct
import sys
import zlib

INK = (64, 64, 64)


def write_png(path, pixels):
    height, width = len(pixels), len(pixels[0])
    rows = b"".join(b"\x00" + bytes(v for pixel in row for v in pixel) for row in pixels)
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data
                                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
                  + chunk(b"IEND", b""))


def canvas(width, height):
    return [[(0, 0, 0, 0) for _ in range(width)] for _ in range(height)]


def fill(pixels, left, top, width, height, alpha=255):
    for y in range(top, top + height):
        for x in range(left, left + width):
            pixels[y][x] = INK + (alpha,)


def section_glyph():
    """Three bars of rising height standing on a base line."""
    pixels = canvas(18, 14)
    for left, height in ((3, 5), (8, 8), (13, 11)):
        fill(pixels, left, 12 - height, 3, height)
    fill(pixels, 1, 12, 16, 1, 200)
    return pixels


def options_glyph():
    """Three horizontal lines, each with a knob at a different place."""
    pixels = canvas(14, 14)
    for top, knob in ((2, 3), (6, 8), (10, 5)):
        fill(pixels, 1, top + 1, 12, 1, 170)
        fill(pixels, knob, top, 3, 3)
    return pixels


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "images")
    write_png(os.path.join(folder, "mainsummarysection.png"), section_glyph())
    write_png(os.path.join(folder, "summaryoptionstab.png"), options_glyph())


if __name__ == "__main__":
    main()
