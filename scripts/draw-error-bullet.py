#!/usr/bin/env python3
"""Draws the error window's bullet, resources/images/error_10x10.png: a red disc with a white
exclamation mark, 10 × 10 pixels, sampled 8 × 8 times per pixel so that its edges are smooth.

Usage: draw-error-bullet.py [output path]
"""

import os
import struct
import sys
import zlib

SIZE = 10
SAMPLES = 8
RED = (208, 53, 43)
WHITE = (255, 255, 255)


def colour_at(x, y):
    """The colour of a point (in pixels, y down), or None outside the disc."""
    cx = cy = SIZE / 2
    if (x - cx) ** 2 + (y - cy) ** 2 > (SIZE / 2 - 0.25) ** 2:
        return None
    in_bar = abs(x - cx) <= 0.85 and 1.9 <= y <= 6.2
    in_dot = (x - cx) ** 2 + (y - 7.9) ** 2 <= 0.9 ** 2
    return WHITE if in_bar or in_dot else RED


def pixels():
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            total = [0, 0, 0]
            covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    colour = colour_at(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                    if colour:
                        covered += 1
                        total = [t + c for t, c in zip(total, colour)]
            alpha = round(255 * covered / SAMPLES ** 2)
            rgb = [round(t / covered) if covered else 0 for t in total]
            row.append((*rgb, alpha))
        rows.append(row)
    return rows


def png(rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rows)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "images", "error_10x10.png")
    with open(path, "wb") as out:
        out.write(png(pixels()))


if __name__ == "__main__":
    main()
