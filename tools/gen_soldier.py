#!/usr/bin/env python3
"""Builds the enemy soldier: a skinned humanoid with a helmet, a vest and a
rifle, four levels of detail, and its clips, written as glTF 2.0
(content/models/Soldier.gltf + Soldier.bin), plus the five uniform patterns
(content/pictures/Textures/Uniform_*.png). Deterministic, standard library
only:

    python3 tools/gen_soldier.py [content_dir]

The model is authored in glTF's own axes: +Y up, +Z the soldier's front,
+X the soldier's left. Joints rest unrotated, arms hanging, so a clip's
rotation about X swings a limb forward (negative) or back (positive).

Parts (each with _LOD1, _LOD2 and _LOD3 levels; the last a figure a few
pixels tall), in the order the mission expects
of a soldier's mesh holder (the first two keep their material, the rest
take the uniform):
  Headgear  the helmet                                 "Materials/Soldier_Gear"
  Gear      face, hands, vest, belt, boots             "Materials/Soldier_Gear"
  Rifle     the rifle in the right hand               "Materials/Soldier_Gear"
  Body      shirt, sleeves and trousers                the uniform (camouflage)
Headgear, Gear and Rifle are painted in vertex colours. The rifle is a mesh
of its own so a soldier can drop it when it dies.
"""
import json
import math
import os
import random
import struct
import sys

from pngkit import write_png_raw

# --- skeleton ------------------------------------------------------------------

# name, parent, head position in model space (metres)
JOINTS = [
    ("Hips", None, (0.0, 0.98, 0.0)),
    ("Spine", "Hips", (0.0, 1.10, 0.0)),
    ("Chest", "Spine", (0.0, 1.30, 0.0)),
    ("Neck", "Chest", (0.0, 1.50, 0.0)),
    ("Head", "Neck", (0.0, 1.60, 0.01)),
    ("UpperArm.L", "Chest", (0.21, 1.45, 0.0)),
    ("LowerArm.L", "UpperArm.L", (0.23, 1.16, 0.0)),
    ("Hand.L", "LowerArm.L", (0.24, 0.90, 0.0)),
    ("UpperArm.R", "Chest", (-0.21, 1.45, 0.0)),
    ("LowerArm.R", "UpperArm.R", (-0.23, 1.16, 0.0)),
    ("Hand.R", "LowerArm.R", (-0.24, 0.90, 0.0)),
    ("UpperLeg.L", "Hips", (0.10, 0.94, 0.0)),
    ("LowerLeg.L", "UpperLeg.L", (0.10, 0.51, 0.01)),
    ("Foot.L", "LowerLeg.L", (0.10, 0.09, 0.0)),
    ("UpperLeg.R", "Hips", (-0.10, 0.94, 0.0)),
    ("LowerLeg.R", "UpperLeg.R", (-0.10, 0.51, 0.01)),
    ("Foot.R", "LowerLeg.R", (-0.10, 0.09, 0.0)),
]
JI = {name: i for i, (name, _, _) in enumerate(JOINTS)}
POS = {name: p for name, _, p in JOINTS}
PARENT = {name: parent for name, parent, _ in JOINTS}


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def norm(a):
    l = math.sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) or 1.0
    return (a[0] / l, a[1] / l, a[2] / l)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def lerp(a, b, t):
    return add(a, mul(sub(b, a), t))


def smooth(e0, e1, x):
    t = max(0.0, min(1.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def hexc(s):
    s = s.lstrip("#")
    return (int(s[0:2], 16) / 255, int(s[2:4], 16) / 255, int(s[4:6], 16) / 255, 1.0)


# --- mesh building ---------------------------------------------------------------


class Mesh:
    """Vertices: position, normal, uv, colour, 4 joints, 4 weights."""

    def __init__(self):
        self.v = []
        self.i = []

    def vert(self, p, n, uv, col, joints):
        # joints: list of (joint name, weight)
        js = [JI[j] for j, _ in joints] + [0] * (4 - len(joints))
        ws = [w for _, w in joints] + [0.0] * (4 - len(joints))
        s = sum(ws) or 1.0
        self.v.append((p, norm(n), uv, col, js, [w / s for w in ws]))
        return len(self.v) - 1

    def tri(self, a, b, c):
        self.i += [a, b, c]

    def quad(self, a, b, c, d):
        self.tri(a, b, c)
        self.tri(a, c, d)


def tube(mesh, a, b, ra, rb, segs, rings, col, weights, uv_scale=2.0, caps=True, squash=(1.0, 1.0), angle0=0.0):
    """A tapered tube from a to b. weights(t) gives the joint weights along
    it; radii are squashed across (side, front) for flatter shapes."""
    axis = norm(sub(b, a))
    ref = (0.0, 0.0, 1.0) if abs(axis[2]) < 0.9 else (1.0, 0.0, 0.0)
    side = norm(cross(ref, axis))
    front = cross(axis, side)
    length = math.sqrt(sum(c * c for c in sub(b, a)))
    rows = []
    for r in range(rings + 1):
        t = r / rings
        c = lerp(a, b, t)
        rad = ra + (rb - ra) * t
        row = []
        for s in range(segs + 1):
            ang = angle0 + 2 * math.pi * s / segs
            dx, dz = math.cos(ang) * squash[0], math.sin(ang) * squash[1]
            off = add(mul(side, dx * rad), mul(front, dz * rad))
            n = add(mul(side, dx / squash[0]), mul(front, dz / squash[1]))
            uv = (s / segs * uv_scale * (ra + rb) * math.pi, t * length * uv_scale)
            row.append(mesh.vert(add(c, off), n, uv, col, weights(t)))
        rows.append(row)
    for r in range(rings):
        for s in range(segs):
            mesh.quad(rows[r][s], rows[r][s + 1], rows[r + 1][s + 1], rows[r + 1][s])
    if caps:
        for end, row, sign in ((a, rows[0], -1), (b, rows[-1], 1)):
            t = 0.0 if sign < 0 else 1.0
            centre = mesh.vert(end, mul(axis, sign), (0.5, 0.5), col, weights(t))
            for s in range(segs):
                if sign > 0:
                    mesh.tri(centre, row[s + 1], row[s])
                else:
                    mesh.tri(centre, row[s], row[s + 1])


def ellipsoid(mesh, c, r, segs, rings, col, joints, lat0=-90.0, lat1=90.0):
    rows = []
    for y in range(rings + 1):
        lat = math.radians(lat0 + (lat1 - lat0) * y / rings)
        row = []
        for s in range(segs + 1):
            lon = 2 * math.pi * s / segs
            n = (math.cos(lat) * math.sin(lon), math.sin(lat), math.cos(lat) * math.cos(lon))
            p = (c[0] + n[0] * r[0], c[1] + n[1] * r[1], c[2] + n[2] * r[2])
            nn = (n[0] / r[0], n[1] / r[1], n[2] / r[2])
            row.append(mesh.vert(p, nn, (s / segs, y / rings), col, joints))
        rows.append(row)
    for y in range(rings):
        for s in range(segs):
            mesh.quad(rows[y][s], rows[y + 1][s], rows[y + 1][s + 1], rows[y][s + 1])
    if lat0 > -90:  # close the open bottom
        centre = mesh.vert((c[0], c[1] + math.sin(math.radians(lat0)) * r[1], c[2]), (0, -1, 0), (0.5, 0.5), col, joints)
        for s in range(segs):
            mesh.tri(centre, rows[0][s + 1], rows[0][s])


def box(mesh, c, size, col, joints, rot=None):
    """An axis-aligned box (optionally turned by rot, a function on vectors)."""
    hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
    faces = [
        ((1, 0, 0), (0, 0, -1), (0, 1, 0)),
        ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
        ((0, 1, 0), (1, 0, 0), (0, 0, -1)),
        ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
        ((0, 0, 1), (1, 0, 0), (0, 1, 0)),
        ((0, 0, -1), (-1, 0, 0), (0, 1, 0)),
    ]
    f = rot or (lambda v: v)
    for n, u, w in faces:
        corners = []
        for du, dw in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            local = (n[0] * hx + u[0] * hx * du + w[0] * hx * dw,
                     n[1] * hy + u[1] * hy * du + w[1] * hy * dw,
                     n[2] * hz + u[2] * hz * du + w[2] * hz * dw)
            corners.append(mesh.vert(add(c, f(local)), f(n), ((du + 1) / 2, (dw + 1) / 2), col, joints))
        mesh.quad(*corners)


def blend(j0, j1, start=0.7):
    """Weights along a limb: j0, easing half-way to j1 at the far end."""
    return lambda t: [(j0, 1 - 0.5 * smooth(start, 1.0, t)), (j1, 0.5 * smooth(start, 1.0, t))]


def only(j):
    return lambda t: [(j, 1.0)]


SKIN = hexc("#C99A78")
DARK = hexc("#2A2A2A")


LODS = 4
# Sides round a limb, least of all at the coarsest level.
FEWEST_SIDES = (5, 5, 5, 4)


def sides(lod, n):
    return max(n, FEWEST_SIDES[lod])


def build_skin(m, lod):
    segs = (16, 10, 6, 4)[lod]
    rings = (10, 6, 4, 2)[lod]
    hp = POS["Head"]
    ellipsoid(m, (hp[0], hp[1] + 0.11, hp[2] + 0.01), (0.092, 0.118, 0.104), segs, rings, SKIN, [("Head", 1.0)])
    if lod == 3:  # a few pixels tall: a head, no neck or hands
        return
    tube(m, POS["Neck"], add(POS["Head"], (0, 0.04, 0)), 0.052, 0.05, max(segs // 2, 5), 2, SKIN,
         blend("Neck", "Head", 0.5), caps=False)
    if lod < 2:
        nose = (hp[0], hp[1] + 0.10, hp[2] + 0.108)
        box(m, nose, (0.026, 0.045, 0.03), hexc("#C08E6C"), [("Head", 1.0)])
        for side in (1, -1):
            eye = (hp[0] + 0.034 * side, hp[1] + 0.125, hp[2] + 0.093)
            box(m, eye, (0.024, 0.012, 0.014), DARK, [("Head", 1.0)])
            brow = (hp[0] + 0.034 * side, hp[1] + 0.142, hp[2] + 0.096)
            box(m, brow, (0.034, 0.01, 0.012), hexc("#5A4030"), [("Head", 1.0)])
            ear = (hp[0] + 0.093 * side, hp[1] + 0.11, hp[2])
            ellipsoid(m, ear, (0.014, 0.028, 0.02), 6, 3, SKIN, [("Head", 1.0)])
        box(m, (hp[0], hp[1] + 0.058, hp[2] + 0.098), (0.04, 0.008, 0.01), hexc("#8A5244"), [("Head", 1.0)])
    for side, hand in ((1, "Hand.L"), (-1, "Hand.R")):
        p = POS[hand]
        ellipsoid(m, (p[0] + 0.005 * side, p[1] - 0.07, p[2] + 0.01), (0.03, 0.075, 0.045), max(segs // 2, 5),
                  max(rings // 2, 3), SKIN, [(hand, 1.0)])


GEAR = {
    "helmet": hexc("#4B5537"),
    "helmetrim": hexc("#3C4430"),
    "vest": hexc("#5A5A44"),
    "pouch": hexc("#4E4E3A"),
    "strap": hexc("#3A3A2E"),
    "belt": hexc("#26251F"),
    "boot": hexc("#1E1A16"),
    "metal": hexc("#1C1D1F"),
    "wood": hexc("#3E2F22"),
    "glove": hexc("#2B2B26"),
}


def rifle_frame(v):
    """The rifle lies along the right hand's forearm in the bind pose (its
    barrel pointing down, its top towards the front), so it points ahead
    when a clip raises the forearm level: local x across, y up the rifle,
    z along the barrel."""
    return (v[0], -v[2], v[1])


def build_rifle(m, lod):
    hand = POS["Hand.R"]
    grip = (hand[0], hand[1] - 0.07, hand[2] + 0.02)
    j = [("Hand.R", 1.0)]

    def at(x, y, z):  # rifle space offset from the grip to model space
        o = rifle_frame((x, y, z))
        return add(grip, o)

    def piece(x, y, z, sx, sy, sz, col):
        # the frame swaps y and z, so the box's extents swap with them
        box(m, at(x, y, z), (sx, sz, sy), col, j)

    # receiver, barrel, magazine, stock, grip, sights
    piece(0, 0.05, 0.08, 0.045, 0.07, 0.34, GEAR["metal"])
    if lod == 3:  # the receiver and the stock
        piece(0, 0.03, -0.2, 0.04, 0.08, 0.24, GEAR["wood"])
        return
    piece(0, 0.06, 0.42, 0.022, 0.022, 0.34 if lod < 2 else 0.3, GEAR["metal"])
    piece(0, 0.05, 0.3, 0.05, 0.055, 0.14, GEAR["wood"])
    piece(0, -0.05, 0.12, 0.035, 0.14, 0.06, GEAR["metal"])
    piece(0, 0.03, -0.2, 0.04, 0.08, 0.24, GEAR["wood"])
    piece(0, -0.02, -0.01, 0.032, 0.09, 0.04, GEAR["metal"])
    if lod < 2:
        piece(0, 0.1, 0.05, 0.012, 0.03, 0.04, GEAR["metal"])
        piece(0, 0.09, 0.56, 0.01, 0.03, 0.012, GEAR["metal"])
        piece(0, -0.02, 0.2, 0.01, 0.03, 0.02, GEAR["metal"])


def build_headgear(lod):
    m = Mesh()
    segs = (16, 10, 6, 5)[lod]
    rings = (8, 5, 3, 2)[lod]
    hp = POS["Head"]
    # helmet: a dome with a rim
    ellipsoid(m, (hp[0], hp[1] + 0.135, hp[2] + 0.0), (0.118, 0.1, 0.128), segs, rings, GEAR["helmet"], [("Head", 1.0)],
              lat0=-8.0)
    if lod < 3:
        tube(m, (hp[0], hp[1] + 0.12, hp[2]), (hp[0], hp[1] + 0.135, hp[2]), 0.128, 0.128, segs, 1, GEAR["helmetrim"],
             only("Head"), squash=(1.0, 1.09))
    if lod < 2:
        box(m, (hp[0], hp[1] + 0.05, hp[2] + 0.02), (0.15, 0.012, 0.012), GEAR["strap"], [("Head", 1.0)])
    return m


def build_gear(lod):
    """Face and hands, vest, belt and boots: everything but the helmet, the
    uniform and the rifle, one mesh in vertex colours."""
    m = Mesh()
    segs = (16, 10, 6, 5)[lod]
    build_skin(m, lod)
    # vest: front and back plates over the chest, shoulder straps
    ch = POS["Chest"]
    tube(m, add(ch, (0, -0.17, 0.0)), add(ch, (0, 0.14, 0.0)), 0.178, 0.19, segs, 2 if lod < 3 else 1, GEAR["vest"],
         lambda t: [("Spine", 1 - t), ("Chest", t)], squash=(1.0, 0.72), caps=True)
    if lod < 2:
        for i, x in enumerate((-0.1, -0.035, 0.035, 0.1)):
            box(m, (x, ch[1] - 0.06, ch[2] + 0.145), (0.06, 0.09, 0.045), GEAR["pouch"], [("Chest", 1.0)])
        box(m, (0.0, ch[1] + 0.01, ch[2] - 0.15), (0.22, 0.22, 0.05), GEAR["pouch"], [("Chest", 1.0)])
        for side in (1, -1):
            box(m, (0.12 * side, ch[1] + 0.17, 0.0), (0.07, 0.03, 0.26), GEAR["strap"], [("Chest", 1.0)])
    if lod == 3:  # a few pixels tall: the vest and the boots
        for foot in ("Foot.L", "Foot.R"):
            f = POS[foot]
            box(m, (f[0], f[1] - 0.02, f[2] + 0.04), (0.1, 0.14, 0.25), GEAR["boot"], [(foot, 1.0)])
        return m
    # belt
    hips = POS["Hips"]
    tube(m, add(hips, (0, -0.02, 0)), add(hips, (0, 0.05, 0)), 0.172, 0.172, segs, 1, GEAR["belt"], only("Hips"),
         squash=(1.0, 0.78))
    if lod < 2:
        for side in (1, -1):
            box(m, (0.13 * side, hips[1] - 0.03, 0.09), (0.06, 0.08, 0.05), GEAR["pouch"], [("Hips", 1.0)])
    # boots
    for side, foot, lower in ((1, "Foot.L", "LowerLeg.L"), (-1, "Foot.R", "LowerLeg.R")):
        f = POS[foot]
        box(m, (f[0], f[1] - 0.04, f[2] + 0.05), (0.1, 0.1, 0.25), GEAR["boot"], [(foot, 1.0)])
        tube(m, add(f, (0, -0.02, 0)), add(f, (0, 0.13, 0)), 0.062, 0.066, max(segs // 2, 5), 1, GEAR["boot"],
             lambda t, foot=foot, lower=lower: [(foot, 1 - 0.6 * t), (lower, 0.6 * t)])
    # gloves on the rifle hand's cuff
    for hand in ("Hand.L", "Hand.R"):
        p = POS[hand]
        tube(m, add(p, (0, 0.03, 0)), add(p, (0, -0.03, 0)), 0.041, 0.04, max(segs // 2, 5), 1, GEAR["glove"],
             only(hand))
    return m


def build_rifle_mesh(lod):
    m = Mesh()
    build_rifle(m, lod)
    return m


def build_body(lod):
    """Shirt, sleeves and trousers: the parts that wear the uniform."""
    m = Mesh()
    segs = (16, 10, 6, 5)[lod]
    rings = (4, 3, 2, 1)[lod]
    white = (1.0, 1.0, 1.0, 1.0)
    hips = POS["Hips"]
    ch = POS["Chest"]
    # pelvis and torso
    tube(m, add(hips, (0, -0.1, 0)), add(hips, (0, 0.12, 0)), 0.165, 0.16, segs, rings, white,
         lambda t: [("Hips", 1 - 0.5 * t), ("Spine", 0.5 * t)], squash=(1.0, 0.72))
    tube(m, add(hips, (0, 0.12, 0)), add(ch, (0, 0.16, 0)), 0.16, 0.185, segs, rings, white,
         lambda t: [("Spine", 1 - t), ("Chest", t)], squash=(1.0, 0.66), caps=False)
    tube(m, add(ch, (0, 0.16, 0)), add(ch, (0, 0.21, 0)), 0.185, 0.07, segs, 1, white, only("Chest"),
         squash=(1.0, 0.66), caps=False)
    # sleeves
    for side in ("L", "R"):
        up, low, hand = "UpperArm." + side, "LowerArm." + side, "Hand." + side
        shoulder = add(POS[up], (0, 0.03, 0))
        if lod < 3:
            ellipsoid(m, shoulder, (0.065, 0.06, 0.065), max(segs // 2, 5), max(rings, 3), white,
                      [(up, 0.7), ("Chest", 0.3)])
        tube(m, shoulder, POS[low], 0.058, 0.05, sides(lod, segs * 3 // 4), rings, white, blend(up, low))
        tube(m, POS[low], add(POS[hand], (0, 0.04, 0)), 0.05, 0.042, sides(lod, segs * 3 // 4), rings, white,
             lambda t, low=low, hand=hand: [(low, 1 - 0.3 * smooth(0.7, 1, t)), (hand, 0.3 * smooth(0.7, 1, t))])
    # trousers
    for side in ("L", "R"):
        up, low, foot = "UpperLeg." + side, "LowerLeg." + side, "Foot." + side
        tube(m, add(POS[up], (0, 0.04, 0)), POS[low], 0.085, 0.062, sides(lod, segs * 3 // 4), rings, white, blend(up, low))
        tube(m, POS[low], add(POS[foot], (0, 0.1, 0)), 0.062, 0.056, sides(lod, segs * 3 // 4), rings, white,
             blend(low, foot))
        if lod < 2:  # cargo pocket
            p = lerp(POS[up], POS[low], 0.55)
            sign = 1 if side == "L" else -1
            box(m, (p[0] + 0.075 * sign, p[1], p[2]), (0.03, 0.12, 0.1), white, [(up, 1.0)])
    return m


# --- clips -----------------------------------------------------------------------


def quat_axis(axis, deg):
    h = math.radians(deg) / 2
    s = math.sin(h)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(h))


def qmul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw,
            aw * bw - ax * bx - ay * by - az * bz)


def euler(x=0.0, y=0.0, z=0.0):
    """Yaw about Y, then pitch about X, then roll about Z (degrees)."""
    return qmul(qmul(quat_axis((0, 1, 0), y), quat_axis((1, 0, 0), x)), quat_axis((0, 0, 1), z))


def qconj(q):
    return (-q[0], -q[1], -q[2], q[3])


def qrot(q, v):
    p = qmul(qmul(q, (v[0], v[1], v[2], 0.0)), qconj(q))
    return (p[0], p[1], p[2])


def quat_from_basis(x, y, z):
    """The rotation whose columns are the axes x, y, z."""
    m00, m11, m22 = x[0], y[1], z[2]
    tr = m00 + m11 + m22
    if tr > 0:
        s = math.sqrt(tr + 1.0) * 2
        return ((y[2] - z[1]) / s, (z[0] - x[2]) / s, (x[1] - y[0]) / s, 0.25 * s)
    if m00 > m11 and m00 > m22:
        s = math.sqrt(1.0 + m00 - m11 - m22) * 2
        return (0.25 * s, (y[0] + x[1]) / s, (z[0] + x[2]) / s, (y[2] - z[1]) / s)
    if m11 > m22:
        s = math.sqrt(1.0 + m11 - m00 - m22) * 2
        return ((y[0] + x[1]) / s, 0.25 * s, (z[1] + y[2]) / s, (z[0] - x[2]) / s)
    s = math.sqrt(1.0 + m22 - m00 - m11) * 2
    return ((z[0] + x[2]) / s, (z[1] + y[2]) / s, 0.25 * s, (x[1] - y[0]) / s)


def local_quat(p, name):
    e = p.get(name, (0, 0, 0))
    return e if len(e) == 4 else euler(*e)


def world_of(p, name, root=(0.0, 0.0, 0.0)):
    """World rotation and position of a joint's head for pose p."""
    parent = PARENT[name]
    if parent is None:
        return local_quat(p, name), add(POS[name], root)
    pq, pp = world_of(p, parent, root)
    return qmul(pq, local_quat(p, name)), add(pp, qrot(pq, sub(POS[name], POS[parent])))


def dist(a, b):
    return math.sqrt(sum(c * c for c in sub(a, b)))


def two_bone(p, upper, target, pole):
    """Sets the upper and lower joints of an arm so its wrist reaches target
    (model space), bending the elbow towards pole, about the lower joint's X."""
    lower = upper.replace("Upper", "Lower")
    hand = upper.replace("UpperArm", "Hand")
    a = dist(POS[upper], POS[lower])
    b = dist(POS[lower], POS[hand])
    parent_q, _ = world_of(p, PARENT[upper])
    _, s = world_of(p, upper)
    to = sub(target, s)
    d = max(0.05, min(dist(target, s), a + b - 1e-3))
    u = norm(to)
    pv = sub(pole, mul(u, sum(pole[i] * u[i] for i in range(3))))
    v = norm(pv)
    cos_a = max(-1.0, min(1.0, (a * a + d * d - b * b) / (2 * a * d)))
    sin_a = math.sqrt(1 - cos_a * cos_a)
    e = add(s, mul(add(mul(u, cos_a), mul(v, sin_a)), a))
    t = add(s, mul(u, d))
    d1 = norm(sub(e, s))
    d2 = norm(sub(t, e))
    y = mul(d1, -1)
    dz = sub(d2, mul(y, sum(d2[i] * y[i] for i in range(3))))
    z = norm(dz) if math.sqrt(sum(c * c for c in dz)) > 1e-6 else (0.0, 0.0, 1.0)
    x = cross(y, z)
    upper_world = quat_from_basis(x, y, z)
    p[upper] = qmul(qconj(parent_q), upper_world)
    bend = math.degrees(math.acos(max(-1.0, min(1.0, sum(d1[i] * d2[i] for i in range(3))))))
    p[lower] = euler(-bend, 0, 0)
    return upper_world


GRIP = add(POS["Hand.R"], (0.0, -0.07, 0.02))  # the right hand's grip, bind pose


def hold_rifle(p, grip, yaw, pitch, root=(0.0, 0.0, 0.0)):
    """Both hands on the rifle: its grip at `grip` and its barrel turned by
    yaw (towards the soldier's left) and pitch (down), both given in the
    chest's rest frame so the rifle moves with the torso."""
    cq, cp = world_of(p, "Chest", root)
    want = qmul(cq, qmul(quat_axis((0, 1, 0), yaw), quat_axis((1, 0, 0), -90 + pitch)))
    g = add(cp, qrot(cq, sub(grip, POS["Chest"])))
    # the hand joint sits above the grip along the (turned) hand
    wrist = sub(g, qrot(want, sub(GRIP, POS["Hand.R"])))
    two_bone(p, "UpperArm.R", sub(wrist, root), qrot(cq, (-0.6, -1.0, -0.4)))
    arm_q, _ = world_of(p, "LowerArm.R")
    p["Hand.R"] = qmul(qconj(arm_q), want)
    # the left hand under the handguard, a little ahead of the magazine
    fore = add(g, qrot(want, rifle_frame((0.0, -0.01, 0.3))))
    two_bone(p, "UpperArm.L", sub(add(fore, qrot(cq, (0.03, 0.07, 0.0))), root), qrot(cq, (0.8, -1.0, -0.3)))
    p["Hand.L"] = (0, -25, 0)


def low_ready(p, sway=0.0, root=(0.0, 0.0, 0.0)):
    """The rifle held across the body, muzzle down and to the left."""
    hold_rifle(p, (-0.12, 1.06 + sway * 0.004, 0.24), 38, 30, root)


def aiming(p, kick=0.0, root=(0.0, 0.0, 0.0)):
    """The rifle at the shoulder, level, muzzle ahead."""
    p["Neck"] = (6, 0, 0)
    p["Head"] = (8, -6, 0)
    hold_rifle(p, (-0.1, 1.43 + kick * 0.003, 0.27 - kick * 0.004), -3, -kick * 0.6, root)


def clip_idle(t, length):
    p = {}
    b = math.sin(2 * math.pi * t / length)
    p["Spine"] = (1.0 * b, 0, 0)
    p["Chest"] = (1.5 * b, 0, 0)
    p["Head"] = (0, 4 * math.sin(2 * math.pi * t / length + 1.0), 0)
    low_ready(p, sway=1.5 * b)
    p["UpperLeg.L"] = (0, 0, 3)
    p["UpperLeg.R"] = (0, 0, -3)
    return p, (0.0, 0.0 - 0.005 * (1 - b), 0.0)


def gait(t, length, swing, knee, lean, bob):
    ph = 2 * math.pi * t / length
    p = {}
    s = math.sin(ph)
    p["UpperLeg.L"] = (-swing * s, 0, 0)
    p["UpperLeg.R"] = (swing * s, 0, 0)
    # the knee bends while the leg swings forward
    p["LowerLeg.L"] = (knee * max(0.0, math.sin(ph + 1.2)) + 5, 0, 0)
    p["LowerLeg.R"] = (knee * max(0.0, math.sin(ph + 1.2 + math.pi)) + 5, 0, 0)
    p["Foot.L"] = (-8 * math.cos(ph), 0, 0)
    p["Foot.R"] = (8 * math.cos(ph), 0, 0)
    p["Spine"] = (lean, 4 * s, 0)
    p["Chest"] = (lean * 0.5, -6 * s, 0)
    low_ready(p, sway=0)
    drop = bob * (1 - abs(math.cos(ph)))
    return p, (0.0, -0.02 - drop, 0.0)


def clip_walk(t, length):
    return gait(t, length, 24, 38, 3, 0.03)


def clip_run(t, length):
    p, root = gait(t, length, 40, 75, 12, 0.06)
    low_ready(p, sway=6)
    return p, root


def clip_aim(t, length):
    p = {}
    b = math.sin(2 * math.pi * t / length)
    p["Spine"] = (0.6 * b, 0, 0)
    aiming(p)
    p["UpperLeg.L"] = (-12, 0, 4)
    p["LowerLeg.L"] = (14, 0, 0)
    p["UpperLeg.R"] = (8, 0, -4)
    p["LowerLeg.R"] = (6, 0, 0)
    return p, (0.0, -0.02, 0.0)


def clip_shoot(t, length):
    p, root = clip_aim(0, 1)
    kick = 10 * math.exp(-t * 18) * min(1.0, t * 60)
    p["Spine"] = (-kick * 0.3, 0, 0)
    p["Chest"] = (-kick * 0.5, 0, 0)
    aiming(p, kick)
    return p, root


def clip_hit(t, length):
    p = {}
    k = math.sin(math.pi * min(1.0, t / length)) * math.exp(-t * 3)
    p["Spine"] = (-16 * k, 0, 0)
    p["Chest"] = (-14 * k, 6 * k, 0)
    p["Neck"] = (-10 * k, 0, 0)
    p["Head"] = (-14 * k, 0, 8 * k)
    low_ready(p)
    p["UpperLeg.R"] = (10 * k, 0, 0)
    p["LowerLeg.R"] = (16 * k, 0, 0)
    return p, (0.0, -0.03 * k, -0.06 * k)


def fall(t, length, direction):
    """direction 1: forward onto the face, -1: backward."""
    u = smooth(0.0, 1.0, t / length)
    knees = smooth(0.0, 0.5, t / length)
    p = {}
    if direction > 0:
        p["Hips"] = (70 * u, 0, 6 * u)
        p["Spine"] = (10 * u, 0, 0)
        p["Chest"] = (6 * u, 0, 0)
        p["Head"] = (-20 * u, 25 * u, 0)
        p["UpperLeg.L"] = (-70 * u + 70 * knees * (1 - u), 0, 6 * u)
        p["UpperLeg.R"] = (-60 * u + 60 * knees * (1 - u), 0, -8 * u)
        p["LowerLeg.L"] = (80 * knees * (1 - u) + 8, 0, 0)
        p["LowerLeg.R"] = (90 * knees * (1 - u) + 12, 0, 0)
        p["UpperArm.L"] = (-120 * u, 0, 20 * u)
        p["UpperArm.R"] = (-100 * u, 0, -30 * u)
        p["LowerArm.L"] = (-30 * u, 0, 0)
        p["LowerArm.R"] = (-20 * u, 0, 0)
        root = (0.0, -0.82 * u, 0.55 * u)
    else:
        p["Hips"] = (-75 * u, 0, -5 * u)
        p["Spine"] = (-8 * u, 0, 0)
        p["Chest"] = (-6 * u, 0, 0)
        p["Head"] = (12 * u, -30 * u, 0)
        p["UpperLeg.L"] = (60 * u - 40 * knees * (1 - u), 0, 10 * u)
        p["UpperLeg.R"] = (40 * u - 50 * knees * (1 - u), 0, -6 * u)
        p["LowerLeg.L"] = (30 * u + 60 * knees * (1 - u), 0, 0)
        p["LowerLeg.R"] = (60 * u + 60 * knees * (1 - u), 0, 0)
        p["UpperArm.L"] = (20 * u, 0, 70 * u)
        p["UpperArm.R"] = (10 * u, 0, -80 * u)
        p["LowerArm.L"] = (-40 * u, 0, 0)
        p["LowerArm.R"] = (-10 * u, 0, 0)
        root = (0.0, -0.84 * u, -0.6 * u)
    return p, root


def clip_death_forward(t, length):
    return fall(t, length, 1)


def clip_death_backward(t, length):
    return fall(t, length, -1)


# name, function, length, loop, keys per second, events
CLIPS = [
    ("Idle", clip_idle, 2.4, True, 10, []),
    ("Walk", clip_walk, 1.1, True, 20, [(0.0, "Footstep"), (0.55, "Footstep")]),
    ("Run", clip_run, 0.7, True, 30, [(0.0, "Footstep"), (0.35, "Footstep")]),
    ("Aim", clip_aim, 2.0, True, 8, []),
    ("Shoot", clip_shoot, 0.3, False, 40, [(0.0, "ShotFired")]),
    ("Hit", clip_hit, 0.6, False, 30, []),
    ("DeathForward", clip_death_forward, 1.1, False, 24, [(1.05, "DeathLanded")]),
    ("DeathBackward", clip_death_backward, 1.2, False, 24, [(1.15, "DeathLanded")]),
]


# --- uniforms ----------------------------------------------------------------------


def write_png(path, width, height, rgb):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            r, g, b = rgb[y * width + x]
            raw += bytes((r, g, b, 255))
    write_png_raw(path, width, height, raw, 4)

def tiled_noise(size, cells, rng):
    """Smooth value noise that wraps at the edges, in 0..1."""
    grid = [[rng.random() for _ in range(cells)] for _ in range(cells)]
    out = []
    for y in range(size):
        for x in range(size):
            fx, fy = x * cells / size, y * cells / size
            x0, y0 = int(fx), int(fy)
            tx, ty = fx - x0, fy - y0
            tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
            a = grid[y0 % cells][x0 % cells]
            b = grid[y0 % cells][(x0 + 1) % cells]
            c = grid[(y0 + 1) % cells][x0 % cells]
            d = grid[(y0 + 1) % cells][(x0 + 1) % cells]
            out.append((a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty)
    return out


def camo(size, palette, seed, cells=(6, 12), pixel=1, thresholds=(0.42, 0.55, 0.66)):
    rng = random.Random(seed)
    layers = [tiled_noise(size, cells[0], rng), tiled_noise(size, cells[1], rng)]
    px = []
    for i in range(size * size):
        y, x = divmod(i, size)
        if pixel > 1:
            j = (y // pixel * pixel) * size + (x // pixel * pixel)
        else:
            j = i
        v = layers[0][j] * 0.7 + layers[1][j] * 0.3
        k = sum(1 for t in thresholds if v > t)
        c = palette[k]
        grain = (rng.random() - 0.5) * 10
        px.append(tuple(max(0, min(255, int(ch * 255 + grain))) for ch in c[:3]))
    return px


UNIFORMS = [
    ("Uniform_Woodland", ["#56633C", "#3B4A2A", "#6B5A3E", "#1E221A"], 11, (5, 11), 1),
    ("Uniform_Desert", ["#C2AE82", "#A88E62", "#8A6E4C", "#D6C8A4"], 23, (4, 9), 1),
    ("Uniform_Urban", ["#8A8E94", "#5E6268", "#B8BCC0", "#2E3034"], 37, (6, 12), 8),
    ("Uniform_Arctic", ["#E6EAEE", "#CACFD5", "#A0A6AE", "#F4F6F8"], 41, (5, 10), 1),
    ("Uniform_Night", ["#2C3442", "#1C222C", "#3E4656", "#12151A"], 53, (6, 13), 4),
]


# --- glTF ------------------------------------------------------------------------


class Gltf:
    def __init__(self):
        self.bin = bytearray()
        self.views = []
        self.accessors = []

    def view(self, data, target=None):
        while len(self.bin) % 4:
            self.bin.append(0)
        v = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target:
            v["target"] = target
        self.bin += data
        self.views.append(v)
        return len(self.views) - 1

    def accessor(self, fmt, values, ctype, atype, count, target=None, minmax=None, normalized=False):
        data = struct.pack("<" + fmt * len(values), *values)
        a = {"bufferView": self.view(data, target), "componentType": ctype, "count": count, "type": atype}
        if normalized:
            a["normalized"] = True
        if minmax:
            a["min"], a["max"] = minmax
        self.accessors.append(a)
        return len(self.accessors) - 1


def r6(x):
    return round(x, 6)


def mesh_accessors(g, mesh):
    pos, nrm, uv, col, jnt, wgt = [], [], [], [], [], []
    for p, n, t, c, js, ws in mesh.v:
        pos += [r6(x) for x in p]
        nrm += [r6(x) for x in n]
        uv += [r6(t[0]), r6(1 - t[1])]
        col += [r6(x) for x in c]
        jnt += js
        wgt += [r6(w) for w in ws]
    n = len(mesh.v)
    lo = [min(pos[i::3]) for i in range(3)]
    hi = [max(pos[i::3]) for i in range(3)]
    attrs = {
        "POSITION": g.accessor("f", pos, 5126, "VEC3", n, 34962, (lo, hi)),
        "NORMAL": g.accessor("f", nrm, 5126, "VEC3", n, 34962),
        "TEXCOORD_0": g.accessor("f", uv, 5126, "VEC2", n, 34962),
        "COLOR_0": g.accessor("f", col, 5126, "VEC4", n, 34962),
        "JOINTS_0": g.accessor("B", jnt, 5121, "VEC4", n, 34962),
        "WEIGHTS_0": g.accessor("f", wgt, 5126, "VEC4", n, 34962),
    }
    idx = g.accessor("H" if n < 65536 else "I", mesh.i, 5123 if n < 65536 else 5125, "SCALAR", len(mesh.i), 34963)
    return attrs, idx


def build(content):
    g = Gltf()
    nodes = []
    # joints: nodes 0..n-1, translations relative to the parent
    for name, parent, p in JOINTS:
        rel = sub(p, POS[parent]) if parent else p
        nodes.append({"name": name, "translation": [r6(x) for x in rel]})
    for i, (name, parent, _) in enumerate(JOINTS):
        kids = [j for j, (_, pp, _) in enumerate(JOINTS) if pp == name]
        if kids:
            nodes[i]["children"] = kids
    ibm = []
    for name, _, p in JOINTS:
        ibm += [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, r6(-p[0]), r6(-p[1]), r6(-p[2]), 1]
    skin = {"name": "Soldier", "joints": list(range(len(JOINTS))), "skeleton": 0,
            "inverseBindMatrices": g.accessor("f", ibm, 5126, "MAT4", len(JOINTS))}

    materials = [
        {"name": "Materials/Soldier_Gear", "pbrMetallicRoughness": {"baseColorFactor": [1, 1, 1, 1],
                                                                   "metallicFactor": 0}},
        {"name": "Materials/Uniform_Woodland", "pbrMetallicRoughness": {"baseColorFactor": list(hexc("#56633C")),
                                                                       "metallicFactor": 0}},
    ]
    meshes = []
    scene_nodes = [0]
    builders = [("Headgear", build_headgear, 0), ("Gear", build_gear, 0), ("Body", build_body, 1),
                ("Rifle", build_rifle_mesh, 0)]
    for part, fn, mat in builders:
        for lod in range(LODS):
            m = fn(lod)
            attrs, idx = mesh_accessors(g, m)
            name = part if lod == 0 else "%s_LOD%d" % (part, lod)
            meshes.append({"name": name, "primitives": [{"attributes": attrs, "indices": idx, "material": mat}]})
            nodes.append({"name": name, "mesh": len(meshes) - 1, "skin": 0})
            scene_nodes.append(len(nodes) - 1)

    animations = []
    for name, fn, length, loop, rate, events in CLIPS:
        count = max(2, int(round(length * rate)) + 1)
        times = [r6(length * k / (count - 1)) for k in range(count)]
        samples = [fn(t, length) for t in times]
        joints_used = sorted({j for pose, _ in samples for j in pose}, key=lambda j: JI[j])
        samplers, channels = [], []
        t_acc = g.accessor("f", times, 5126, "SCALAR", count, minmax=([times[0]], [times[-1]]))
        for j in joints_used:
            vals = []
            previous = None
            for pose, _ in samples:
                q = local_quat(pose, j)
                # neighbouring keys on the same hemisphere, so slerp takes the short way
                if previous and sum(q[i] * previous[i] for i in range(4)) < 0:
                    q = tuple(-c for c in q)
                previous = q
                vals += [r6(x) for x in q]
            samplers.append({"input": t_acc, "output": g.accessor("f", vals, 5126, "VEC4", count),
                             "interpolation": "LINEAR"})
            channels.append({"sampler": len(samplers) - 1, "target": {"node": JI[j], "path": "rotation"}})
        vals = []
        for _, root in samples:
            vals += [r6(x) for x in add(POS["Hips"], root)]
        samplers.append({"input": t_acc, "output": g.accessor("f", vals, 5126, "VEC3", count),
                         "interpolation": "LINEAR"})
        channels.append({"sampler": len(samplers) - 1, "target": {"node": 0, "path": "translation"}})
        animations.append({"name": name, "samplers": samplers, "channels": channels,
                           "extras": {"loop": loop,
                                      "events": [{"time": t, "function": f} for t, f in events]}})

    doc = {
        "asset": {"version": "2.0", "generator": "tools/gen_soldier.py"},
        "scene": 0,
        "scenes": [{"name": "Soldier", "nodes": scene_nodes}],
        "nodes": nodes,
        "skins": [skin],
        "meshes": meshes,
        "materials": materials,
        "animations": animations,
        "accessors": g.accessors,
        "bufferViews": g.views,
        "buffers": [{"uri": "Soldier.bin", "byteLength": len(g.bin)}],
    }
    out = os.path.join(content, "models")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "Soldier.bin"), "wb") as f:
        f.write(bytes(g.bin))
    with open(os.path.join(out, "Soldier.gltf"), "w") as f:
        json.dump(doc, f, indent=1, sort_keys=True)
        f.write("\n")
    return meshes


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    build(content)
    for name, palette, seed, cells, pixel in UNIFORMS:
        size = 128
        px = camo(size, [hexc(c) for c in palette], seed, cells, pixel)
        write_png(os.path.join(content, "pictures", "Textures", name + ".png"), size, size, px)


if __name__ == "__main__":
    main()
