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
variation that a large field does not read as one flat colour."""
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


def paint(shader):
    """The picture and its channel count: a shader returns 3 or 4 values."""
    rows = []
    channels = 3
    for y in range(SIZE):
        row = bytearray()
        for x in range(SIZE):
            px = shader((x + 0.5) / SIZE, (y + 0.5) / SIZE)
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
    big, fine = Fbm(seed_of(name), 4, 4), Noise(seed_of(name) + 3, 64)
    base = hexc("#A09D95")

    def f(u, v):
        k = 0.86 + 0.18 * big.at(u, v) + 0.06 * (fine.at(u, v) - 0.5)
        seam = min(abs(u - 0.5), abs(v - 0.5)) < 0.006
        return scale(base, k * (0.8 if seam else 1.0))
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
    # Grey cloud density for the sky, sampled at two scales there.
    big, fine = Fbm(seed_of(name), 4, 4), Fbm(seed_of(name) + 11, 8, 3)

    def f(u, v):
        n = big.at(u, v) * 0.7 + fine.at(u, v) * 0.3
        # Sums of noise bunch around the middle: stretch to the full range
        # so the cover setting spans clear to overcast.
        n = max(0.0, min(1.0, (n - 0.5) * 2.6 + 0.5))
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
}


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    for name, make in TEXTURES.items():
        rows, channels = paint(make(name))
        write_png(os.path.join(content, "pictures", "Textures", name + ".png"), SIZE, rows, channels)


if __name__ == "__main__":
    main()
