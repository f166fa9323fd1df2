#!/usr/bin/env python3
"""Draws the eight pieces of the smart-folder editor's group frame, resources/images/
translucentscoop_*.png: a rounded frame with a thin grey line and a faint translucent inside. The
corners are 8 × 8 pixels; the edges are 8 pixels across and stretched along the box by the editor.
Each pixel is sampled 8 × 8 times so that the rounded corners are smooth.

Usage: draw-translucent-scoop.py [output folder]
"""

import os
import struct
import sys
import zlib

CORNER = 8
RADIUS = 6.5
LINE = 1.0
SAMPLES = 8
BOX = 3 * CORNER
LINE_COLOUR = (120, 120, 120, 150)
INSIDE_COLOUR = (255, 255, 255, 70)


def distance_inside(x, y):
    """How far a point (pixels, y down) lies inside the rounded box; negative outside."""
    inset = 0.5
    cx = min(max(x, inset + RADIUS), BOX - inset - RADIUS)
    cy = min(max(y, inset + RADIUS), BOX - inset - RADIUS)
    return RADIUS - ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5


def colour_at(x, y):
    inside = distance_inside(x, y)
    if inside < 0:
        return None
    return LINE_COLOUR if inside <= LINE else INSIDE_COLOUR


def pixel(px, py):
    total = [0, 0, 0, 0]
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            colour = colour_at(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
            if colour:
                alpha = colour[3]
                total = [t + c * alpha for t, c in zip(total[:3], colour[:3])] + [total[3] + alpha]
    if not total[3]:
        return (0, 0, 0, 0)
    rgb = [round(t / total[3]) for t in total[:3]]
    return (*rgb, round(total[3] / SAMPLES ** 2))


def png(rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rows)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


# Each piece's cell of the 3 × 3 grid that the whole box is cut into.
PIECES = {
    "top-left": (0, 0), "top": (1, 0), "top-right": (2, 0),
    "left": (0, 1), "right": (2, 1),
    "bottom-left": (0, 2), "bottom": (1, 2), "bottom-right": (2, 2),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "images")
    whole = [[pixel(x, y) for x in range(BOX)] for y in range(BOX)]
    for name, (column, row) in PIECES.items():
        rows = [line[column * CORNER:(column + 1) * CORNER] for line in whole[row * CORNER:(row + 1) * CORNER]]
        with open(os.path.join(folder, "translucentscoop_%s.png" % name), "wb") as out:
            out.write(png(rows))


if __name__ == "__main__":
    main()
