#!/usr/bin/env python3
"""Draws the built-in account icons into resources/images/accounticons/ as PNG files, the two
layers the account removal question stacks around an account's icon, and the badge the entry
removal questions put in the corner of theirs, into resources/images/.

Every motif is one drawing in a 32 x 32 grid, filled with a colour of the table below; each icon is
drawn at 32 pixels ("accounticon_<name>") and at 128 pixels ("accounticon_<name>_128"). The shapes
are those of draw-main-window-images.py's canvas.

Usage: draw-account-icons.py [resources folder]
"""

import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("main_window_images",
                                               os.path.join(HERE, "draw-main-window-images.py"))
canvas = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(canvas)

COLOURS = {
    "black": (48, 48, 52), "blue": (52, 110, 200), "brown": (130, 84, 48), "coal": (70, 72, 78),
    "gold": (214, 170, 40), "gray": (140, 144, 150), "green": (60, 150, 80), "orange": (236, 130, 40),
    "purple": (130, 80, 170), "red": (200, 56, 50), "sand": (214, 196, 150), "silver": (186, 190, 196),
    "tan": (196, 164, 120), "white": (244, 244, 240), "yellow": (236, 200, 50),
}
INK = (50, 54, 60, 255)
WHITE = (255, 255, 255, 255)
GLASS = (190, 220, 240, 255)
SHADOW = (0, 0, 0, 60)


def rgba(colour, alpha=255):
    return colour + (alpha,)


def darker(colour, factor=0.7):
    return tuple(int(c * factor) for c in colour)


class Grid:
    """Draws in the 32 x 32 grid onto a canvas of any size."""

    def __init__(self, c, size):
        self.c, self.s = c, size / 32.0

    def rect(self, x, y, w, h, r, colour):
        s = self.s
        self.c.rounded_rect(x * s, y * s, w * s, h * s, max(r * s, 0.01), colour)

    def circle(self, x, y, r, colour):
        self.c.circle(x * self.s, y * self.s, r * self.s, colour)

    def ring(self, x, y, r, w, colour):
        self.c.ring(x * self.s, y * self.s, r * self.s, w * self.s, colour)

    def polygon(self, points, colour):
        self.c.polygon([(x * self.s, y * self.s) for x, y in points], colour)

    def line(self, ax, ay, bx, by, w, colour):
        self.c.line(ax * self.s, ay * self.s, bx * self.s, by * self.s, w * self.s, colour)


def dollar_sign(g, cx, cy, h, colour):
    g.ring(cx, cy - h * 0.22, h * 0.24, h * 0.09, colour)
    g.ring(cx, cy + h * 0.22, h * 0.24, h * 0.09, colour)
    g.line(cx, cy - h * 0.55, cx, cy + h * 0.55, h * 0.08, colour)


def euro_sign(g, cx, cy, h, colour):
    g.ring(cx + h * 0.05, cy, h * 0.42, h * 0.1, colour)
    g.rect(cx + h * 0.2, cy - h * 0.18, h * 0.4, h * 0.36, 0, WHITE)
    g.line(cx - h * 0.5, cy - h * 0.1, cx + h * 0.1, cy - h * 0.1, h * 0.07, colour)
    g.line(cx - h * 0.5, cy + h * 0.1, cx + h * 0.1, cy + h * 0.1, h * 0.07, colour)


def bill(g, x, y, colour, sign):
    g.rect(x, y, 26, 13, 1.5, rgba(darker(colour)))
    g.rect(x + 1, y + 1, 24, 11, 1, rgba(colour))
    g.circle(x + 13, y + 6.5, 4.2, WHITE)
    sign(g, x + 13, y + 6.5, 7, rgba(darker(colour, 0.5)))


def draw_dollar(g, colour):
    g.circle(16, 16, 14, rgba(darker(colour)))
    g.circle(16, 16, 12.5, rgba(colour))
    dollar_sign(g, 16, 16, 18, WHITE)


def draw_euro(g, colour):
    g.circle(16, 16, 14, rgba(darker(colour)))
    g.circle(16, 16, 12.5, rgba(colour))
    g.circle(16, 16, 9, WHITE)
    euro_sign(g, 16, 16, 13, rgba(darker(colour, 0.5)))


def draw_stack(sign):
    def draw(g, colour):
        for i, y in enumerate((17, 12, 7)):
            bill(g, 3 + i, y, colour, sign)
    return draw


def draw_check(g, colour):
    g.rect(1, 8, 30, 17, 1.5, rgba(darker(colour, 0.75)))
    g.rect(2, 9, 28, 15, 1, rgba(colour))
    g.line(4, 19, 18, 19, 1, INK)
    g.line(20, 14, 28, 14, 1, INK)
    g.line(4, 13, 14, 13, 1, INK)
    g.line(20, 21, 23, 18, 1, INK)
    g.line(23, 18, 28, 21, 1, INK)


def draw_credit(g, colour):
    g.rect(1, 7, 30, 19, 2.5, rgba(darker(colour, 0.7)))
    g.rect(2, 8, 28, 17, 2, rgba(colour))
    g.rect(2, 11, 28, 3.5, 0, INK)
    g.rect(5, 17, 5, 4, 1, (220, 190, 90, 255))
    g.line(13, 21, 26, 21, 1, rgba(darker(colour, 0.5)))


def draw_coins(g, colour):
    for x, y in ((11, 19), (21, 19), (16, 11)):
        g.circle(x, y, 8, rgba(darker(colour)))
        g.circle(x, y, 6.8, rgba(colour))
        g.ring(x, y, 5, 0.8, rgba(darker(colour, 0.8)))


def draw_house(g, colour):
    g.polygon([(16, 3), (31, 16), (27, 16), (27, 29), (5, 29), (5, 16), (1, 16)], rgba(darker(colour)))
    g.rect(7, 16, 18, 12, 0, rgba(colour))
    g.polygon([(16, 5), (28, 15.5), (4, 15.5)], (170, 60, 50, 255))
    g.rect(13, 20, 6, 8, 0.5, rgba(darker(colour, 0.5)))
    g.rect(8.5, 18, 3.5, 3.5, 0, GLASS)
    g.rect(20, 18, 3.5, 3.5, 0, GLASS)


def draw_loan(g, colour):
    g.rect(5, 3, 22, 27, 1.5, rgba(darker(colour, 0.75)))
    g.rect(6, 4, 20, 25, 1, WHITE)
    for y in (9, 13, 17):
        g.line(9, y, 23, y, 1, INK)
    g.circle(20, 24, 3.5, rgba(colour))
    dollar_sign(g, 20, 24, 5, WHITE)


def draw_moneybag(g, colour):
    g.circle(16, 20, 10.5, rgba(darker(colour)))
    g.circle(16, 20, 9.5, rgba(colour))
    g.polygon([(11, 4), (21, 4), (18, 10), (14, 10)], rgba(colour))
    g.line(12, 10, 20, 10, 1.6, rgba(darker(colour, 0.5)))
    dollar_sign(g, 16, 20, 11, WHITE)


def draw_pig(g, colour):
    g.circle(15, 18, 11, rgba(darker(colour)))
    g.circle(15, 18, 10, rgba(colour))
    g.polygon([(8, 10), (10, 4), (13, 9)], rgba(darker(colour, 0.85)))
    g.rect(24, 15, 6, 6, 2, rgba(darker(colour, 0.85)))
    g.rect(7, 26, 4, 4, 1, rgba(darker(colour, 0.85)))
    g.rect(18, 26, 4, 4, 1, rgba(darker(colour, 0.85)))
    g.circle(20, 14, 1.2, INK)
    g.rect(11, 8.5, 8, 1.5, 0.5, INK)


def draw_college(g, colour):
    g.polygon([(16, 3), (31, 10), (1, 10)], rgba(darker(colour)))
    g.rect(3, 10, 26, 3, 0, rgba(colour))
    for x in (5, 11, 18.5, 24.5):
        g.rect(x, 13, 2.5, 12, 0, rgba(colour))
    g.rect(2, 25, 28, 4, 0, rgba(darker(colour)))


def vehicle(g, colour, body, cabin, wheels):
    g.polygon(body, rgba(colour))
    g.rect(1, 19, 30, 3, 0, rgba(darker(colour)))
    g.polygon(cabin, GLASS)
    for x in wheels:
        g.circle(x, 24, 3.8, INK)
        g.circle(x, 24, 1.6, (200, 200, 200, 255))


def draw_suv(g, colour):
    vehicle(g, colour, [(2, 24), (2, 13), (7, 7), (24, 7), (30, 14), (30, 24)],
            [(8.5, 9), (23, 9), (26.5, 13.5), (7, 13.5)], (9, 24))


def draw_car(g, colour):
    vehicle(g, colour, [(1, 24), (1, 17), (8, 15), (12, 9), (22, 9), (26, 15), (31, 17), (31, 24)],
            [(13, 11), (21, 11), (24, 15), (10.5, 15)], (8, 24))


def draw_truck(g, colour):
    vehicle(g, colour, [(1, 24), (1, 6), (19, 6), (19, 12), (26, 12), (31, 18), (31, 24)],
            [(20.5, 13.5), (25, 13.5), (28.5, 18), (20.5, 18)], (7, 24))


def draw_wheel_pair(draw, second):
    def both(g, colour):
        draw(g, colour)
        g.circle(second, 24, 3.8, INK)
        g.circle(second, 24, 1.6, (200, 200, 200, 255))
    return both


def draw_chest(g, colour):
    g.rect(2, 8, 28, 21, 2, rgba(darker(colour, 0.65)))
    g.rect(3.5, 9.5, 25, 8, 3, rgba(colour))
    g.rect(3.5, 18.5, 25, 9, 1, rgba(colour))
    g.rect(2, 16.5, 28, 2.5, 0, (214, 170, 40, 255))
    g.rect(14, 15, 4, 6, 1, (214, 170, 40, 255))


def draw_vacation(g, colour):
    g.rect(0, 22, 32, 10, 0, (70, 150, 210, 255))
    g.polygon([(0, 24), (32, 20), (32, 32), (0, 32)], (236, 212, 150, 255))
    g.circle(24, 8, 5, (250, 200, 60, 255))
    g.line(10, 26, 12, 9, 1.6, (130, 84, 48, 255))
    g.polygon([(12, 9), (3, 12), (12, 7), (20, 11)], rgba(colour))


def draw_hospital(g, colour):
    g.rect(3, 6, 26, 24, 1.5, (220, 222, 226, 255))
    g.rect(4, 7, 24, 22, 1, WHITE)
    g.rect(13.5, 10, 5, 14, 0.5, rgba(colour))
    g.rect(9, 14.5, 14, 5, 0.5, rgba(colour))


MOTIFS = {
    "dollar": (draw_dollar, "green"), "euro": (draw_euro, "blue"),
    "dollarstack": (draw_stack(dollar_sign), "green"), "eurostack": (draw_stack(euro_sign), "blue"),
    "check": (draw_check, None), "credit": (draw_credit, None), "coins": (draw_coins, "gold"),
    "house": (draw_house, None), "loan": (draw_loan, "orange"), "moneybag": (draw_moneybag, "tan"),
    "pig": (draw_pig, (240, 160, 180)), "college": (draw_college, "brown"),
    "SUV": (draw_wheel_pair(draw_suv, 23), None), "car": (draw_wheel_pair(draw_car, 24), None),
    "truck": (draw_wheel_pair(draw_truck, 25), None), "chest": (draw_chest, None),
    "vacation": (draw_vacation, "green"), "hospital": (draw_hospital, "red"),
}

# The 92 icons, in the order of the account sheet's icon menu.
ICONS = (["dollar", "euro", "dollarstack", "eurostack"]
         + ["check_" + c for c in ("blue", "gray", "green", "purple", "red", "white", "yellow")]
         + ["credit_" + c for c in ("blue", "coal", "gray", "green", "orange", "purple", "red", "sand", "white",
                                    "yellow")]
         + ["coins", "coins_silver"]
         + ["house_" + c for c in ("blue", "brown", "gray", "green", "red", "tan", "white", "yellow")]
         + ["loan_" + c for c in ("blue", "green", "purple", "red", "yellow")] + ["loan"]
         + ["moneybag_" + c for c in ("blue", "gray", "green", "purple", "red")] + ["moneybag", "moneybag_yellow"]
         + ["pig_" + c for c in ("blue", "gold", "green", "orange")] + ["pig", "pig_purple", "pig_silver"]
         + ["college"] + ["college_" + c for c in ("blue", "green", "purple", "red", "white", "yellow")]
         + ["SUV_" + c for c in ("black", "blue", "gray", "green", "red", "tan", "white", "yellow")]
         + ["car_" + c for c in ("black", "blue", "gray", "green", "red", "tan", "white", "yellow")]
         + ["truck_" + c for c in ("black", "blue", "gray", "green", "red", "tan", "white", "yellow")]
         + ["chest_" + c for c in ("black", "blue", "brown", "gray", "green", "purple", "red", "yellow")]
         + ["vacation", "hospital"])


def draw_icon(name, size):
    motif, _, colour_name = name.partition("_")
    draw, default = MOTIFS[motif]
    colour = COLOURS[colour_name] if colour_name else (default if isinstance(default, tuple)
                                                       else COLOURS[default])
    # The large twins are sampled more coarsely: their edges are smooth at that size anyway.
    canvas.SCALE = 4 if size <= 32 else 2
    c = canvas.Canvas(size, size)
    draw(Grid(c, size), colour)
    return c.png()


def removal_layers():
    """The removal question's icon: a red disc behind the account's icon and a minus badge over it."""
    canvas.SCALE = 2
    size = 128
    back = canvas.Canvas(size, size)
    g = Grid(back, size)
    g.circle(16, 16, 15.5, (200, 56, 50, 90))
    g.ring(16, 16, 15.5, 1.2, (200, 56, 50, 200))
    front = canvas.Canvas(size, size)
    g = Grid(front, size)
    g.circle(25, 25, 6.5, WHITE)
    g.circle(25, 25, 5.5, (200, 56, 50, 255))
    g.rect(21, 24, 8, 2, 0.6, WHITE)
    return back.png(), front.png()


def removal_badge():
    """The entry removal questions' corner badge: a white-rimmed red disc with a minus, 24 pixels."""
    canvas.SCALE = 4
    size = 24
    badge = canvas.Canvas(size, size)
    g = Grid(badge, size)
    g.circle(16, 16, 15.5, WHITE)
    g.circle(16, 16, 13, (200, 56, 50, 255))
    g.rect(8, 14, 16, 4, 1.2, WHITE)
    return badge.png()


def main():
    resources = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "resources")
    folder = os.path.join(resources, "images", "accounticons")
    os.makedirs(folder, exist_ok=True)
    assert len(ICONS) == 92, len(ICONS)
    for name in ICONS:
        for size, suffix in ((32, ""), (128, "_128")):
            with open(os.path.join(folder, "accounticon_%s%s.png" % (name, suffix)), "wb") as out:
                out.write(draw_icon(name, size))
    back, front = removal_layers()
    for name, data in (("alert_removebackground", back), ("alert_removeforeground", front),
                       ("alert_remove", removal_badge())):
        with open(os.path.join(resources, "images", name + ".png"), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
