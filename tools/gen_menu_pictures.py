#!/usr/bin/env python3
"""Draws the menu's own pictures into content/pictures/: the focus ring the
keyboard and pad selection shows (Graphics/UI/FocusRing). Uses the drawing
kit of gen_pictures.py; deterministic, standard library only:

    python3 tools/gen_menu_pictures.py [content_dir]"""
import os
import sys

import gen_pictures as gp

def focus_ring(root):
    cv = gp.Canvas(128, 128, gp.GOLD[:3])
    cv.fill(gp.subtract(gp.rrect(2, 2, 126, 126, 22), gp.rrect(10, 10, 118, 118, 16)), gp.GOLD)
    cv.fill(gp.subtract(gp.rrect(10, 10, 118, 118, 16), gp.rrect(13, 13, 115, 115, 14)), (1, 1, 1, 0.9))
    cv.save(root, "Graphics/UI/FocusRing")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    focus_ring(root)


if __name__ == "__main__":
    main()
