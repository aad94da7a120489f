#!/usr/bin/env python3
"""Paints the tileable surface textures of the world into
content/pictures/Textures/<Name>.png. Deterministic (every random draw comes
from a generator seeded by the texture's name), standard library only, so the
committed output can be regenerated bit for bit:

    python3 tools/gen_textures.py [content_dir]

Every texture wraps at its edges: noise is drawn on a lattice that repeats
with the picture, and patterns (bricks, planks, ribs) divide its size. The
colours are the surface's own, so materials use them with a white tint; the
style is flat and low-contrast, as a small low-poly game wants, with enough
variation that a large field does not read as one flat colour. The surfaces
also get a normal map (<Name>_Normal.png) for presets that light per pixel."""
import math
import os
import random
import sys
import zlib

from pngkit import write_png_raw

SIZE = 128


def write_png(path, size, rows, channels=3):
    """rows: list of bytearrays of RGB (or RGBA) bytes, top to bottom."""
    raw = bytearray()
    for row in rows:
        raw.append(0)
        raw += row
    write_png_raw(path, size, size, raw, channels)

class Noise:
    """Periodic value noise: `cells` lattice cells across the picture."""

    def __init__(self, seed, cells):
        rng = random.Random(seed)
        self.cells = cells
        self.v = [rng.random() for _ in range(cells * cells)]

    def at(self, u, v):
        n = self.cells
        x, y = u * n, v * n
        x0, y0 = int(math.floor(x)), int(math.floor(y))
        fx, fy = x - x0, y - y0
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        x0 %= n
        y0 %= n
        x1, y1 = (x0 + 1) % n, (y0 + 1) % n
        a = self.v[y0 * n + x0]
        b = self.v[y0 * n + x1]
        c = self.v[y1 * n + x0]
        d = self.v[y1 * n + x1]
        return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy


class Fbm:
    def __init__(self, seed, base_cells, octaves):
        self.layers = [Noise(seed * 31 + i, base_cells << i) for i in range(octaves)]

    def at(self, u, v):
        total, amp, norm = 0.0, 1.0, 0.0
        for layer in self.layers:
            total += layer.at(u, v) * amp
            norm += amp
            amp *= 0.5
        return total / norm


def hexc(s):
    s = s.lstrip("#")
    return tuple(int(s[i:i + 2], 16) / 255 for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def scale(c, k):
    return tuple(x * k for x in c)


def smooth(e0, e1, x):
    t = max(0.0, min(1.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def paint(shader, size=SIZE):
    """The picture and its channel count: a shader returns 3 or 4 values."""
    rows = []
    channels = 3
    for y in range(size):
        row = bytearray()
        for x in range(size):
            px = shader((x + 0.5) / size, (y + 0.5) / size)
            channels = len(px)
            row += bytes(max(0, min(255, int(round(c * 255)))) for c in px)
        rows.append(row)
    return rows, channels


def seed_of(name):
    return zlib.crc32(name.encode())


# --- the surfaces ------------------------------------------------------------


def grass(name):
    big, fine = Fbm(seed_of(name), 3, 3), Fbm(seed_of(name) + 1, 16, 2)
    dark, light, dry = hexc("#4E6B2E"), hexc("#7A9443"), hexc("#98934F")

    def f(u, v):
        c = mix(dark, light, big.at(u, v))
        c = mix(c, dry, smooth(0.62, 0.8, big.at(v + 0.3, u)) * 0.45)
        return scale(c, 0.82 + 0.3 * fine.at(u, v))
    return f


def dirt(name):
    big, fine = Fbm(seed_of(name), 4, 3), Noise(seed_of(name) + 2, 40)
    a, b = hexc("#6B5136"), hexc("#8E7150")

    def f(u, v):
        c = mix(a, b, big.at(u, v))
        pebble = smooth(0.78, 0.86, fine.at(u, v))
        return mix(scale(c, 0.9 + 0.15 * big.at(u * 2 % 1, v)), hexc("#A8998A"), pebble * 0.6)
    return f


def sand(name):
    big = Fbm(seed_of(name), 4, 3)
    a, b = hexc("#C8AF80"), hexc("#DDC79A")

    def f(u, v):
        ripple = 0.5 + 0.5 * math.sin((v * 6 + 0.15 * big.at(u, v)) * 2 * math.pi)
        return scale(mix(a, b, big.at(u, v)), 0.92 + 0.08 * ripple)
    return f


def concrete(name):
    """Cast concrete: a picture spans 4 m, poured in 2 m x 1 m formwork panels
    whose joints show as fine lines, with the form's tie holes near each
    panel's corners, rain streaks running down and blotches of curing."""
    big, fine = Fbm(seed_of(name), 4, 4), Noise(seed_of(name) + 3, 64)
    streaks, streak_len = Noise(seed_of(name) + 7, 32), Noise(seed_of(name) + 9, 8)
    base = hexc("#A09D95")

    def f(u, v):
        k = 0.86 + 0.18 * big.at(u, v) + 0.06 * (fine.at(u, v) - 0.5)
        # Thin streaks: a noise along the face only, strong where a second,
        # coarser one lets it run.
        k -= 0.07 * smooth(0.55, 0.85, streaks.at(u, 0.0)) * smooth(0.35, 0.7, streak_len.at(u, v))
        pu, pv = (u * 2) % 1, (v * 4) % 1
        if min(pu, 1 - pu) < 0.012 or min(pv, 1 - pv) < 0.024:
            k *= 0.84
        for cu in (0.1, 0.9):
            for cv in (0.2, 0.8):
                du, dv = (pu - cu) * SIZE / 2, (pv - cv) * SIZE / 4  # in texels
                d2 = du * du + dv * dv
                if d2 < 2.2:
                    k *= 0.6 if d2 < 0.8 else 0.8
        return scale(base, k)
    return f


def plaster(name):
    big, fine = Fbm(seed_of(name), 3, 4), Noise(seed_of(name) + 4, 48)
    base = hexc("#D8CDB6")

    def f(u, v):
        stain = smooth(0.55, 0.9, big.at(u, v)) * 0.12
        return scale(base, 0.93 + 0.07 * fine.at(u, v) - stain)
    return f


def brick(name):
    noise, fine = Noise(seed_of(name), 8), Noise(seed_of(name) + 5, 64)
    rows, cols = 8, 4
    mortar, reds = hexc("#B8AEA0"), [hexc("#8E4A36"), hexc("#9E5840"), hexc("#7E4030"), hexc("#A8604A")]
    rng = random.Random(seed_of(name))
    tint = [rng.randrange(4) for _ in range(rows * cols)]

    def f(u, v):
        r = int(v * rows)
        shifted = (u + (0.5 / cols if r % 2 else 0)) % 1
        c = int(shifted * cols)
        fu, fv = shifted * cols - c, v * rows - r
        if fu < 0.05 or fv < 0.1:
            return scale(mortar, 0.9 + 0.1 * fine.at(u, v))
        return scale(reds[tint[r * cols + c]], 0.88 + 0.2 * noise.at(u, v) + 0.05 * fine.at(u, v))
    return f


def wood(name):
    grain, fine = Noise(seed_of(name), 4), Noise(seed_of(name) + 6, 32)
    planks = 4
    a, b = hexc("#7A5230"), hexc("#9B6D40")
    rng = random.Random(seed_of(name))
    shade = [0.86 + 0.2 * rng.random() for _ in range(planks)]

    def f(u, v):
        p = int(u * planks)
        if (u * planks - p) < 0.04:
            return hexc("#3E2A18")
        g = 0.5 + 0.5 * math.sin((u * planks * 7 + 3 * grain.at(u, v)) * math.pi)
        return scale(mix(a, b, g), shade[p] * (0.94 + 0.08 * fine.at(u, v)))
    return f


def metal(name):
    big, fine = Fbm(seed_of(name), 4, 3), Noise(seed_of(name) + 7, 64)
    base = hexc("#8A949B")
    ribs = 8

    def f(u, v):
        rib = 0.5 + 0.5 * math.cos(u * ribs * 2 * math.pi)
        rust = smooth(0.68, 0.85, big.at(u, v)) * 0.5
        c = mix(base, hexc("#8A5A3A"), rust)
        return scale(c, 0.74 + 0.3 * rib + 0.05 * fine.at(u, v))
    return f


def rust(name):
    big, fine = Fbm(seed_of(name), 5, 4), Noise(seed_of(name) + 8, 64)
    a, b, c2 = hexc("#6E3A22"), hexc("#A0562E"), hexc("#4E3428")

    def f(u, v):
        c = mix(a, b, big.at(u, v))
        c = mix(c, c2, smooth(0.6, 0.75, fine.at(u, v)) * 0.5)
        return c
    return f


def water(name):
    big, fine = Fbm(seed_of(name), 3, 3), Fbm(seed_of(name) + 9, 8, 2)
    deep, shallow = hexc("#2E6C8E"), hexc("#5CA4C0")

    def f(u, v):
        c = mix(deep, shallow, big.at(u, v))
        glint = smooth(0.7, 0.8, fine.at(u, v)) * 0.35
        return mix(c, (0.85, 0.93, 0.97), glint)
    return f


def asphalt(name):
    fine, big = Noise(seed_of(name), 64), Fbm(seed_of(name) + 10, 4, 3)
    base = hexc("#55575A")

    def f(u, v):
        return scale(base, 0.85 + 0.15 * big.at(u, v) + 0.12 * (fine.at(u, v) - 0.5))
    return f


def clouds(name):
    # Grey cloud density for the sky, with the same density again at three
    # times the frequency laid over it: the sky reads one texel where it
    # would take two lookups at two scales, and a software rasteriser pays
    # for every lookup over the whole sky.
    big, fine = Fbm(seed_of(name), 4, 4), Fbm(seed_of(name) + 11, 8, 3)

    def density(u, v):
        n = big.at(u, v) * 0.7 + fine.at(u, v) * 0.3
        # Sums of noise bunch around the middle: stretch to the full range
        # so the cover setting spans clear to overcast.
        return max(0.0, min(1.0, (n - 0.5) * 2.6 + 0.5))

    def f(u, v):
        n = density(u, v) * 0.7 + density(3 * u + 0.37, 3 * v + 0.37) * 0.3
        return (n, n, n)
    return f


def blob(name):
    # The soft dark patch under a soldier's feet: black, its alpha falling
    # off from the middle to nothing at the rim.
    def f(u, v):
        d = math.hypot(u - 0.5, v - 0.5) * 2.0
        a = 0.65 * (1.0 - smooth(0.2, 1.0, d))
        return (0.0, 0.0, 0.0, a)
    return f



# --- cutout cards --------------------------------------------------------------
# Pictures with holes, for materials drawn with "cutout": texels under half
# alpha are dropped, the rest drawn opaque. The see-through texels hold the
# colour of what is next to them, so a filtered rim does not darken. The
# engine builds their smaller levels keeping the share of texels that pass
# the cut (engine/render/CutoutMips), so a card keeps its density far away.


def leaf_card(name):
    # A cluster of leaves mapped once across a card: a ragged round outline,
    # denser in the middle, four shades lit from above, each leaf with a
    # darker rib. The top of the picture is the top of the card.
    rng = random.Random(seed_of(name))
    outline = Noise(seed_of(name) + 1, 6)
    shades = [hexc(c) for c in ("#2C4620", "#3D5C27", "#557A32", "#6F9440")]
    n = SIZE
    colour = [[shades[0]] * n for _ in range(n)]
    alpha = [[0.0] * n for _ in range(n)]

    def inside(u, v):
        d = math.hypot(u - 0.5, (v - 0.52) * 1.1)
        return d < 0.36 + 0.1 * outline.at(u, v)

    leaves = []
    while len(leaves) < 170:
        u, v = rng.uniform(0.05, 0.95), rng.uniform(0.05, 0.95)
        if inside(u, v):
            leaves.append((u, v))
    # Lower leaves first: the upper ones overlap them, as lit leaves do.
    leaves.sort(key=lambda p: -p[1])
    for u, v in leaves:
        out = math.atan2(v - 0.52, u - 0.5)
        angle = out + rng.uniform(-0.7, 0.7)
        length, width = rng.uniform(0.045, 0.07), rng.uniform(0.02, 0.03)
        lit = max(0, min(3, int((1 - v) * 3.2 + rng.uniform(-0.6, 0.9))))
        c, s = math.cos(angle), math.sin(angle)
        x0, x1 = int((u - length) * n) - 1, int((u + length) * n) + 2
        y0, y1 = int((v - length) * n) - 1, int((v + length) * n) + 2
        for y in range(max(0, y0), min(n, y1)):
            for x in range(max(0, x0), min(n, x1)):
                du, dv = (x + 0.5) / n - u, (y + 0.5) / n - v
                along, across = du * c + dv * s, -du * s + dv * c
                # A leaf pointed at both ends: narrower toward its tips.
                t = along / length
                if abs(t) >= 1:
                    continue
                half = width * (1 - t * t)
                edge = (half - abs(across)) * n
                if edge <= -0.5:
                    continue
                a = min(1.0, edge + 0.5)
                shade = shades[lit]
                if abs(across) < 0.0045 and abs(t) < 0.8:
                    shade = scale(shade, 0.82)
                colour[y][x] = mix(colour[y][x], shade, a) if alpha[y][x] > 0 else shade
                alpha[y][x] = max(alpha[y][x], a)

    def f(u, v):
        x, y = min(n - 1, int(u * n)), min(n - 1, int(v * n))
        return colour[y][x] + (alpha[y][x],)
    return f


def chain_link(name):
    # Galvanised wire woven in diamonds, eight across the picture so it
    # tiles; the wire a little darker where it crosses over.
    fine = Noise(seed_of(name), 32)
    steel = hexc("#A7ADB0")
    cells = 8

    def f(u, v):
        a, b = (u + v) * cells, (u - v) * cells
        da, db = abs(a - round(a)), abs(b - round(b))
        wire = 0.1  # half the wire's width, in diamonds
        d = min(da, db)
        cover = max(0.0, min(1.0, (wire - d) * SIZE / cells * 1.4 + 0.5))
        k = 0.85 + 0.15 * fine.at(u, v)
        if da < wire and db < wire:
            k *= 0.8
        return scale(steel, k) + (cover,)
    return f


def pickets(name):
    # Weathered boards of a picket fence, six across the picture so a run
    # repeats it, each with a pointed top and a gap to the next; the top of
    # the picture is the top of the fence.
    grain, fine = Noise(seed_of(name), 6), Noise(seed_of(name) + 3, 48)
    rng = random.Random(seed_of(name))
    paint_c = hexc("#D8D2C2")
    shade = [0.86 + 0.16 * rng.random() for _ in range(6)]
    boards = 6

    def f(u, v):
        i = int(u * boards) % boards
        x = u * boards - int(u * boards)  # across the board, 0..1
        board = 0.12 < x < 0.88
        point = v < 0.18 and abs(x - 0.5) > 0.38 * v / 0.18
        g = 0.5 + 0.5 * math.sin((x * 3 + v * 0.5 + 2.5 * grain.at(u, v)) * math.pi)
        c = scale(paint_c, shade[i] * (0.88 + 0.08 * g + 0.06 * fine.at(u, v)))
        if board and abs(x - 0.5) > 0.33:
            c = scale(c, 0.86)
        return c + (1.0 if board and not point else 0.0,)
    return f


def grass_tuft(name):
    # A tuft of blades fanning up from the bottom middle, mapped once across
    # a card: darker at the roots, lighter and drier toward the tips.
    rng = random.Random(seed_of(name))
    root, tip = hexc("#3F5E26"), hexc("#9AAE52")
    blades = []
    for _ in range(34):
        lean = rng.uniform(-0.8, 0.8)
        blades.append((0.5 + rng.uniform(-0.24, 0.24), lean, rng.uniform(0.4, 0.95), rng.uniform(0.022, 0.036),
                       rng.uniform(0.85, 1.1)))

    def f(u, v):
        h = 1.0 - v  # height above the card's bottom, 0..1
        best, shade = 0.0, 0.0
        for base, lean, length, width, k in blades:
            if h > length:
                continue
            t = h / length
            # Each blade curves over as it rises and narrows to a point.
            x = base + lean * length * t * t * 0.5
            half = width * (1.0 - t)
            cover = max(0.0, min(1.0, (half - abs(u - x)) * SIZE + 0.5))
            if cover > best:
                best, shade = cover, t * k
        return mix(root, tip, min(1.0, shade)) + (best,)
    return f

# --- painted pieces of buildings and props -----------------------------------
# Mapped once across a face (not by world position): a window, a door, a
# crate's side each fill their quad.


def window(name):
    # Four panes in a painted frame; the glass shows a dim sky above a darker
    # room, with one pale streak, so it reads as glass without being see-through.
    fine = Noise(seed_of(name), 32)
    frame, sky, room = hexc("#E4DED0"), hexc("#A9C2D2"), hexc("#34434E")

    def f(u, v):
        edge = min(u, 1 - u, v, 1 - v)
        if edge < 0.07 or abs(u - 0.5) < 0.03 or abs(v - 0.45) < 0.03:
            return scale(frame, 0.92 + 0.08 * fine.at(u, v))
        c = mix(sky, room, smooth(0.05, 0.9, v))
        streak = smooth(0.05, 0.0, abs((u + v * 0.6) % 0.5 - 0.22)) * 0.35
        return mix(c, (0.92, 0.96, 1.0), streak)
    return f


def door(name):
    # A painted plank door with two sunk panels and a brass handle.
    fine, grain = Noise(seed_of(name), 48), Noise(seed_of(name) + 12, 6)
    paint_c = hexc("#3F6B6A")

    def f(u, v):
        k = 0.9 + 0.08 * grain.at(u * 3 % 1, v) + 0.04 * fine.at(u, v)
        if math.hypot((u - 0.82) * 1.0, (v - 0.52) * 2.2) < 0.04:
            return hexc("#C8A048")
        panel = 0.18 < u < 0.82 and (0.1 < v < 0.42 or 0.56 < v < 0.9)
        rim = panel and min(u - 0.18, 0.82 - u, abs(v - 0.1), abs(v - 0.42), abs(v - 0.56), abs(v - 0.9)) < 0.025
        if rim:
            k *= 0.72
        elif panel:
            k *= 0.9
        if min(u, 1 - u, v, 1 - v) < 0.03:
            k *= 0.7
        return scale(paint_c, k)
    return f


def crate(name):
    # Boards across, a heavier frame round the edge and a diagonal brace.
    grain, fine = Noise(seed_of(name), 5), Noise(seed_of(name) + 13, 40)
    a, b = hexc("#8C6A3C"), hexc("#B08A52")
    rng = random.Random(seed_of(name))
    shade = [0.84 + 0.22 * rng.random() for _ in range(5)]

    def f(u, v):
        g = 0.5 + 0.5 * math.sin((v * 30 + 4 * grain.at(u, v)) * math.pi)
        wood_c = mix(a, b, g * 0.6 + 0.2 * fine.at(u, v))
        edge = min(u, 1 - u, v, 1 - v)
        if edge < 0.12:
            k = 0.78 if edge > 0.015 else 0.5
            return scale(wood_c, k)
        if abs(u - v) < 0.07:
            return scale(wood_c, 0.82 if abs(u - v) < 0.06 else 0.55)
        board = int(v * 5)
        k = shade[board] * (0.55 if (v * 5 - board) < 0.03 else 1.0)
        return scale(wood_c, k)
    return f


def roof_tiles(name):
    # Rows of rounded clay tiles, each row shading toward its lower lip.
    fine, big = Noise(seed_of(name), 48), Fbm(seed_of(name) + 14, 3, 3)
    rows, cols = 8, 6
    clay = hexc("#A4533A")
    rng = random.Random(seed_of(name))
    tone = [0.86 + 0.22 * rng.random() for _ in range(rows * cols)]

    def f(u, v):
        r = int(v * rows)
        shifted = (u + (0.5 / cols if r % 2 else 0)) % 1
        c = int(shifted * cols)
        fu, fv = shifted * cols - c, v * rows - r
        curve = 0.75 + 0.25 * math.sin(fu * math.pi)
        lip = 0.65 if fv > 0.88 else 1.0
        k = tone[r * cols + c] * curve * lip * (0.9 + 0.15 * big.at(u, v)) + 0.04 * (fine.at(u, v) - 0.5)
        return scale(clay, k)
    return f


def fabric(name):
    # A woven check for rugs, blankets and awnings.
    fine = Noise(seed_of(name), 64)
    a, b, c2 = hexc("#8E3B32"), hexc("#C9B48A"), hexc("#3B4F6A")

    def f(u, v):
        su, sv = int(u * 8) % 2, int(v * 8) % 2
        c = a if su == sv else mix(a, b, 0.5)
        if abs((u * 4) % 1 - 0.5) < 0.06 or abs((v * 4) % 1 - 0.5) < 0.06:
            c = c2
        weave = 0.92 + 0.08 * (((int(u * 128) + int(v * 128)) % 2))
        return scale(c, weave * (0.95 + 0.06 * fine.at(u, v)))
    return f


def rock(name):
    big, fine, cracks = Fbm(seed_of(name), 3, 4), Noise(seed_of(name) + 15, 64), Noise(seed_of(name) + 16, 10)
    a, b, moss = hexc("#6F6D68"), hexc("#A19D94"), hexc("#6A7A44")

    def f(u, v):
        c = mix(a, b, big.at(u, v))
        c = mix(c, moss, smooth(0.62, 0.8, big.at(v, u)) * 0.55)
        crack = smooth(0.03, 0.0, abs(cracks.at(u, v) - 0.5)) * 0.4
        return scale(c, (0.9 + 0.12 * fine.at(u, v)) * (1 - crack))
    return f


def burlap(name):
    # Sacking for sandbags: a coarse weave in dusty khaki with dark stains.
    big, fine = Fbm(seed_of(name), 4, 3), Noise(seed_of(name) + 17, 64)
    base = hexc("#A69470")

    def f(u, v):
        weave = 0.88 + 0.12 * (0.5 + 0.5 * math.sin(u * 64 * math.pi) * math.sin(v * 64 * math.pi))
        stain = smooth(0.6, 0.85, big.at(u, v)) * 0.18
        return scale(base, weave * (0.92 + 0.1 * fine.at(u, v)) - stain)
    return f


def bark(name):
    # Vertical ridges of a trunk, mapped once round it.
    grain, fine = Noise(seed_of(name), 8), Noise(seed_of(name) + 18, 64)
    a, b = hexc("#3E2E22"), hexc("#6B5442")

    def f(u, v):
        ridge = 0.5 + 0.5 * math.sin((u * 12 + 0.8 * grain.at(u, v)) * 2 * math.pi)
        return scale(mix(a, b, ridge), 0.9 + 0.15 * fine.at(u, v))
    return f


def leaves(name):
    # Foliage for crowns and shrubs: clumps of light and dark leaves, so a
    # faceted crown reads as leaves and not as a painted ball.
    big, fine, spots = Fbm(seed_of(name), 3, 3), Noise(seed_of(name) + 19, 24), Noise(seed_of(name) + 20, 48)
    dark, light = hexc("#2F4A22"), hexc("#6E8F3E")

    def f(u, v):
        c = mix(dark, light, big.at(u, v) * 0.7 + fine.at(u, v) * 0.3)
        leaf = smooth(0.55, 0.75, spots.at(u, v))
        return mix(scale(c, 0.8), scale(c, 1.15), leaf)
    return f


def cladding(name):
    # Painted corrugated sheeting: ribs lit on one flank and shaded on the
    # other, a few rust streaks running down from the seams.
    big, fine, streaks = Fbm(seed_of(name), 4, 3), Noise(seed_of(name) + 21, 64), Noise(seed_of(name) + 22, 16)
    paint_c, rust_c = hexc("#C2CCB6"), hexc("#8A5A3A")
    ribs = 8

    def f(u, v):
        rib = math.sin(u * ribs * 2 * math.pi)
        k = 0.9 + 0.1 * rib + 0.04 * (fine.at(u, v) - 0.5) - 0.06 * big.at(u, v)
        streak = smooth(0.72, 0.9, streaks.at(u, v * 0.25)) * smooth(0.4, 0.0, v) * 0.6
        return scale(mix(paint_c, rust_c, streak), k)
    return f


# --- the weapons in hand and the arms holding them ---------------------------
# Seen a hand's length from the eye, so finer than the world's surfaces and
# mapped by model position (tools/gen_weapons.py): u runs along the gun.
# Each keeps its own colour (materials tint them white or shade them).


def gun_metal(name):
    # Dull phosphated steel: a fine stipple, faint streaks along the gun
    # from handling, and bright bare metal where wear has rubbed through.
    big, fine, wear = Fbm(seed_of(name), 4, 3), Noise(seed_of(name) + 30, 64), Fbm(seed_of(name) + 31, 12, 2)
    streaks = Noise(seed_of(name) + 32, 32)
    base, bare = hexc("#5A5F64"), hexc("#A4A8AA")
    rng = random.Random(seed_of(name))
    scratches = [(rng.random(), rng.random(), 0.15 + 0.25 * rng.random()) for _ in range(7)]

    def f(u, v):
        k = 0.9 + 0.12 * big.at(u, v) + 0.08 * (fine.at(u, v) - 0.5) + 0.05 * (streaks.at(u * 0.125, v) - 0.5)
        c = scale(base, k)
        rub = smooth(0.68, 0.84, wear.at(u, v)) * 0.35
        for su, sv, length in scratches:
            du = (u - su) % 1
            if du < length and abs(((v - sv - du * 0.08) % 1) - 0.5) > 0.497:
                rub = max(rub, 0.5 * (1 - du / length))
        return mix(c, bare, rub)
    return f


def gun_polymer(name):
    # Moulded plastic with a fine pebbled grain and a few scuffs, in a light
    # neutral grey: the materials tint it black, tan or olive.
    fine, pebble, scuff = Noise(seed_of(name), 64), Noise(seed_of(name) + 33, 128), Fbm(seed_of(name) + 34, 5, 2)
    base = hexc("#9A9A96")

    def f(u, v):
        k = 0.93 + 0.07 * fine.at(u, v) + 0.1 * (pebble.at(u, v) - 0.5)
        k += 0.1 * smooth(0.7, 0.85, scuff.at(u, v))
        return scale(base, k)
    return f


def gun_wood(name):
    # Oiled walnut: grain lines running along the stock with darker bands
    # and a soft sheen where hands hold it.
    grain, fine, fig = Noise(seed_of(name), 6), Noise(seed_of(name) + 35, 64), Fbm(seed_of(name) + 36, 3, 2)
    dark, light = hexc("#5A3418"), hexc("#93602F")

    def f(u, v):
        g = 0.5 + 0.5 * math.sin((v * 12 + 0.9 * grain.at(u, v) + 0.4 * fig.at(u, v)) * 2 * math.pi)
        c = mix(dark, light, 0.35 + 0.55 * g * g)
        return scale(c, 0.9 + 0.14 * fine.at(u * 0.25, v))
    return f


def sleeve(name):
    # The player's side's field jacket: the woodland pattern's greens and
    # browns in soft blotches, over a twill weave that shows close up.
    shapes, small, fine = Fbm(seed_of(name), 3, 3), Fbm(seed_of(name) + 37, 6, 2), Noise(seed_of(name) + 38, 64)
    green, dark, brown, black = hexc("#66734A"), hexc("#43502F"), hexc("#745F40"), hexc("#2A2E22")

    def f(u, v):
        a, b = shapes.at(u, v), small.at(v, u)
        c = green
        if a > 0.56:
            c = dark
        if b > 0.6:
            c = brown
        if a < 0.36 and b > 0.5:
            c = black
        twill = 0.92 + 0.08 * (0.5 + 0.5 * math.sin((u + v) * 96 * math.pi))
        return scale(c, twill * (0.95 + 0.08 * fine.at(u, v)))
    return f


def glove(name):
    # Worn tan leather: creased, with darker patches where it bends and a
    # little shine on the rubbed parts.
    big, creases, fine = Fbm(seed_of(name), 4, 3), Noise(seed_of(name) + 39, 24), Noise(seed_of(name) + 40, 96)
    base, worn = hexc("#A8946E"), hexc("#C2AE88")

    def f(u, v):
        c = mix(base, worn, smooth(0.55, 0.8, big.at(u, v)) * 0.7)
        crease = smooth(0.035, 0.0, abs(creases.at(u, v) - 0.5)) * 0.22
        return scale(c, (0.92 + 0.1 * fine.at(u, v)) * (1 - crease))
    return f


# The facade atlas: the pieces mapped once across a face, four to a picture
# so a building's windows, doors, crates and cloth are one material and one
# draw. Quarters, left to right and top to bottom: window, door, crate side,
# fabric (tools/gen_buildings.py holds the same layout).
ATLAS = [["window", "door"], ["crate", "fabric"]]


def paint_atlas():
    makers = {"window": window, "door": door, "crate": crate, "fabric": fabric}
    quarters = [[paint(makers[name](name.capitalize()))[0] for name in row] for row in ATLAS]
    rows = []
    for row in quarters:
        for y in range(SIZE):
            rows.append(row[0][y] + row[1][y])
    return rows


# Normal maps for the tileable surfaces, for presets that light per pixel:
# the surface's height is taken as its painted brightness (mortar, grain,
# ribs and pebbles are darker where they are lower), differentiated across
# the wrapping edges so the map tiles with its picture. Stored as usual:
# x and y of the normal in red and green from 0 to 1, z in blue.
NORMAL_MAPS = ("Grass", "Dirt", "Sand", "Concrete", "Plaster", "Brick", "Wood", "Metal", "Rust", "Asphalt",
               "Rock", "Burlap", "Cladding", "RoofTiles", "Bark",
               # the weapons in hand and the arms: pebbling, grain, weave and creases
               "GunPolymer", "GunWood", "Sleeve", "Glove")
NORMAL_STRENGTH = 2.5


def normal_rows(rows):
    n = len(rows)
    height = [[(0.299 * r[3 * x] + 0.587 * r[3 * x + 1] + 0.114 * r[3 * x + 2]) / 255 for x in range(n)] for r in rows]
    out = []
    for y in range(n):
        row = bytearray()
        for x in range(n):
            dx = (height[y][(x + 1) % n] - height[y][(x - 1) % n]) * NORMAL_STRENGTH
            dy = (height[(y + 1) % n][x] - height[(y - 1) % n][x]) * NORMAL_STRENGTH
            length = math.sqrt(dx * dx + dy * dy + 1)
            nx, ny, nz = -dx / length, -dy / length, 1 / length
            row += bytes(int(round((c * 0.5 + 0.5) * 255)) for c in (nx, ny, nz))
        out.append(row)
    return out


# Pictures that need more texels than the rest: the clouds hold two scales.
SIZES = {"Clouds": 256}

TEXTURES = {
    "Blob": blob,
    "Clouds": clouds,
    "Grass": grass,
    "Dirt": dirt,
    "Sand": sand,
    "Concrete": concrete,
    "Plaster": plaster,
    "Brick": brick,
    "Wood": wood,
    "Metal": metal,
    "Rust": rust,
    "Water": water,
    "Asphalt": asphalt,
    "CrateBoards": crate,
    "RoofTiles": roof_tiles,
    "Rock": rock,
    "Burlap": burlap,
    "Bark": bark,
    "Leaves": leaves,
    "Cladding": cladding,
    "LeafCard": leaf_card,
    "ChainLink": chain_link,
    "Pickets": pickets,
    "GrassTuft": grass_tuft,
    "GunMetal": gun_metal,
    "GunPolymer": gun_polymer,
    "GunWood": gun_wood,
    "Sleeve": sleeve,
    "Glove": glove,
}


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    for name, make in TEXTURES.items():
        size = SIZES.get(name, SIZE)
        rows, channels = paint(make(name), size)
        write_png(os.path.join(content, "pictures", "Textures", name + ".png"), size, rows, channels)
        if name in NORMAL_MAPS:
            write_png(os.path.join(content, "pictures", "Textures", name + "_Normal.png"), SIZE, normal_rows(rows))
    raw = bytearray()
    for row in paint_atlas():
        raw.append(0)
        raw += row
    write_png_raw(os.path.join(content, "pictures", "Textures", "Facade.png"), 2 * SIZE, 2 * SIZE, raw, 3)


if __name__ == "__main__":
    main()
