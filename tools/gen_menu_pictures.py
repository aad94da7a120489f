#!/usr/bin/env python3
"""Draws the menu's own pictures into content/pictures/: the six weapons of
the shop seen from the side (Graphics/GameMenu/Weapons/<Name>) and the focus
ring the keyboard and pad selection shows (Graphics/UI/FocusRing). Uses the
drawing kit of gen_pictures.py; deterministic, standard library only:

    python3 tools/gen_menu_pictures.py [content_dir]"""
import os
import sys

import gen_pictures as gp

W, H = 512, 192
METAL = gp.hexc("3A4048")
DARK = gp.hexc("22262B")
LIGHT = gp.hexc("6C7682")

# Side-view parts per weapon, in picture pixels (x right, y down): the
# receiver's length and height, barrel length, stock kind, magazine kind,
# optic, and a furniture colour.
WEAPONS = {
    "SCRifle": dict(body=(150, 330, 70, 108), barrel=470, stock="rifle", mag="box", optic="scope", wood="6B4A2E"),
    "AMRifle": dict(body=(140, 340, 72, 110), barrel=500, stock="rifle", mag="long", optic="bigscope", wood="4A5038"),
    "CQ16": dict(body=(160, 330, 74, 110), barrel=440, stock="carbine", mag="curved", optic="dot", wood="2B2F33"),
    "SMG": dict(body=(190, 320, 76, 112), barrel=400, stock="fold", mag="stick", optic=None, wood="2B2F33"),
    "SMG3": dict(body=(180, 330, 72, 110), barrel=410, stock="carbine", mag="stick", optic="dot", wood="394048"),
    "Slugger": dict(body=(150, 320, 74, 106), barrel=490, stock="rifle", mag=None, optic=None, wood="7A4A24"),
}


def metal_shade(y0, y1):
    return gp.vgradient(LIGHT[:3], DARK[:3], y0, y1)


def stock(cv, kind, x, y0, y1, wood):
    colour = gp.hexc(wood)
    if kind == "rifle":
        pts = [(x, y0 + 4), (x, y1 - 10), (24, y1 + 22), (16, y1 + 6), (16, y0 + 24), (28, y0 + 10)]
    elif kind == "carbine":
        pts = [(x, y0 + 6), (x, y0 + 28), (40, y0 + 40), (40, y1 + 14), (22, y1 + 14), (22, y0 + 6)]
    else:  # a folding wire stock
        cv.fill(gp.polyline([(x, y0 + 12), (60, y0 + 12), (60, y1 + 6), (x - 10, y1 - 4)], 7), METAL)
        return
    cv.fill(gp.polygon(pts), colour, shade=gp.vgradient(tuple(min(1, c * 1.3) for c in colour[:3]), colour[:3], y0, y1 + 20))


def magazine(cv, kind, x, y):
    if kind is None:
        return
    shapes = {
        "box": [(x, y), (x + 34, y), (x + 30, y + 44), (x + 4, y + 44)],
        "long": [(x, y), (x + 30, y), (x + 30, y + 58), (x, y + 58)],
        "curved": [(x, y), (x + 32, y), (x + 44, y + 56), (x + 14, y + 62)],
        "stick": [(x, y), (x + 24, y), (x + 24, y + 66), (x, y + 66)],
    }
    cv.fill(gp.polygon(shapes[kind]), DARK, shade=metal_shade(y, y + 66))


def optic(cv, kind, x0, x1, y):
    if kind in ("scope", "bigscope"):
        r = 13 if kind == "scope" else 17
        cv.fill(gp.rrect(x0, y - r - 14, x1, y - 14 + r, r), DARK, shade=metal_shade(y - 2 * r, y))
        cv.fill(gp.rrect(x0 + 30, y - 16, x0 + 46, y, 3), METAL)
        cv.fill(gp.rrect(x1 - 46, y - 16, x1 - 30, y, 3), METAL)
    elif kind == "dot":
        cv.fill(gp.rrect((x0 + x1) / 2 - 24, y - 30, (x0 + x1) / 2 + 24, y, 6), DARK)
        cv.fill(gp.circle((x0 + x1) / 2 + 10, y - 16, 4), gp.hexc("E0453A"))


def weapon(root, name, spec):
    cv = gp.Canvas(W, H, METAL[:3])
    bx0, bx1, by0, by1 = spec["body"]
    stock(cv, spec["stock"], bx0, by0, by1, spec["wood"])
    # Barrel and handguard.
    cv.fill(gp.rrect(bx1 - 10, by0 + 12, spec["barrel"], by0 + 24, 4), DARK)
    cv.fill(gp.rrect(bx1 - 10, by0 + 6, bx1 + (spec["barrel"] - bx1) * 0.55, by0 + 34, 6), METAL,
            shade=metal_shade(by0, by0 + 34))
    cv.fill(gp.rrect(spec["barrel"] - 14, by0 + 8, spec["barrel"] + 4, by0 + 28, 3), DARK)
    # Receiver, grip and trigger guard.
    cv.fill(gp.rrect(bx0, by0, bx1, by1, 8), METAL, shade=metal_shade(by0, by1))
    cv.fill(gp.polygon([(bx0 + 40, by1 - 4), (bx0 + 70, by1 - 4), (bx0 + 62, by1 + 50), (bx0 + 34, by1 + 46)]), DARK)
    cv.fill(gp.ring(bx0 + 92, by1 + 8, 14, 5), DARK)
    magazine(cv, spec["mag"], bx0 + 120, by1 - 2)
    optic(cv, spec["optic"], bx0 + 30, bx1 - 20, by0)
    cv.fill(gp.segment(bx0 + 10, by0 + 10, bx1 - 12, by0 + 10, 3), (1, 1, 1, 0.25))
    cv.save(root, "Graphics/GameMenu/Weapons/" + name)


def focus_ring(root):
    cv = gp.Canvas(128, 128, gp.GOLD[:3])
    cv.fill(gp.subtract(gp.rrect(2, 2, 126, 126, 22), gp.rrect(10, 10, 118, 118, 16)), gp.GOLD)
    cv.fill(gp.subtract(gp.rrect(10, 10, 118, 118, 16), gp.rrect(13, 13, 115, 115, 14)), (1, 1, 1, 0.9))
    cv.save(root, "Graphics/UI/FocusRing")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    for name, spec in WEAPONS.items():
        weapon(root, name, spec)
    focus_ring(root)


if __name__ == "__main__":
    main()
