#!/usr/bin/env python3
"""Draws the document window's button, badge and list images into resources/images/ as PNG files.

Each picture is made of a few filled shapes drawn at four times the size and averaged down, so
that the edges are smooth. Masks ("...tintmask...") are opaque where the debit or deposit colour
is painted over their picture. Button images share their base's size so that layers stack in place.

Usage: draw-main-window-images.py [output folder [image name ...]]
"""

import math
import os
import struct
import sys
import zlib

SCALE = 4


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[(0, 0, 0, 0)] * (width * SCALE) for _ in range(height * SCALE)]

    def _blend(self, x, y, colour):
        r, g, b, a = colour
        if a >= 255:
            self.pixels[y][x] = colour
            return
        dr, dg, db, da = self.pixels[y][x]
        fa = a / 255.0
        out_a = fa + da / 255.0 * (1 - fa)
        if out_a <= 0:
            return
        mix = lambda s, d: int(round((s * fa + d * (da / 255.0) * (1 - fa)) / out_a))
        self.pixels[y][x] = (mix(r, dr), mix(g, dg), mix(b, db), int(round(out_a * 255)))

    def fill(self, inside, colour, box=None):
        """Fills every sample whose centre (in points) `inside` accepts."""
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        for sy in range(max(0, int(y0 * SCALE)), min(self.height * SCALE, int(math.ceil(y1 * SCALE)))):
            py = (sy + 0.5) / SCALE
            for sx in range(max(0, int(x0 * SCALE)), min(self.width * SCALE, int(math.ceil(x1 * SCALE)))):
                if inside((sx + 0.5) / SCALE, py):
                    self._blend(sx, sy, colour)

    def rounded_rect(self, x, y, w, h, radius, colour):
        def inside(px, py):
            cx = min(max(px, x + radius), x + w - radius)
            cy = min(max(py, y + radius), y + h - radius)
            return (px - cx) ** 2 + (py - cy) ** 2 <= radius ** 2 and x <= px <= x + w and y <= py <= y + h
        self.fill(inside, colour, (x, y, x + w, y + h))

    def circle(self, cx, cy, radius, colour):
        self.fill(lambda px, py: (px - cx) ** 2 + (py - cy) ** 2 <= radius ** 2, colour,
                  (cx - radius, cy - radius, cx + radius, cy + radius))

    def ring(self, cx, cy, radius, width, colour):
        self.fill(lambda px, py: (radius - width) ** 2 <= (px - cx) ** 2 + (py - cy) ** 2 <= radius ** 2, colour,
                  (cx - radius, cy - radius, cx + radius, cy + radius))

    def polygon(self, points, colour):
        xs, ys = [p[0] for p in points], [p[1] for p in points]

        def inside(px, py):
            crossings = False
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
                    crossings = not crossings
            return crossings
        self.fill(inside, colour, (min(xs), min(ys), max(xs), max(ys)))

    def line(self, ax, ay, bx, by, width, colour):
        length = math.hypot(bx - ax, by - ay) or 1
        nx, ny = -(by - ay) / length * width / 2, (bx - ax) / length * width / 2
        self.polygon([(ax + nx, ay + ny), (bx + nx, by + ny), (bx - nx, by - ny), (ax - nx, ay - ny)], colour)

    def vertical_gradient(self, x, y, w, h, radius, top, bottom):
        for row in range(int(h)):
            t = row / max(h - 1, 1)
            colour = tuple(int(round(a + (b - a) * t)) for a, b in zip(top, bottom))
            # Rows of the rounded rectangle, one point high each.
            def inside(px, py, row=row):
                if not (y + row <= py < y + row + 1):
                    return False
                cx = min(max(px, x + radius), x + w - radius)
                cy = min(max(py, y + radius), y + h - radius)
                return (px - cx) ** 2 + (py - cy) ** 2 <= radius ** 2 and x <= px <= x + w
            self.fill(inside, colour, (x, y + row, x + w, y + row + 1))

    def png(self):
        rows = []
        for y in range(self.height):
            row = bytearray([0])
            for x in range(self.width):
                total = [0, 0, 0, 0]
                for sy in range(y * SCALE, (y + 1) * SCALE):
                    for sx in range(x * SCALE, (x + 1) * SCALE):
                        r, g, b, a = self.pixels[sy][sx]
                        total[0] += r * a
                        total[1] += g * a
                        total[2] += b * a
                        total[3] += a
                alpha = total[3]
                if alpha:
                    row += bytes([total[0] // alpha, total[1] // alpha, total[2] // alpha, alpha // (SCALE * SCALE)])
                else:
                    row += bytes(4)
            rows.append(bytes(row))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
                + chunk(b"IEND", b""))


WHITE = (255, 255, 255, 255)
INK = (60, 64, 72, 255)
GREY = (128, 132, 140, 255)
LIGHT = (236, 238, 241, 255)
DARK_SHADE = (0, 0, 0, 90)
MASK = (0, 0, 0, 255)

MAIN = (44, 36)      # the large buttons of the register, schedules and summaries
SMALL = (24, 20)     # the sheets' small buttons
MODE = (24, 16)      # the sheets' mode segments


def button_base(size, pressed, radius=6):
    c = Canvas(*size)
    w, h = size
    c.rounded_rect(0.5, 0.5, w - 1, h - 1, radius, (150, 154, 162, 255))
    if pressed:
        c.rounded_rect(1.5, 1.5, w - 3, h - 3, radius - 1, (0, 0, 0, 70))
    else:
        c.vertical_gradient(1.5, 1.5, w - 3, h - 3, radius - 1, (252, 252, 253, 255), (222, 225, 230, 255))
    return c


# Badges sit in the lower right of a main button; their masks cover the part that takes a colour.
def badge_canvas():
    return Canvas(*MAIN)


BADGE_CENTRE = (33, 25)


def plus_minus(c, cx, cy, size, width, colour, plus=True):
    c.line(cx - size, cy, cx + size, cy, width, colour)
    if plus:
        c.line(cx, cy - size, cx, cy + size, width, colour)


def coloured_disc_badge(plus):
    picture, mask = badge_canvas(), badge_canvas()
    cx, cy = BADGE_CENTRE
    # The picture is the rim and the sign; the colour shows through its open middle.
    picture.ring(cx, cy, 8.5, 1, (40, 40, 40, 140))
    plus_minus(picture, cx, cy, 4, 2.2, WHITE, plus)
    mask.circle(cx, cy, 7.5, MASK)
    plus_minus(mask, cx, cy, 4, 2.2, (0, 0, 0, 0), plus)
    # The mask leaves the sign white: cut it out again.
    signless = badge_canvas()
    signless.circle(cx, cy, 7.5, MASK)
    sign = badge_canvas()
    plus_minus(sign, cx, cy, 4, 2.2, MASK, plus)
    for y, row in enumerate(sign.pixels):
        for x, value in enumerate(row):
            if value[3]:
                signless.pixels[y][x] = (0, 0, 0, 0)
    return picture, signless


def transfer_badge(upper):
    picture, mask = badge_canvas(), badge_canvas()
    cx, cy = BADGE_CENTRE
    dy = -3.5 if upper else 3.5
    direction = 1 if upper else -1
    arrow = [(cx - 7 * direction, cy + dy - 1.5), (cx + 2 * direction, cy + dy - 1.5),
             (cx + 2 * direction, cy + dy - 4), (cx + 7 * direction, cy + dy),
             (cx + 2 * direction, cy + dy + 4), (cx + 2 * direction, cy + dy + 1.5),
             (cx - 7 * direction, cy + dy + 1.5)]
    picture.polygon(arrow, GREY)
    mask.polygon(arrow, MASK)
    return picture, mask  # tinted over the picture, which gives the arrow its edge


def glyph_badge(draw):
    c = badge_canvas()
    cx, cy = BADGE_CENTRE
    c.circle(cx, cy, 8.5, WHITE)
    c.ring(cx, cy, 8.5, 1, GREY)
    draw(c, cx, cy)
    return c


def pencil(c, cx, cy, colour=INK, size=5):
    c.line(cx - size, cy + size, cx + size - 1, cy - size + 1, 2.4, colour)
    c.polygon([(cx - size - 1, cy + size + 1), (cx - size + 2, cy + size + 0.5), (cx - size - 0.5, cy + size - 2)], colour)


def check(c, cx, cy, colour=INK, size=4):
    c.line(cx - size, cy, cx - size / 3, cy + size * 0.75, 2.2, colour)
    c.line(cx - size / 3, cy + size * 0.75, cx + size, cy - size * 0.8, 2.2, colour)


def checkbox(c, x, y, s):
    c.rounded_rect(x, y, s, s, 1.5, GREY)
    c.rounded_rect(x + 1, y + 1, s - 2, s - 2, 1, WHITE)
    check(c, x + s / 2, y + s / 2, INK, s / 2.8)


def clock(c, cx, cy, radius):
    c.ring(cx, cy, radius, 1.3, INK)
    c.line(cx, cy, cx, cy - radius + 2, 1.2, INK)
    c.line(cx, cy, cx + radius - 2.5, cy, 1.2, INK)


def mode(draw, mask_draw):
    picture, mask = Canvas(*MODE), Canvas(*MODE)
    draw(picture)
    mask_draw(mask)
    return picture, mask


def coin(c, colour, sign):
    c.circle(12, 8, 6.5, colour)
    plus_minus(c, 12, 8, 3, 1.8, WHITE if colour != MASK else (0, 0, 0, 0), sign)


def coin_mask(sign):
    def draw(c):
        c.circle(12, 8, 6.5, MASK)
        hole = Canvas(*MODE)
        plus_minus(hole, 12, 8, 3, 1.8, MASK, sign)
        for y, row in enumerate(hole.pixels):
            for x, value in enumerate(row):
                if value[3]:
                    c.pixels[y][x] = (0, 0, 0, 0)
    return draw


def split_lines(c, colour):
    for i, y in enumerate((4, 8, 12)):
        c.line(5 + (3 if i else 0), y, 19, y, 1.8, colour)


def notes(c, colour):
    c.rounded_rect(6, 2, 12, 12, 1.5, colour)
    hole = (255, 255, 255, 255) if colour != MASK else None
    if hole:
        for y in (5.5, 8.5, 11.5):
            c.line(8.5, y, 15.5, y, 1, hole)


def schedule_mode(c, colour):
    c.rounded_rect(5, 3, 14, 12, 2, colour)
    c.line(8, 1.5, 8, 4.5, 1.6, colour)
    c.line(16, 1.5, 16, 4.5, 1.6, colour)
    if colour != MASK:
        for x in (8.5, 12, 15.5):
            for y in (8, 11.5):
                c.rounded_rect(x - 1.2, y - 1.2, 2.4, 2.4, 0.5, WHITE)


def small_glyph(draw):
    c = Canvas(*SMALL)
    draw(c, SMALL[0] / 2, SMALL[1] / 2)
    return c


def folder(c, colour, x=1, y=2):
    c.rounded_rect(x, y, 7, 4, 1, colour)
    c.rounded_rect(x, y + 2, 16, 11, 1.5, colour)
    c.rounded_rect(x + 0.8, y + 4, 14.4, 8.2, 1, tuple(min(255, v + 40) for v in colour[:3]) + (255,))


def images():
    made = {}
    for name, pressed in (("mainbuttonbase", False), ("mainbuttonbaseactive", True)):
        made[name] = button_base(MAIN, pressed)
    made["schedulebuttonbase"] = button_base(MAIN, False)
    for name, pressed in (("smallbuttonbase", False), ("smallbuttonbaseactive", True)):
        made[name] = button_base(SMALL, pressed, 4)

    made["depositbadge"], made["depositbadgetintmask"] = coloured_disc_badge(True)
    made["debitbadge"], made["debitbadgetintmask"] = coloured_disc_badge(False)
    made["transferbadge1"], made["transferbadgetintmask1"] = transfer_badge(True)
    made["transferbadge2"], made["transferbadgetintmask2"] = transfer_badge(False)
    made["editbadge"] = glyph_badge(lambda c, x, y: pencil(c, x, y))
    made["removebadge"] = glyph_badge(lambda c, x, y: c.line(x - 4.5, y, x + 4.5, y, 2.4, (200, 40, 40, 255)))
    made["checkboxbadge"] = glyph_badge(lambda c, x, y: check(c, x, y))
    made["scheduledbadge"] = glyph_badge(lambda c, x, y: clock(c, x, y, 6))

    three = Canvas(*MAIN)
    for i in range(3):
        checkbox(three, 22 + i * 4, 14 + i * 4 - 4, 10)
    made["3checkboxbadge"] = three

    made["entrydepositmode"], made["entrydepositmode_tintmask"] = mode(
        lambda c: coin(c, GREY, True), coin_mask(True))
    made["entrydebitmode"], made["entrydebitmode_tintmask"] = mode(
        lambda c: coin(c, GREY, False), coin_mask(False))
    made["entrysplitmode"], made["entrysplitmode_tintmask"] = mode(
        lambda c: split_lines(c, GREY), lambda c: split_lines(c, MASK))
    made["entrynotesmode"], made["entrynotesmode_tintmask"] = mode(
        lambda c: notes(c, GREY), lambda c: notes(c, MASK))
    made["entryschedulemode"], made["entryschedulemode_tintmask"] = mode(
        lambda c: schedule_mode(c, GREY), lambda c: schedule_mode(c, MASK))

    def rapid(sign):
        c = Canvas(*SMALL)
        plus_minus(c, 12, 10, 4, 2, WHITE, sign)
        return c
    made["rapiddebit"], made["rapiddeposit"] = rapid(False), rapid(True)
    rapid_mask = Canvas(*SMALL)
    rapid_mask.circle(12, 10, 7, MASK)
    made["rapid_tintmask"] = rapid_mask

    made["add_small"] = small_glyph(lambda c, x, y: plus_minus(c, x, y, 4.5, 2, INK, True))
    made["remove_small"] = small_glyph(lambda c, x, y: plus_minus(c, x, y, 4.5, 2, INK, False))
    made["edit_small"] = small_glyph(lambda c, x, y: pencil(c, x, y, INK, 4.5))

    def import_glyph(c, x, y):
        c.line(x, y - 6, x, y + 1, 2, INK)
        c.polygon([(x - 4, y - 1), (x + 4, y - 1), (x, y + 4)], INK)
        c.line(x - 6, y + 6, x + 6, y + 6, 1.6, INK)
    made["import_small"] = small_glyph(import_glyph)

    def exchange_glyph(c, x, y):
        c.line(x - 6, y - 3, x + 3, y - 3, 1.6, INK)
        c.polygon([(x + 2, y - 6), (x + 7, y - 3), (x + 2, y)], INK)
        c.line(x + 6, y + 3, x - 3, y + 3, 1.6, INK)
        c.polygon([(x - 2, y), (x - 7, y + 3), (x - 2, y + 6)], INK)
    made["currencyexchange_small"] = small_glyph(exchange_glyph)

    account_add = Canvas(35, 23)
    account_add.rounded_rect(7, 5, 14, 13, 2, INK)
    account_add.rounded_rect(9, 7, 10, 2, 0.5, WHITE)
    plus_minus(account_add, 25, 11.5, 3.5, 1.8, INK, True)
    made["accountadd_small"] = account_add

    icon = Canvas(32, 32)
    for i, shade in enumerate(((150, 170, 200, 255), (110, 140, 190, 255), (70, 105, 170, 255))):
        icon.rounded_rect(3 + i * 4, 3 + i * 4, 18, 18, 3, shade)
        icon.rounded_rect(5 + i * 4, 6 + i * 4, 14, 2.5, 0.8, WHITE)
    made["multipleaccountsicon"] = icon

    plain = Canvas(18, 16)
    folder(plain, (96, 150, 214, 255))
    made["folder"] = plain
    smart = Canvas(18, 16)
    folder(smart, (130, 120, 200, 255))
    smart.ring(9, 9.5, 3, 1.2, WHITE)
    smart.line(11, 11.5, 13.5, 14, 1.4, WHITE)
    made["smartfolder"] = smart

    # The large folder and smart folder that the removal question stacks between its two layers,
    # drawn like the list's small ones and kept inside the layers' ring.
    for name, colour, smart_glyph in (("folder64", (96, 150, 214, 255), False),
                                      ("smartfolder64", (130, 120, 200, 255), True)):
        big = Canvas(64, 64)
        big.rounded_rect(8, 14, 22, 10, 3, colour)
        big.rounded_rect(8, 19, 48, 33, 4, colour)
        big.rounded_rect(10.5, 24, 43, 25.5, 3, tuple(min(255, v + 40) for v in colour[:3]) + (255,))
        if smart_glyph:
            big.ring(31, 35.5, 7.5, 3, WHITE)
            big.line(36.5, 41, 43, 47.5, 3.6, WHITE)
        made[name] = big

    # The accounts list: the lock of a locked account, the selected row's glossy highlight (the
    # list has the focus, or not) and the disclosure triangles drawn on a selected row.
    lock = Canvas(12, 14)
    lock.ring(6, 5.5, 3.6, 1.6, GREY)
    lock.fill(lambda px, py: py > 5.5, (0, 0, 0, 0), (0, 5.5, 12, 8))
    lock.rounded_rect(1, 6, 10, 8, 1.5, (90, 94, 102, 255))
    lock.rounded_rect(5.2, 8.5, 1.6, 3, 0.6, LIGHT)
    made["locksmall"] = lock
    # The password sheets' lock, laid over the top left corner of their 64-point icon.
    big_lock = Canvas(28, 32)
    big_lock.ring(14, 12, 8.5, 3.4, GREY)
    big_lock.fill(lambda px, py: py > 12, (0, 0, 0, 0), (0, 12, 28, 20))
    big_lock.rounded_rect(2, 13, 24, 18, 3, (90, 94, 102, 255))
    big_lock.rounded_rect(12, 18, 4, 8, 1.5, LIGHT)
    made["lock"] = big_lock
    for name, top, bottom in (("glossytablehighlight", (96, 152, 228, 255), (34, 96, 196, 255)),
                              ("glossytablehighlight_inactive", (196, 200, 208, 255), (160, 166, 176, 255))):
        gloss = Canvas(8, 24)
        gloss.vertical_gradient(0, 0, 8, 24, 0, top, bottom)
        gloss.fill(lambda px, py: py < 11, (255, 255, 255, 40))
        made[name] = gloss
    pale = (236, 238, 241, 255)
    collapsed = Canvas(13, 13)
    collapsed.polygon([(4, 2.5), (10, 6.5), (4, 10.5)], pale)
    made["collapsed_grey"] = collapsed
    expanded = Canvas(13, 13)
    expanded.polygon([(2.5, 4), (10.5, 4), (6.5, 10)], pale)
    made["expanded_grey"] = expanded

    scoop = Canvas(120, 22)
    scoop.rounded_rect(0.5, 0.5, 119, 21, 10.5, (0, 0, 0, 40))
    scoop.vertical_gradient(1.5, 1.5, 117, 19, 9.5, (214, 218, 224, 255), (240, 242, 245, 255))
    made["Scoop"] = scoop

    # The balance field's background in two layers: the mask takes the figure's colour, and the
    # overlay lays a rim and a light top over it, leaving the lower middle clear so the colour shows.
    made["scoop_tintmask"] = Canvas(120, 22)
    made["scoop_tintmask"].rounded_rect(0.5, 0.5, 119, 21, 10.5, (0, 0, 0, 255))
    overlay = Canvas(120, 22)

    def rounded(px, py, x, y, w, h, radius):
        cx = min(max(px, x + radius), x + w - radius)
        cy = min(max(py, y + radius), y + h - radius)
        return (px - cx) ** 2 + (py - cy) ** 2 <= radius ** 2 and x <= px <= x + w and y <= py <= y + h

    overlay.fill(lambda px, py: rounded(px, py, 0.5, 0.5, 119, 21, 10.5)
                 and not rounded(px, py, 1.5, 1.5, 117, 19, 9.5), (0, 0, 0, 90))
    overlay.vertical_gradient(2.5, 2, 115, 8, 8, (255, 255, 255, 120), (255, 255, 255, 10))
    made["scoop_overlay"] = overlay

    # The last reconciliation's status: a green disc with a check while the reconciled entries
    # still add up to the reconciled balance, a red one with a cross once they no longer do.
    succeeded = Canvas(16, 16)
    succeeded.circle(8, 8, 7.5, (52, 160, 72, 255))
    check(succeeded, 8, 7.5, WHITE, 3.6)
    made["succeeded"] = succeeded
    failed = Canvas(16, 16)
    failed.circle(8, 8, 7.5, (208, 56, 48, 255))
    failed.line(5, 5, 11, 11, 2.2, WHITE)
    failed.line(11, 5, 5, 11, 2.2, WHITE)
    made["failed"] = failed

    # The quick filter label's icons, one per part of the filter in force besides the search
    # text. Each is a glyph that its mask covers whole, so that the label's blue tints all of it.
    for name, draw in quick_filter_glyphs().items():
        picture, mask = Canvas(12, 12), Canvas(12, 12)
        draw(picture, INK)
        draw(mask, MASK)
        made["quickfilter_" + name], made["quickfilter_" + name + "_tintmask"] = picture, mask
    return made


def quick_filter_glyphs():
    def date(c, colour):
        # A calendar leaf: its binding across the top, its edges and two rows of days.
        c.rounded_rect(1, 1.5, 10, 3, 1, colour)
        c.line(1.6, 4, 1.6, 10.6, 1.2, colour)
        c.line(10.4, 4, 10.4, 10.6, 1.2, colour)
        c.line(1, 10.6, 11, 10.6, 1.2, colour)
        for x in (4, 6, 8):
            for y in (6.3, 8.5):
                c.circle(x, y, 0.7, colour)

    def resolved(c, colour):
        check(c, 6, 5.5, colour, 4)

    def taxrelated(c, colour):
        # A percent sign.
        c.ring(3.5, 3.5, 2.2, 1.2, colour)
        c.ring(8.5, 8.5, 2.2, 1.2, colour)
        c.line(9.8, 1.6, 2.2, 10.4, 1.4, colour)

    def reconciled(c, colour):
        # A ticked box.
        for ax, ay, bx, by in ((1, 1.6, 11, 1.6), (1, 10.4, 11, 10.4), (1.6, 1, 1.6, 11), (10.4, 1, 10.4, 11)):
            c.line(ax, ay, bx, by, 1.2, colour)
        check(c, 6, 5.6, colour, 3)

    return {"date": date, "resolved": resolved, "taxrelated": taxrelated, "reconciled": reconciled}


def main():
    # A name after the folder draws only the images named.
    only = set(sys.argv[2:])
    folder_path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources", "images")
    for name, canvas in images().items():
        if only and name not in only:
            continue
        with open(os.path.join(folder_path, name + ".png"), "wb") as out:
            out.write(canvas.png())


if __name__ == "__main__":
    main()
