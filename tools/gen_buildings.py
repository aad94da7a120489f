#!/usr/bin/env python3
"""Writes the dressing of the mission map's buildings and the pond's shore:
content/meshes/Bld_*.obj and content/prefabs/Buildings.json.

The map's walls, roofs and floors stay the boxes of MissionMap.json: they are
what the player collides with, what the navigation mesh walks and what the
mission generator keeps its soldiers clear of. This adds only what is drawn
on them: window frames and panes, doors, sills, shutters, cornices, corner
stones, awnings, the shed's pitched roof, the warehouse's cladding, racks and
roof trusses, furniture standing against the house's walls, the container's
ribs and doors, the perimeter wall's piers, and the pond's muddy bank with
its ring of sand. Nothing here has a collider, so nothing here changes where
anyone can walk or shoot; pieces stand flat against walls or out of reach so
a player does not walk into them.

Every building's pieces of one material are merged into one mesh, placed at
the building's centre, so a building costs a handful of draws and its bounds
stay tight for culling. Deterministic (fixed seeds), standard library only:

    python3 tools/gen_buildings.py [content_dir]"""
import math
import os
import random
import sys
from contextlib import contextmanager, nullcontext

from meshkit import Mesh

SEED = 1409

# Levels of detail. Pieces seen only from inside (furniture, the inner
# frames, the warehouse's racks and trusses) are labelled INSIDE, pieces too
# small to read from across the map (brackets, ribs, handles, the bank's
# stones) SMALL. A part holding both kinds and pieces seen from outside gets a
# lower-detail mesh without them, drawn past LOD_DISTANCE; a part holding
# nothing else is not drawn at all past its draw distance. Every dressing part
# but the shells' own pieces also has a far draw distance, so the frame's
# triangle budget may drop it, farthest first.
INSIDE, SMALL = "inside", "small"
LOD_DISTANCE = 35.0
DRAW_DISTANCE = {INSIDE: 45.0, SMALL: 70.0}
DRESSING_DRAW_DISTANCE = 160.0
# Parts that are the shape of what they dress (the shed's pitched roof and
# gables, the perimeter wall's coping, the bank of the pond): kept at every
# distance, as the boxes they stand on are.
SHELL = {("Shed", "Tiles"), ("Shed", "Wood"), ("Perimeter", "Concrete"), ("Pond Shore", "Mud"),
         ("Pond Shore", "Sand")}

# Materials of content/materials.json, by the short names used below.
MATERIALS = {
    "Trim": "Materials/Trim",
    # The brick plinth and corner stones: the wall's brick under a name that
    # sorts after the walls' plaster, so from inside, where the walls hide
    # them, their pixels fail the depth test instead of being shaded first.
    "Brick": "Materials/Plinth_Brick",
    "Facade": "Materials/Facade",
    "Tiles": "Materials/Roof_Tiles",
    "Wood": "Materials/Wood",
    "Furniture": "Materials/Furniture",
    "Steel": "Materials/Metal_Dark",
    "Cladding": "Materials/Cladding",
    "Concrete": "Materials/Concrete",
    "Container": "Materials/Container",
    "Mud": "Materials/Bank_Mud",
    "Sand": "Materials/Bank_Sand",
    "Rock": "Materials/Rock",
}

# A picture on a wall is seen from outside with its top row up and its left
# edge on the viewer's left (the scene is left-handed: +x is on the left of
# a viewer facing a +z face).
PICTURE_UV = ((1, 1), (0, 1), (0, 0), (1, 0))

# Quarters of the facade atlas (tools/gen_textures.py), as (u0, v0, u1, v1),
# pulled in by two texels so filtering never reads the neighbour. Windows,
# doors, shutters, crates and cloth all take their picture from it, so each
# building draws them in one go. Every draw costs a software rasteriser as
# much as a good part of a wall's pixels, so the buildings keep to a few
# materials: pieces are folded into the materials they already have.
INSET = 2 / 256
WINDOW = (INSET, INSET, 0.5 - INSET, 0.5 - INSET)
DOOR = (0.5 + INSET, INSET, 1 - INSET, 0.5 - INSET)
SHUTTER = (0.5 + INSET, 0.05, 0.82, 0.45)  # the door's panels, left of its handle
CRATE = (INSET, 0.5 + INSET, 0.5 - INSET, 1 - INSET)
FABRIC = (0.5 + INSET, 0.5 + INSET, 1 - INSET, 1 - INSET)


def in_region(uv, region):
    u0, v0, u1, v1 = region
    return tuple((u0 + u * (u1 - u0), v0 + v * (v1 - v0)) for u, v in uv)


def region_faces(m, start, region):
    """Maps the faces added since `start` into one quarter of the atlas."""
    for i in range(start, len(m.faces)):
        corners, n = m.faces[i]
        uvs = in_region([uv for _, uv in corners], region)
        m.faces[i] = ([(p, uv) for (p, _), uv in zip(corners, uvs)], n)


from genkit import r3, renderer, write_json  # noqa: E402


class Face:
    """A wall face: the plane `axis` = `at`, facing `out` (+1 or -1) along
    that axis. Pieces are placed by `a` along the face, `y` up it and `d`
    out from it."""

    def __init__(self, axis, at, out):
        self.axis, self.at, self.out = axis, at, out

    def box(self, m, a0, a1, y0, y1, d0, d1):
        p0, p1 = sorted((self.at + self.out * d0, self.at + self.out * d1))
        if self.axis == "z":
            m.box((a0, y0, p0), (a1, y1, p1))
        else:
            m.box((p0, y0, a0), (p1, y1, a1))

    def picture(self, m, a0, a1, y0, y1, d, region):
        """A quad facing out, a quarter of the facade atlas across it."""
        p = self.at + self.out * d
        uv = in_region(PICTURE_UV, region)
        if self.axis == "z" and self.out > 0:
            m.quad((a0, y0, p), (a1, y0, p), (a1, y1, p), (a0, y1, p), uv)
        elif self.axis == "z":
            m.quad((a1, y0, p), (a0, y0, p), (a0, y1, p), (a1, y1, p), uv)
        elif self.out > 0:
            m.quad((p, y0, a1), (p, y0, a0), (p, y1, a0), (p, y1, a1), uv)
        else:
            m.quad((p, y0, a0), (p, y0, a1), (p, y1, a1), (p, y1, a0), uv)


class Building:
    """The pieces of one building, by material, in coordinates about its
    centre on the ground."""

    def __init__(self, name, centre):
        self.name, self.centre = name, centre
        self.parts = {}
        self.tag = None

    def __getitem__(self, key):
        m = self.parts.setdefault(key, Mesh())
        m.tag = self.tag
        return m

    @contextmanager
    def tagged(self, tag):
        """Labels every face added meanwhile, in any part, with `tag`."""
        old = self.tag
        self.tag = tag
        for m in self.parts.values():
            m.tag = tag
        try:
            yield
        finally:
            self.tag = old
            for m in self.parts.values():
                m.tag = old


def window(b, face, a, sill, w=1.0, h=1.15, shutters=True, inside=None, frame="Trim", proud=0.0):
    """A framed window: pane, frame, sill and (optionally) open shutters on
    `face`, and the same pane and frame on the wall's `inside` face. `proud`
    lifts the outer pieces off a wall that is clad."""
    a0, a1, y0, y1 = a - w / 2, a + w / 2, sill, sill + h
    for f, outer in ((face, True), (inside, False)):
        if f is None:
            continue
        with nullcontext() if outer else b.tagged(INSIDE):
            if outer and proud:
                f = Face(f.axis, f.at + f.out * proud, f.out)
            f.picture(b["Facade"], a0, a1, y0, y1, 0.012, WINDOW)
            t = 0.08
            m = b[frame]
            f.box(m, a0 - t, a1 + t, y1, y1 + t, 0, 0.05)
            f.box(m, a0 - t, a0, y0, y1, 0, 0.05)
            f.box(m, a1, a1 + t, y0, y1, 0, 0.05)
            if outer:
                f.box(m, a0 - 0.14, a1 + 0.14, y0 - 0.07, y0, 0, 0.14)
                if shutters:
                    for s0, s1 in ((a0 - t - w / 2, a0 - t - 0.02), (a1 + t + 0.02, a1 + t + w / 2)):
                        f.box(b[frame], s0, s1, y0, y1 + 0.02, 0.01, 0.045)
                        f.picture(b["Facade"], s0, s1, y0, y1 + 0.02, 0.05, SHUTTER)
            else:
                f.box(m, a0 - t, a1 + t, y0 - t, y0, 0, 0.05)


def door_frame(b, face, a0, a1, top, material="Trim", t=0.1, d=0.06):
    m = b[material]
    face.box(m, a0 - t, a0, 0, top + t, 0, d)
    face.box(m, a1, a1 + t, 0, top + t, 0, d)
    face.box(m, a0 - t, a1 + t, top, top + t, 0, d)


def band(b, material, x0, x1, z0, z1, y0, y1, proud, gaps=()):
    """A band round a rectangular footprint, standing `proud` out of its
    walls; `gaps` are (side, a0, a1) openings it steps round."""
    m = b[material]
    sides = [("z", z0, -1, x0, x1), ("z", z1, 1, x0, x1), ("x", x0, -1, z0, z1), ("x", x1, 1, z0, z1)]
    for axis, at, out, lo, hi in sides:
        f = Face(axis, at, out)
        # The x faces stop short of the corners the z faces already cover.
        lo2, hi2 = (lo - proud, hi + proud) if axis == "z" else (lo, hi)
        cuts = sorted((g0, g1) for side, g0, g1 in gaps if side == (axis, out))
        start = lo2
        for g0, g1 in cuts:
            if g0 > start:
                f.box(m, start, g0, y0, y1, 0, proud)
            start = max(start, g1)
        if hi2 > start:
            f.box(m, start, hi2, y0, y1, 0, proud)


def corners(b, material, x0, x1, z0, z1, y1, size=0.36, proud=0.05):
    m = b[material]
    for x, sx in ((x0, -1), (x1, 1)):
        for z, sz in ((z0, -1), (z1, 1)):
            xa, xb = sorted((x - sx * (size - proud), x + sx * proud))
            za, zb = sorted((z - sz * (size - proud), z + sz * proud))
            m.box((xa, 0, za), (xb, y1, zb))


# --- the house ---------------------------------------------------------------
# Walls x -16..-8, z 4..12, 3 m high, 0.3 thick; the door in the south wall
# (x -12.8..-11.2, 2.3 m high); the ladder on the north wall at x -12 and the
# roof stairs outside the east wall.


def house():
    b = Building("House", (-12, 8))
    X0, X1, Z0, Z1, H, T = -4, 4, -4, 4, 3.0, 0.3
    north, south = Face("z", Z1, 1), Face("z", Z0, -1)
    west, east = Face("x", X0, -1), Face("x", X1, 1)
    north_in, south_in = Face("z", Z1 - T, -1), Face("z", Z0 + T, 1)
    west_in, east_in = Face("x", X0 + T, 1), Face("x", X1 - T, -1)
    # Brick plinth and corner stones under plastered walls, a cornice under
    # the flat roof's edge.
    band(b, "Brick", X0, X1, Z0, Z1, 0, 0.45, 0.04, gaps=[(("z", -1), -0.9, 0.9)])
    corners(b, "Brick", X0, X1, Z0, Z1, H)
    band(b, "Trim", X0, X1, Z0, Z1, 2.88, 3.36, 0.1)
    for a in (-2.4, 2.4):
        window(b, north, a, 1.0, inside=north_in)
    # West of the door the wall holds the open leaf inside, so only east of it
    # a window.
    window(b, south, 2.4, 1.0, inside=south_in)
    for a in (-1.8, 1.8):
        window(b, west, a, 1.0, inside=west_in)
    # The door: a frame both sides, the leaf standing open against the
    # inside of the wall, an awning of tiles on two brackets over it.
    door_frame(b, south, -0.8, 0.8, 2.3)
    with b.tagged(INSIDE):
        door_frame(b, south_in, -0.8, 0.8, 2.3)
        south_in.picture(b["Facade"], -2.4, -0.85, 0.02, 2.25, 0.06, DOOR)
        south_in.box(b["Furniture"], -2.4, -0.85, 0.02, 2.25, 0.01, 0.055)
    aw = b["Tiles"]
    aw.poly([(-1.2, 2.55, -4.95), (1.2, 2.55, -4.95), (1.2, 2.9, -4.0), (-1.2, 2.9, -4.0)],
            [(0, 0), (1, 0), (1, 1), (0, 1)])
    aw.poly([(-1.2, 2.9, -4.0), (1.2, 2.9, -4.0), (1.2, 2.53, -4.95), (-1.2, 2.53, -4.95)],
            [(0, 0), (1, 0), (1, 1), (0, 1)])
    with b.tagged(SMALL):
        for x in (-1.05, 1.05):
            b["Trim"].box((x - 0.05, 2.2, -4.55), (x + 0.05, 2.56, -4.0))
    with b.tagged(INSIDE):
        house_interior(b, X0, X1, T, east_in)
    return b


def house_interior(b, X0, X1, T, east_in):
    # Inside: a bed by the west wall, a table and chairs in the north-east
    # corner, a dresser on the east wall, a rug and a lamp. (No ceiling of its
    # own: a second layer under the roof slab would shade the whole ceiling
    # twice.)
    fur, fac = b["Furniture"], b["Facade"]
    wx = X0 + T
    fur.box((wx, 0.02, -0.2), (wx + 0.95, 0.42, 1.85))
    fur.box((wx, 0.02, 1.85), (wx + 0.95, 0.95, 1.95))
    start = len(fac.faces)
    fac.box((wx + 0.03, 0.42, -0.15), (wx + 0.92, 0.56, 1.5), skip="-y")
    region_faces(fac, start, FABRIC)
    b["Trim"].box((wx + 0.15, 0.42, 1.5), (wx + 0.8, 0.62, 1.82), skip="-y")
    tx, tz = 2.35, 2.35
    fur.box((tx - 0.7, 0.72, tz - 0.55), (tx + 0.7, 0.78, tz + 0.55))
    for lx in (tx - 0.62, tx + 0.56):
        for lz in (tz - 0.48, tz + 0.42):
            fur.box((lx, 0.02, lz), (lx + 0.06, 0.72, lz + 0.06))
    for cx, cz, back in ((tx - 1.05, tz, "-x"), (tx, tz - 0.85, "-z")):
        fur.box((cx - 0.22, 0.44, cz - 0.22), (cx + 0.22, 0.49, cz + 0.22))
        for lx in (cx - 0.2, cx + 0.16):
            for lz in (cz - 0.2, cz + 0.16):
                fur.box((lx, 0.02, lz), (lx + 0.04, 0.44, lz + 0.04))
        if back == "-x":
            fur.box((cx - 0.22, 0.49, cz - 0.22), (cx - 0.18, 0.95, cz + 0.22))
        else:
            fur.box((cx - 0.22, 0.49, cz - 0.22), (cx + 0.22, 0.95, cz - 0.18))
    ex = X1 - T
    fur.box((ex - 0.5, 0.02, -2.6), (ex, 1.0, -0.8))
    for y in (0.35, 0.68):
        east_in.box(fur, -2.55, -0.85, y, y + 0.02, 0.5, 0.51)
    fur.box((ex - 0.35, 1.0, -2.4), (ex - 0.1, 1.35, -2.1))
    fac.quad((-1.2, 0.025, 1.4), (1.0, 0.025, 1.4), (1.0, 0.025, -1.6), (-1.2, 0.025, -1.6),
             in_region(((0, 0), (1, 0), (1, 1), (0, 1)), FABRIC))
    b["Trim"].box((-0.015, 2.55, -0.015), (0.015, 2.985, 0.015))
    b["Trim"].cylinder((0, 2.4, 0), 0.22, 0.16, segments=8, top_radius=0.08)


# --- the warehouse -----------------------------------------------------------
# Walls x 4..16, z 5..15, 6 m high; the door in the south wall (x 8.8..11.2,
# 3 m high); a mezzanine along the north wall at 3 m (z 10.3..14.7) reached
# by stairs along the inside of the west wall; the ladder on the east wall at
# z 12.


def warehouse():
    b = Building("Warehouse", (10, 10))
    X0, X1, Z0, Z1, H, T = -6, 6, -5, 5, 6.0, 0.3
    north, south = Face("z", Z1, 1), Face("z", Z0, -1)
    west, east = Face("x", X0, -1), Face("x", X1, 1)
    north_in, west_in, east_in = Face("z", Z1 - T, -1), Face("x", X0 + T, 1), Face("x", X1 - T, -1)
    # Ribbed cladding over a concrete base, steel at the corners and the
    # eaves. The cladding stops round the door and the ladder.
    clad = b["Cladding"]
    for f, lo, hi, gaps in ((north, X0, X1, []), (south, X0, X1, [(-1.3, 1.3)]),
                            (west, Z0, Z1, []), (east, Z0, Z1, [(1.45, 2.55)])):
        start = lo
        for g0, g1 in gaps + [(hi, hi)]:
            if g0 > start:
                f.box(clad, start, g0, 1.2, 5.75, 0, 0.035)
            start = g1
    south.box(clad, -1.3, 1.3, 3.36, 5.75, 0, 0.035)
    band(b, "Steel", X0, X1, Z0, Z1, 5.75, 6.4, 0.09)
    band(b, "Steel", X0, X1, Z0, Z1, 1.12, 1.22, 0.06, gaps=[(("z", -1), -1.3, 1.3), (("x", 1), 1.5, 2.5)])
    corners(b, "Steel", X0, X1, Z0, Z1, 5.75, size=0.2, proud=0.07)
    for a in (-3.6, 0.0, 3.6):
        window(b, west, a, 4.0, w=1.6, h=0.8, shutters=False, inside=west_in, frame="Steel", proud=0.035)
        window(b, north, a, 4.1, w=1.6, h=0.8, shutters=False, inside=north_in, frame="Steel", proud=0.035)
    for a in (-3.2, -0.4):
        window(b, east, a, 4.0, w=1.6, h=0.8, shutters=False, inside=east_in, frame="Steel", proud=0.035)
    # The sliding door, run aside on its rail to the east of the opening.
    door_frame(b, south, -1.2, 1.2, 3.0, material="Steel", t=0.14, d=0.1)
    south.box(b["Steel"], -1.5, 4.2, 3.2, 3.32, 0.1, 0.2)
    south.box(clad, 1.35, 3.95, 0.05, 3.18, 0.11, 0.2)
    with b.tagged(SMALL):
        for a in (1.5, 3.8):
            south.box(b["Steel"], a - 0.04, a + 0.04, 0.05, 3.18, 0.2, 0.24)
    with b.tagged(INSIDE):
        warehouse_interior(b, X0, X1, Z0, Z1, T)
    return b


def warehouse_interior(b, X0, X1, Z0, Z1, T):
    # Roof trusses under the slab, out of reach of anyone on the mezzanine.
    st = b["Steel"]
    for x in (-3.0, 0.0, 3.0):
        st.box((x - 0.09, 5.72, Z0 + T), (x + 0.09, 6.0, Z1 - T))
        st.box((x - 0.05, 5.3, -0.06), (x + 0.05, 5.72, 0.06))
    st.box((X0 + T, 5.55, -0.08), (X1 - T, 5.65, 0.08))
    # The mezzanine's railing along its open south edge (the stairs arrive
    # at its west end), and a pallet rack under it against the north wall.
    zr = 0.3
    for x in [-4.4 + i * 1.35 for i in range(8)] + [5.62]:
        st.box((x - 0.03, 3.0, zr), (x + 0.03, 4.0, zr + 0.06))
    st.box((-4.43, 3.96, zr), (5.65, 4.02, zr + 0.06))
    st.box((-4.43, 3.48, zr), (5.65, 3.52, zr + 0.06))
    rack_z0, rack_z1 = Z1 - T - 0.9, Z1 - T
    rng = random.Random(SEED)
    for x in (-3.4, -0.4, 2.6, 5.5):
        st.box((x - 0.05, 0.0, rack_z0), (x + 0.05, 2.5, rack_z0 + 0.08))
        st.box((x - 0.05, 0.0, rack_z1 - 0.08), (x + 0.05, 2.5, rack_z1))
    for y in (0.15, 1.3, 2.4):
        st.box((-3.45, y, rack_z0), (5.55, y + 0.1, rack_z1))
    for level in (0.25, 1.4):
        x = -3.3
        while x < 5.2:
            w = rng.choice([0.7, 0.8, 0.9])
            if rng.random() < 0.8:
                h = rng.uniform(0.5, 0.8)
                start = len(b["Facade"].faces)
                b["Facade"].box((x, level, rack_z0 + 0.06), (x + w, level + h, rack_z1 - 0.06), skip="-y +z")
                region_faces(b["Facade"], start, CRATE)
            x += w + 0.12
    for x in (-3.0, 0.0, 3.0):
        st.box((x - 0.012, 4.6, -2.6), (x + 0.012, 5.72, -2.57))
        st.cylinder((x, 4.35, -2.585), 0.38, 0.25, segments=8, top_radius=0.1)


# --- the shed ----------------------------------------------------------------
# A solid 5 x 3 x 4 m block at (-80, -60), its door side facing the hazards
# to the south.


def shed():
    b = Building("Shed", (-80, -60))
    X0, X1, Z0, Z1, H = -2.5, 2.5, -2.0, 2.0, 3.0
    south, east, west = Face("z", Z0, -1), Face("x", X1, 1), Face("x", X0, -1)
    b["Tiles"].prism_roof(X0 - 0.35, X1 + 0.35, Z0 - 0.4, Z1 + 0.4, H - 0.05, H + 1.25)
    b["Tiles"].box((X0 - 0.35, H - 0.15, Z0 - 0.4), (X1 + 0.35, H - 0.05, Z1 + 0.4))
    gable = b["Wood"]
    gable.poly([(X1, H, Z1), (X1, H, Z0), (X1, H + 1.1, 0)])
    gable.poly([(X0, H, Z0), (X0, H, Z1), (X0, H + 1.1, 0)])
    corners(b, "Wood", X0, X1, Z0, Z1, H, size=0.2, proud=0.05)
    south.picture(b["Facade"], -1.3, -0.2, 0.0, 2.1, 0.03, DOOR)
    door_frame(b, south, -1.3, -0.2, 2.1, material="Wood", t=0.09, d=0.07)
    window(b, south, 1.2, 1.1, w=0.8, h=0.7, frame="Wood")
    window(b, east, 0.0, 1.1, w=0.8, h=0.7, frame="Wood")
    window(b, west, 0.0, 1.1, w=0.8, h=0.7, frame="Wood")
    return b


# --- the container -----------------------------------------------------------
# A 6 x 2.6 x 2.5 m block at (72, 0): climbed from the south, stairs on its
# east end, so its doors are on the west end.


def container():
    b = Building("Container", (72, 0))
    X0, X1, Z0, Z1, H = -3.0, 3.0, -1.25, 1.25, 2.6
    st = b["Steel"]
    corners(b, "Steel", X0, X1, Z0, Z1, H, size=0.16, proud=0.04)
    for z, out in ((Z0, -1), (Z1, 1)):
        f = Face("z", z, out)
        f.box(st, X0, X1, H - 0.14, H, 0, 0.04)
        f.box(st, X0, X1, 0, 0.14, 0, 0.04)
        with b.tagged(SMALL):
            for i in range(1, 16):
                a = X0 + i * (X1 - X0) / 16
                f.box(b["Container"], a - 0.06, a + 0.06, 0.14, H - 0.14, 0, 0.03)
    west = Face("x", X0, -1)
    west.box(st, Z0, Z1, H - 0.16, H, 0, 0.05)
    west.box(st, Z0, Z1, 0, 0.16, 0, 0.05)
    west.box(st, -0.02, 0.02, 0.16, H - 0.16, 0, 0.04)
    with b.tagged(SMALL):
        for a in (-0.85, -0.4, 0.4, 0.85):
            west.box(st, a - 0.025, a + 0.025, 0.1, H - 0.1, 0.04, 0.08)
            west.box(st, a - 0.06, a + 0.06, 1.1, 1.3, 0.06, 0.1)
    return b


# --- the perimeter wall ------------------------------------------------------
# 4 m concrete walls on x, z = +-100.5, 1 m thick: piers on their inner faces
# and a coping along their tops, in one mesh per side.


def perimeter():
    """One mesh for all four sides: some of it is in every view anyway."""
    inner = 100.0
    b = Building("Perimeter", (0, 0))
    for axis, sign in (("z", 1), ("z", -1), ("x", 1), ("x", -1)):
        f = Face(axis, sign * inner, -sign)
        m = b["Concrete"]
        a = -96.0
        while a <= 96.0:
            f.box(m, a - 0.3, a + 0.3, 0, 3.8, 0, 0.25)
            a += 12.0
        f.box(m, -100.5, 100.5, 3.95, 4.15, -1.12, 0.12)
        f.box(m, -100.0, 100.0, 0, 0.3, 0, 0.06)
    return b


# --- the pond's shore --------------------------------------------------------
# The pond is a pit x 40..60, z -60..-40 in the ground, its bed at -2.5 and
# the water's surface at -0.4. Its walls get a bank of mud sloping down into
# the water, and a ring of mud and sand lies round its edge on the grass.


def shore():
    b = Building("Pond Shore", (50, -50))
    half, bed = 10.0, -2.5
    rng = random.Random(SEED + 1)
    mud = b["Mud"]
    # The bank: from the pit's edge down to the bed, a metre in. The
    # corners are mitred so the four slopes meet.
    e, i_, top = half, half - 1.1, 0.0
    sides = [((-e, -e), (e, -e), (-i_, -i_), (i_, -i_)), ((e, -e), (e, e), (i_, -i_), (i_, i_)),
             ((e, e), (-e, e), (i_, i_), (-i_, i_)), ((-e, e), (-e, -e), (-i_, i_), (-i_, -i_))]
    for (ax, az), (bx, bz), (cx, cz), (dx, dz) in sides:
        mud.poly([(ax, top - 0.005, az), (cx, bed, cz), (dx, bed, dz), (bx, top - 0.005, bz)],
                 [(0, 0), (0.1, 1), (0.9, 1), (1, 0)])
    # The ring on the ground: a mud band and then sand, both with ragged
    # outer edges, as a run of quads round the square edge.
    n_per_side = 10
    edge_pts = []
    for s in range(4):
        for k in range(n_per_side):
            t = -e + 2 * e * k / n_per_side
            if s == 0:
                edge_pts.append((t, -e, (0, -1)))
            elif s == 1:
                edge_pts.append((e, t, (1, 0)))
            elif s == 2:
                edge_pts.append((-t, e, (0, 1)))
            else:
                edge_pts.append((-e, -t, (-1, 0)))

    def outward(k):
        x, z, n = edge_pts[k]
        # At a corner the ring pushes out diagonally.
        if abs(abs(x) - e) < 1e-6 and abs(abs(z) - e) < 1e-6:
            return (math.copysign(0.7071, x), math.copysign(0.7071, z))
        return n

    mud_w = [rng.uniform(0.6, 1.4) for _ in edge_pts]
    sand_w = [w + rng.uniform(1.0, 2.4) for w in mud_w]
    y_mud, y_sand = 0.012, 0.011
    sand = b["Sand"]
    count = len(edge_pts)
    for k in range(count):
        j = (k + 1) % count
        (x0, z0, _), (x1, z1, _) = edge_pts[k], edge_pts[j]
        n0, n1 = outward(k), outward(j)
        m0 = (x0 + n0[0] * mud_w[k], z0 + n0[1] * mud_w[k])
        m1 = (x1 + n1[0] * mud_w[j], z1 + n1[1] * mud_w[j])
        s0 = (x0 + n0[0] * sand_w[k], z0 + n0[1] * sand_w[k])
        s1 = (x1 + n1[0] * sand_w[j], z1 + n1[1] * sand_w[j])
        # Ordered so the faces look up.
        mud.poly([(x0, y_mud, z0), (x1, y_mud, z1), (m1[0], y_mud, m1[1]), (m0[0], y_mud, m0[1])])
        sand.poly([(m0[0], y_sand, m0[1]), (m1[0], y_sand, m1[1]), (s1[0], y_sand, s1[1]), (s0[0], y_sand, s0[1])])
    # Stones half sunk along the bank, where the mud meets the water.
    with b.tagged(SMALL):
        shore_stones(b, rng, half, bed, i_)
    return b


def shore_stones(b, rng, half, bed, i_):
    rock = b["Rock"]
    for k in range(18):
        side = k % 4
        t = rng.uniform(-8.5, 8.5)
        d = rng.uniform(9.55, 9.85)
        x, z = [(t, -d), (d, t), (-t, d), (-d, t)][side]
        if side == 3 and -2.6 < t < 2.6:
            continue  # the steps into the water
        r = rng.uniform(0.25, 0.6)
        bank = bed * (half - d) / (half - i_)
        rock.blob((x, bank + 0.2, z), (r * 1.3, r * 0.8, r), rng, rings=3, segments=6, jitter=0.22)


# --- writing -----------------------------------------------------------------


def detail_fields(b, key, m, mesh_name, content):
    """The renderer's detail fields for part `key`, writing its lower-detail
    mesh when it has one; also the triangles that mesh has."""
    fields = {}
    far = m.without((INSIDE, SMALL))
    if far.empty():
        tags = set(m.tags)
        fields["drawDistance"] = min(DRAW_DISTANCE[t] for t in tags)
        return fields, 0
    if far.triangles() < m.triangles():
        lod_name = mesh_name + "_Far"
        far.write(os.path.join(content, "meshes", lod_name + ".obj"),
                  "%s of the %s seen from afar (tools/gen_buildings.py)" % (key, b.name))
        fields["lodMesh"] = lod_name
        fields["lodDistance"] = LOD_DISTANCE
    if (b.name, key) not in SHELL:
        fields["drawDistance"] = DRESSING_DRAW_DISTANCE
    return fields, far.triangles() if "lodMesh" in fields else 0


def write(buildings, content):
    nodes = []
    tris = far_tris = 0
    for b in buildings:
        children = []
        stem = "Bld_" + b.name.replace(" ", "")
        for key in sorted(b.parts):
            m = b.parts[key]
            if m.empty():
                continue
            mesh_name = "%s_%s" % (stem, key)
            m.write(os.path.join(content, "meshes", mesh_name + ".obj"), "%s of the %s (tools/gen_buildings.py)" % (key, b.name))
            tris += m.triangles()
            # Thin trims and the ground rings would only speckle the kept
            # shadow map; the buildings' boxes already cast the shadows.
            c = renderer(mesh_name, MATERIALS[key], shadows=key not in ("Facade", "Mud", "Sand"))
            fields, lod_tris = detail_fields(b, key, m, mesh_name, content)
            c.update(fields)
            far_tris += lod_tris
            children.append({"name": key, "components": [c]})
        nodes.append({"name": b.name, "position": [r3(b.centre[0]), 0, r3(b.centre[1])], "children": children})
    write_json(os.path.join(content, "prefabs", "Buildings.json"), {"nodes": [{"name": "Buildings", "children": nodes}]})
    return tris, far_tris


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
    buildings = [house(), warehouse(), shed(), container(), perimeter(), shore()]
    tris, far_tris = write(buildings, content)
    print("wrote %d building meshes, %d triangles (%d in their far meshes)" %
          (sum(len([m for m in b.parts.values() if not m.empty()]) for b in buildings), tris, far_tris))


if __name__ == "__main__":
    main()
