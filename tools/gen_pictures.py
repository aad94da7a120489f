#!/usr/bin/env python3
"""Draws every picture the game loads by resource path into
content/pictures/<path>.png. Deterministic (no randomness without a fixed
seed, no time stamps in the files), standard library only, so the committed
output can be regenerated bit for bit:

    python3 tools/gen_pictures.py [content_dir]

Shapes are drawn as signed distance fields with one pixel of anti-aliasing.
Fully transparent pixels keep the colour of the shape beside them, so linear
filtering does not bleed dark fringes into tinted sprites."""
import math
import os
import random
import sys

from pngkit import write_png_raw

# --- PNG ---------------------------------------------------------------------


def write_png(path, width, height, pixels):
    """pixels: list of (r, g, b, a) floats 0..1, rows top to bottom."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            r, g, b, a = pixels[y * width + x]
            raw += bytes((clamp8(r), clamp8(g), clamp8(b), clamp8(a)))
    write_png_raw(path, width, height, raw, 4)

def clamp8(v):
    return max(0, min(255, int(round(v * 255))))


# --- canvas ------------------------------------------------------------------


def hexc(s, a=1.0):
    s = s.lstrip("#")
    return (int(s[0:2], 16) / 255, int(s[2:4], 16) / 255, int(s[4:6], 16) / 255, a)


class Canvas:
    def __init__(self, w, h, bleed=(1, 1, 1)):
        self.w, self.h = w, h
        self.px = [(bleed[0], bleed[1], bleed[2], 0.0)] * (w * h)

    def blend(self, x, y, c, cov):
        if cov <= 0:
            return
        i = y * self.w + x
        r, g, b, a = self.px[i]
        sa = c[3] * cov
        oa = sa + a * (1 - sa)
        if oa <= 0:
            return
        if a <= 0:
            self.px[i] = (c[0], c[1], c[2], oa)
            return
        self.px[i] = (
            (c[0] * sa + r * a * (1 - sa)) / oa,
            (c[1] * sa + g * a * (1 - sa)) / oa,
            (c[2] * sa + b * a * (1 - sa)) / oa,
            oa,
        )

    def fill(self, sdf, color, bbox=None, shade=None):
        """sdf(x, y) -> distance in pixels (negative inside). shade(x, y, c)
        may vary the colour (gradients)."""
        x0, y0, x1, y1 = bbox or (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0) - 2), max(0, int(y0) - 2)
        x1, y1 = min(self.w, int(x1) + 3), min(self.h, int(y1) + 3)
        for y in range(y0, y1):
            for x in range(x0, x1):
                d = sdf(x + 0.5, y + 0.5)
                cov = 0.5 - d
                if cov <= 0:
                    continue
                c = shade(x + 0.5, y + 0.5, color) if shade else color
                self.blend(x, y, c, min(1.0, cov))

    def save(self, root, path):
        write_png(os.path.join(root, "pictures", path + ".png"), self.w, self.h, self.px)


# --- distance functions (pixels) ----------------------------------------------


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def rrect(x0, y0, x1, y1, radius):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2

    def f(x, y):
        qx = abs(x - cx) - hx + radius
        qy = abs(y - cy) - hy + radius
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius

    return f


def segment(ax, ay, bx, by, width):
    def f(x, y):
        px, py, dx, dy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy or 1)))
        return math.hypot(px - dx * t, py - dy * t) - width / 2

    return f


def polyline(points, width):
    segs = [segment(*points[i], *points[i + 1], width) for i in range(len(points) - 1)]
    return lambda x, y: min(s(x, y) for s in segs)


def polygon(points):
    n = len(points)

    def f(x, y):
        d = float("inf")
        inside = False
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy or 1)))
            d = min(d, math.hypot(x - ax - dx * t, y - ay - dy * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * dx / (by - ay):
                inside = not inside
        return -d if inside else d

    return f


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def star_points(cx, cy, r_out, r_in, n=5, rot=-math.pi / 2):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def vgradient(top, bottom, y0, y1):
    def shade(x, y, c):
        t = max(0.0, min(1.0, (y - y0) / ((y1 - y0) or 1)))
        return tuple(top[i] + (bottom[i] - top[i]) * t for i in range(3)) + (c[3],)

    return shade


# --- a tiny block font for labels on promotional art --------------------------

GLYPHS = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "C": ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "G": ["01111", "10000", "10000", "10111", "10001", "10001", "01111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "W": ["10001", "10001", "10001", "10101", "10101", "11011", "10001"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "Z": ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    " ": ["00000"] * 7,
}


def label(cv, text, cx, cy, cell, color):
    width = len(text) * 6 - 1
    x0 = cx - width * cell / 2
    y0 = cy - 7 * cell / 2
    for i, ch in enumerate(text):
        rows = GLYPHS[ch]
        for ry, row in enumerate(rows):
            for rx, bit in enumerate(row):
                if bit == "1":
                    gx = x0 + (i * 6 + rx) * cell
                    gy = y0 + ry * cell
                    cv.fill(rrect(gx, gy, gx + cell, gy + cell, cell * 0.2), color, (gx, gy, gx + cell, gy + cell))


# --- the pictures -------------------------------------------------------------

WHITE = (1, 1, 1, 1)
DARK = hexc("1B1F24")
GOLD = hexc("FFC21A")
GOLD_EDGE = hexc("B07800")
GREEN = hexc("2DB34A")
RED = hexc("D93A2B")


def star(root, path, filled):
    s = 128
    cv = Canvas(s, s, GOLD[:3] if filled else (0.4, 0.4, 0.4))
    pts = star_points(64, 68, 60, 25)
    inner = star_points(64, 68, 46, 19)
    if filled:
        cv.fill(polygon(pts), GOLD_EDGE)
        cv.fill(polygon(inner), GOLD, shade=vgradient(hexc("FFE680"), hexc("FFB000"), 20, 110))
    else:
        cv.fill(polygon(pts), hexc("2A2E33", 0.9))
        cv.fill(subtract(polygon(pts), polygon(inner)), hexc("8A9099"))
    cv.save(root, path)


def tick(root, path):
    cv = Canvas(128, 128, GREEN[:3])
    cv.fill(circle(64, 64, 60), GREEN)
    cv.fill(polyline([(34, 66), (55, 88), (96, 42)], 14), WHITE)
    cv.save(root, path)


def cross_icon(root, path, bg=RED, size=128, stroke=14):
    cv = Canvas(size, size, bg[:3])
    c = size / 2
    cv.fill(circle(c, c, size * 0.47), bg)
    k = size * 0.22
    cv.fill(union(segment(c - k, c - k, c + k, c + k, stroke), segment(c - k, c + k, c + k, c - k, stroke)), WHITE)
    cv.save(root, path)


def lock(root, path):
    cv = Canvas(128, 128, (0.85, 0.85, 0.9))
    cv.fill(subtract(rrect(36, 14, 92, 80, 28), rrect(48, 26, 80, 80, 16)), hexc("C9CED6"))
    cv.fill(rrect(24, 54, 104, 118, 12), hexc("E8B93A"), shade=vgradient(hexc("F6D36B"), hexc("C48E17"), 54, 118))
    cv.fill(union(circle(64, 80, 9), rrect(60, 82, 68, 102, 3)), hexc("4A3A10"))
    cv.save(root, path)


def crosshair(root, path):
    cv = Canvas(64, 64)
    arms = [((32, 6), (32, 24)), ((32, 40), (32, 58)), ((6, 32), (24, 32)), ((40, 32), (58, 32))]
    # A wide, nearly opaque dark rim: the white arms alone vanish against
    # the pale sky and sunlit concrete, the rim alone against dark ground.
    outline = union(*[segment(*a, *b, 9) for a, b in arms], circle(32, 32, 5))
    cv.fill(outline, (0, 0, 0, 0.9))
    cv.fill(union(*[segment(*a, *b, 4) for a, b in arms], circle(32, 32, 2.5)), WHITE)
    cv.save(root, path)


def damage_mark(root, path, k, directions):
    """A red wedge pointing outward from the crosshair, k/directions of a
    turn clockwise from straight up; dark rimmed so it reads on the sky."""
    cv = Canvas(64, 64, (0.7, 0.05, 0.05))
    a = 2 * math.pi * k / directions
    ox, oy = math.sin(a), -math.cos(a)  # outward, y down
    px, py = -oy, ox                    # across
    tip = (32 + ox * 22, 32 + oy * 22)
    left = (32 - ox * 10 + px * 20, 32 - oy * 10 + py * 20)
    notch = (32 - ox * 2, 32 - oy * 2)
    right = (32 - ox * 10 - px * 20, 32 - oy * 10 - py * 20)
    wedge = polygon([tip, left, notch, right])
    cv.fill(lambda x, y: wedge(x, y) - 3, (0, 0, 0, 0.75))
    cv.fill(wedge, hexc("E0281E"))
    cv.save(root, path)


def hitmarker(root, path):
    cv = Canvas(64, 64)
    arms = [((12, 12), (24, 24)), ((52, 12), (40, 24)), ((12, 52), (24, 40)), ((52, 52), (40, 40))]
    cv.fill(union(*[segment(*a, *b, 7) for a, b in arms]), (0, 0, 0, 0.5))
    cv.fill(union(*[segment(*a, *b, 4) for a, b in arms]), WHITE)
    cv.save(root, path)


def reticle(root, path, kind):
    cv = Canvas(64, 64)
    cv.fill(ring(32, 32, 22, 7), (0, 0, 0, 0.5))
    cv.fill(ring(32, 32, 22, 4), WHITE)
    if kind == "pickup":
        cv.fill(union(segment(32, 22, 32, 42, 5), segment(22, 32, 42, 32, 5)), WHITE)
    elif kind == "none":
        cv.fill(segment(17, 47, 47, 17, 5), WHITE)
    elif kind == "swap":
        cv.fill(polyline([(20, 28), (44, 28), (38, 22)], 4), WHITE)
        cv.fill(polyline([(44, 38), (20, 38), (26, 44)], 4), WHITE)
    cv.save(root, path)


def segment_pic(root, path, color, bg):
    cv = Canvas(64, 32, color[:3])
    if bg:
        cv.fill(rrect(1, 1, 63, 31, 6), (0, 0, 0, 0.55))
        cv.fill(subtract(rrect(1, 1, 63, 31, 6), rrect(4, 4, 60, 28, 4)), (1, 1, 1, 0.6))
    else:
        cv.fill(rrect(4, 4, 60, 28, 4), color, shade=vgradient(tuple(min(1, c * 1.3) for c in color[:3]), color[:3], 4, 28))
    cv.save(root, path)


def round_button(root, path, icon, size=256, base=hexc("FFFFFF", 0.9)):
    cv = Canvas(size, size)
    c = size / 2
    cv.fill(circle(c, c, size * 0.47), (0, 0, 0, 0.45))
    cv.fill(ring(c, c, size * 0.44, size * 0.035), base)
    icon(cv, c, size)
    cv.save(root, path)


def icon_fire(cv, c, s):
    cv.fill(ring(c, c, s * 0.2, s * 0.04), WHITE)
    for a in range(4):
        ang = a * math.pi / 2
        cv.fill(segment(c + math.cos(ang) * s * 0.12, c + math.sin(ang) * s * 0.12,
                        c + math.cos(ang) * s * 0.32, c + math.sin(ang) * s * 0.32, s * 0.04), WHITE)
    cv.fill(circle(c, c, s * 0.04), hexc("FF5533"))


def icon_arrow(direction):
    def draw(cv, c, s):
        k = s * 0.2
        pts = [(c - k, c + k * 0.3), (c, c - k), (c + k, c + k * 0.3)]
        if direction == "down":
            pts = [(x, 2 * c - y) for x, y in pts]
        cv.fill(polyline(pts, s * 0.07), WHITE)
        cv.fill(segment(c, c - k * 0.6 if direction == "up" else c + k * 0.6, c, c + k if direction == "up" else c - k,
                        s * 0.07), WHITE)
    return draw


def icon_sprint(cv, c, s):
    k = s * 0.13
    for off in (-k * 0.9, k * 0.9):
        cv.fill(polyline([(c + off - k * 0.7, c - k), (c + off + k * 0.5, c), (c + off - k * 0.7, c + k)], s * 0.06), WHITE)


def icon_zoom(cv, c, s):
    cv.fill(ring(c - s * 0.04, c - s * 0.04, s * 0.15, s * 0.05), WHITE)
    cv.fill(segment(c + s * 0.07, c + s * 0.07, c + s * 0.2, c + s * 0.2, s * 0.07), WHITE)


def icon_swap(cv, c, s):
    k = s * 0.2
    cv.fill(polyline([(c - k, c - k * 0.35), (c + k, c - k * 0.35), (c + k * 0.55, c - k * 0.8)], s * 0.05), WHITE)
    cv.fill(polyline([(c + k, c + k * 0.35), (c - k, c + k * 0.35), (c - k * 0.55, c + k * 0.8)], s * 0.05), WHITE)


def icon_reload(cv, c, s):
    r = s * 0.17
    pts = [(c + r * math.cos(a / 20 * 1.6 * math.pi), c + r * math.sin(a / 20 * 1.6 * math.pi)) for a in range(21)]
    cv.fill(polyline(pts, s * 0.05), WHITE)
    ex, ey = pts[-1]
    cv.fill(polygon([(ex + s * 0.07, ey), (ex - s * 0.06, ey - s * 0.06), (ex - s * 0.04, ey + s * 0.08)]), WHITE)


def icon_pause(cv, c, s):
    cv.fill(union(rrect(c - s * 0.14, c - s * 0.18, c - s * 0.04, c + s * 0.18, s * 0.02),
                  rrect(c + s * 0.04, c - s * 0.18, c + s * 0.14, c + s * 0.18, s * 0.02)), WHITE)


def panel(root, path, fill, edge, w=256, h=256, r=28):
    cv = Canvas(w, h, fill[:3])
    cv.fill(rrect(0, 0, w, h, r), edge)
    cv.fill(rrect(4, 4, w - 4, h - 4, r - 4), fill)
    cv.save(root, path)


def button(root, path):
    # White so widgets tint it; a darker rim and a soft top highlight give it depth.
    w, h = 256, 96
    cv = Canvas(w, h)
    cv.fill(rrect(0, 2, w, h, 22), (0, 0, 0, 0.35))
    cv.fill(rrect(0, 0, w, h - 4, 22), hexc("D8DCE2"))
    cv.fill(rrect(4, 4, w - 4, h - 8, 18), WHITE, shade=vgradient((1, 1, 1), hexc("E6E9EE")[:3], 4, h - 8))
    cv.save(root, path)


def coin(root, path):
    cv = Canvas(128, 128, GOLD[:3])
    cv.fill(circle(64, 64, 60), GOLD_EDGE)
    cv.fill(circle(64, 64, 52), GOLD, shade=vgradient(hexc("FFE680"), hexc("F0A800"), 12, 116))
    cv.fill(ring(64, 64, 40, 5), hexc("D99A00"))
    label(cv, "S", 64, 64, 7, hexc("A06C00"))
    cv.fill(segment(64, 30, 64, 98, 6), hexc("A06C00"))
    cv.save(root, path)


def gear(root, path):
    cv = Canvas(128, 128)
    teeth = union(*[rrect(56, 8, 72, 36, 4)] * 1)
    pts = []
    for i in range(48):
        a = i / 48 * 2 * math.pi
        r = 54 if (i // 3) % 2 == 0 else 42
        pts.append((64 + r * math.cos(a), 64 + r * math.sin(a)))
    cv.fill(subtract(polygon(pts), circle(64, 64, 16)), WHITE)
    del teeth
    cv.save(root, path)


def back_arrow(root, path):
    cv = Canvas(128, 128)
    cv.fill(union(polyline([(70, 30), (36, 64), (70, 98)], 14), segment(40, 64, 98, 64, 14)), WHITE)
    cv.save(root, path)


def vignette(root, path):
    s = 128
    cv = Canvas(s, s)
    for y in range(s):
        for x in range(s):
            dx, dy = (x + 0.5) / s * 2 - 1, (y + 0.5) / s * 2 - 1
            d = math.hypot(dx, dy) / math.sqrt(2)
            cv.px[y * s + x] = (1, 1, 1, max(0.0, min(1.0, (d - 0.35) / 0.65)) ** 1.5)
    cv.save(root, path)


def soft(root, path, size, core, falloff=2.0):
    cv = Canvas(size, size)
    for y in range(size):
        for x in range(size):
            d = math.hypot((x + 0.5) / size * 2 - 1, (y + 0.5) / size * 2 - 1)
            a = max(0.0, 1 - d) ** falloff
            cv.px[y * size + x] = (core[0], core[1], core[2], a)
    cv.save(root, path)


def smoke(root, path, rng):
    s = 64
    cv = Canvas(s, s, (0.8, 0.8, 0.8))
    blobs = [(rng.uniform(20, 44), rng.uniform(20, 44), rng.uniform(8, 16)) for _ in range(7)]
    for y in range(s):
        for x in range(s):
            a = 0.0
            for bx, by, br in blobs:
                d = math.hypot(x + 0.5 - bx, y + 0.5 - by) / br
                a += max(0.0, 1 - d) ** 2 * 0.55
            edge = max(0.0, 1 - math.hypot((x + 0.5) / s * 2 - 1, (y + 0.5) / s * 2 - 1))
            cv.px[y * s + x] = (0.82, 0.82, 0.82, min(1.0, a) * min(1.0, edge * 2))
    cv.save(root, path)


def muzzle(root, path):
    s = 128
    cv = Canvas(s, s, (1, 0.85, 0.4))
    cv.fill(polygon(star_points(64, 64, 60, 16, 7, 0.2)), hexc("FF9A20", 0.85))
    cv.fill(polygon(star_points(64, 64, 38, 12, 7, 0.6)), hexc("FFE08A"))
    cv.fill(circle(64, 64, 12), WHITE)
    cv.save(root, path)


def bullet_hole(root, path):
    cv = Canvas(64, 64, (0.1, 0.1, 0.1))
    cv.fill(circle(32, 32, 20), (0.15, 0.13, 0.12, 0.45))
    rng = random.Random(11)
    cracks = []
    for i in range(6):
        a = i / 6 * 2 * math.pi + rng.uniform(-0.3, 0.3)
        cracks.append(segment(32, 32, 32 + math.cos(a) * rng.uniform(14, 24), 32 + math.sin(a) * rng.uniform(14, 24), 2))
    cv.fill(union(*cracks), (0.1, 0.09, 0.08, 0.7))
    cv.fill(circle(32, 32, 7), (0.03, 0.03, 0.03, 1))
    cv.save(root, path)


def splat(root, path, color, rng, n=9):
    s = 128
    cv = Canvas(s, s, color[:3])
    blobs = [circle(64, 64, 26)]
    for _ in range(n):
        a = rng.uniform(0, 2 * math.pi)
        d = rng.uniform(20, 46)
        blobs.append(circle(64 + math.cos(a) * d, 64 + math.sin(a) * d, rng.uniform(5, 14)))
    cv.fill(union(*blobs), color)
    cv.save(root, path)


PROMO = [
    ("Icon1", hexc("E0453A"), hexc("7A1410"), "star"),
    ("Icon2", hexc("2F86E0"), hexc("0E3A70"), "target"),
    ("Icon3", hexc("37B35A"), hexc("0F5226"), "tank"),
    ("Icon4", hexc("F0A020"), hexc("7A4A00"), "heli"),
]


def emblem(cv, kind, cx, cy, s, color):
    if kind == "star":
        cv.fill(polygon(star_points(cx, cy, s, s * 0.42)), color)
    elif kind == "target":
        cv.fill(union(ring(cx, cy, s * 0.8, s * 0.16), ring(cx, cy, s * 0.4, s * 0.16), circle(cx, cy, s * 0.12)), color)
    elif kind == "tank":
        cv.fill(union(rrect(cx - s, cy - s * 0.1, cx + s, cy + s * 0.45, s * 0.2),
                      rrect(cx - s * 0.45, cy - s * 0.5, cx + s * 0.35, cy, s * 0.15),
                      segment(cx + s * 0.2, cy - s * 0.3, cx + s * 1.05, cy - s * 0.45, s * 0.14)), color)
    else:
        cv.fill(union(rrect(cx - s * 0.55, cy - s * 0.25, cx + s * 0.45, cy + s * 0.35, s * 0.3),
                      segment(cx + s * 0.3, cy, cx + s * 1.05, cy - s * 0.1, s * 0.14),
                      segment(cx - s, cy - s * 0.45, cx + s, cy - s * 0.45, s * 0.08),
                      segment(cx, cy - s * 0.45, cx, cy - s * 0.25, s * 0.1)), color)


def promo_icon(root, path, top, bottom, kind, number):
    s = 128
    cv = Canvas(s, s, top[:3])
    cv.fill(rrect(2, 2, 126, 126, 26), top, shade=vgradient(top[:3], bottom[:3], 2, 126))
    emblem(cv, kind, 64, 58, 34, WHITE)
    label(cv, str(number), 104, 104, 3, (1, 1, 1, 0.9))
    cv.save(root, path)


def promo_ad(root, path, top, bottom, kind, number):
    w, h = 480, 270
    cv = Canvas(w, h, top[:3])
    cv.fill(rrect(0, 0, w, h, 1), top, shade=vgradient(top[:3], bottom[:3], 0, h))
    for i in range(6):
        cv.fill(segment(-40 + i * 110, h + 20, 80 + i * 110, -20, 28), (1, 1, 1, 0.06))
    emblem(cv, kind, 130, 128, 62, WHITE)
    label(cv, "GAME " + str(number), 330, 100, 6, WHITE)
    label(cv, "PLAY FREE", 330, 160, 4, (1, 1, 1, 0.85))
    cv.save(root, path)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    rng = random.Random(1234)
    # Results and level selection
    tick(root, "Graphics/GamePlay/Tick")
    cross_icon(root, "Graphics/GamePlay/Cross")
    for folder in ("GamePlay", "GameMenu"):
        star(root, "Graphics/%s/GoldStar" % folder, True)
        star(root, "Graphics/%s/EmptyStar" % folder, False)
    lock(root, "Graphics/GameMenu/Lock")
    panel(root, "Graphics/GameMenu/LevelButton", hexc("2C3E50"), hexc("7F9BB5"), 160, 160, 24)
    highlight = Canvas(160, 160, GOLD[:3])
    highlight.fill(subtract(rrect(0, 0, 160, 160, 28), rrect(8, 8, 152, 152, 22)), GOLD)
    highlight.save(root, "Graphics/GameMenu/Highlight")
    coin(root, "Graphics/GameMenu/Cash")
    # HUD
    crosshair(root, "Graphics/GamePlay/Crosshair")
    for k in range(16):
        damage_mark(root, "Graphics/GamePlay/DamageMark%02d" % k, k, 16)
    hitmarker(root, "Graphics/GamePlay/Hitmarker")
    reticle(root, "Graphics/GamePlay/PickupReticle", "pickup")
    reticle(root, "Graphics/GamePlay/NoPickupReticle", "none")
    reticle(root, "Graphics/GamePlay/SwapReticle", "swap")
    segment_pic(root, "Graphics/GamePlay/HealthSegment", hexc("000000"), True)
    segment_pic(root, "Graphics/GamePlay/HealthFill", hexc("3CCB4E"), False)
    vignette(root, "Graphics/GamePlay/PainFlash")
    round_button(root, "Graphics/GamePlay/Fire", icon_fire)
    round_button(root, "Graphics/GamePlay/Zoom", icon_zoom)
    round_button(root, "Graphics/GamePlay/Jump", icon_arrow("up"))
    round_button(root, "Graphics/GamePlay/Crouch", icon_arrow("down"))
    round_button(root, "Graphics/GamePlay/Sprint", icon_sprint)
    round_button(root, "Graphics/GamePlay/Weapon", icon_swap)
    round_button(root, "Graphics/GamePlay/Reload", icon_reload)
    round_button(root, "Graphics/GamePlay/Pause", icon_pause, 128)
    # Generic widgets (white, tinted by their Image colour)
    button(root, "Graphics/UI/Button")
    panel(root, "Graphics/UI/Panel", hexc("1E252D", 0.94), hexc("5C6B7A"))
    panel(root, "Graphics/UI/SliderTrack", hexc("000000", 0.5), hexc("FFFFFF", 0.5), 256, 24, 12)
    panel(root, "Graphics/UI/SliderFill", hexc("FFFFFF"), hexc("FFFFFF"), 256, 24, 12)
    knob = Canvas(64, 64)
    knob.fill(circle(32, 33, 28), (0, 0, 0, 0.4))
    knob.fill(circle(32, 31, 26), WHITE, shade=vgradient((1, 1, 1), hexc("D0D4DA")[:3], 5, 57))
    knob.save(root, "Graphics/UI/SliderHandle")
    cross_icon(root, "Graphics/UI/Close", hexc("333A42"), 96, 10)
    back_arrow(root, "Graphics/UI/Back")
    gear(root, "Graphics/UI/Settings")
    # On-screen stick and buttons, ad views
    base = Canvas(256, 256)
    base.fill(circle(128, 128, 124), (1, 1, 1, 0.18))
    base.fill(ring(128, 128, 120, 6), WHITE)
    base.save(root, "Graphics/Touch/StickBase")
    knob = Canvas(128, 128)
    knob.fill(circle(64, 64, 60), (1, 1, 1, 0.85), shade=vgradient((1, 1, 1), hexc("C8CDD4")[:3], 4, 124))
    knob.save(root, "Graphics/Touch/StickKnob")
    touch = Canvas(128, 128)
    touch.fill(circle(64, 64, 60), (0, 0, 0, 0.35))
    touch.fill(ring(64, 64, 58, 5), WHITE)
    touch.save(root, "Graphics/Touch/Button")
    cross_icon(root, "Graphics/Ads/Close", hexc("22272E"), 96, 9)
    # World effects
    bullet_hole(root, "Graphics/Decals/BulletHole")
    splat(root, "Graphics/Decals/Blood", hexc("7A0A0A", 0.9), rng)
    splat(root, "Graphics/Decals/Scorch", hexc("141210", 0.8), rng, 14)
    smoke(root, "Graphics/Particles/Smoke", rng)
    soft(root, "Graphics/Particles/Spark", 32, (1, 0.85, 0.5), 1.5)
    soft(root, "Graphics/Particles/Dust", 32, (0.75, 0.68, 0.55), 2.5)
    muzzle(root, "Graphics/Particles/MuzzleFlash")
    # Cross-promotion: picture N stands for promoted game N
    for i, (name, top, bottom, kind) in enumerate(PROMO, start=1):
        promo_icon(root, "Graphics/GamesPromotion/Icons/Icon%d" % i, top, bottom, kind, i)
        promo_ad(root, "Graphics/GamesPromotion/Ads/Ad%d" % i, top, bottom, kind, i)
        # The second promotion table has other games: other colours, same emblems.
        promo_icon(root, "Graphics/Icon%d" % i, bottom, top, PROMO[(i) % 4][3], i)


if __name__ == "__main__":
    main()
