#!/usr/bin/env python3
"""Writes the player's arsenal: low-poly weapon models (content/meshes/),
the weapon prefabs with their designer values (content/prefabs/weapons/),
the weapon root that holds them, the object pool and its templates, and the
scope picture. Deterministic, standard library only:

    python3 tools/gen_weapons.py [content_dir]

Models are built from boxes and eight-sided prisms in metres, +Z forward
(the muzzle), +Y up, with the line of sight along y = 0 so the aiming
position puts the sights on the view's centre."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import genkit  # noqa: E402
from gen_pictures import write_png  # noqa: E402

CONTENT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")

# --- meshes -------------------------------------------------------------------


def rotation(euler):
    """Euler degrees (x pitch: the front down, y yaw: the front right, z
    roll) to a 3x3 matrix, rows first; yaw, then pitch, then roll, as the
    engine turns nodes."""
    px, py, pz = (math.radians(a) for a in euler)
    cx, sx, cy, sy, cz, sz = math.cos(px), math.sin(px), math.cos(py), math.sin(py), math.cos(pz), math.sin(pz)
    rx = ((1, 0, 0), (0, cx, -sx), (0, sx, cx))
    ry = ((cy, 0, sy), (0, 1, 0), (-sy, 0, cy))
    rz = ((cz, -sz, 0), (sz, cz, 0), (0, 0, 1))
    return matmul(matmul(ry, rx), rz)


def matmul(a, b):
    return tuple(tuple(sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)) for i in range(3))


def apply(m, p):
    return tuple(m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2] for i in range(3))


def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def mul(a, k):
    return tuple(x * k for x in a)


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a):
    ln = math.sqrt(dot(a, a)) or 1.0
    return mul(a, 1.0 / ln)


def lerp(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


class Mesh:
    """Flat-shaded polygons with texture coordinates projected along the
    face's main axis in model space (u along the gun's length wherever a
    face does not look along it), so every part of a model shares one
    texel size and the grain of wood and metal runs down the gun. Shapes
    are placed through a stack of frames (`at`)."""

    def __init__(self):
        self.v, self.t, self.n, self.f = [], [], [], []
        self.frame = (((1, 0, 0), (0, 1, 0), (0, 0, 1)), (0, 0, 0))
        self.open_ends = []  # (what, ring of corners): ends left open, which must stay out of view

    class _At:
        def __init__(self, mesh, pos, euler):
            self.mesh, self.pos, self.euler = mesh, pos, euler

        def __enter__(self):
            self.saved = self.mesh.frame
            m, t = self.saved
            self.mesh.frame = (matmul(m, rotation(self.euler)), add(t, apply(m, self.pos)))
            return self.mesh

        def __exit__(self, *exc):
            self.mesh.frame = self.saved

    def at(self, pos=(0, 0, 0), euler=(0, 0, 0)):
        return Mesh._At(self, pos, euler)

    def to_model(self, p):
        m, t = self.frame
        return add(t, apply(m, p))

    def poly(self, pts, outward=None, local=True):
        """A flat face; corners counter-clockwise seen from outside, or in
        either order with `outward`, a point inside the solid the face
        bounds."""
        if local:
            pts = [self.to_model(p) for p in pts]
            if outward is not None:
                outward = self.to_model(outward)
        n = (0.0, 0.0, 0.0)
        for i in range(len(pts)):
            n = add(n, cross(pts[i], pts[(i + 1) % len(pts)]))
        if dot(n, n) < 1e-18:
            return
        centre = mul(tuple(sum(c) for c in zip(*pts)), 1.0 / len(pts))
        if outward is not None and dot(n, sub(centre, outward)) < 0:
            pts, n = pts[::-1], mul(n, -1)
        n = norm(n)
        self.n.append(n)
        an = [abs(c) for c in n]
        base = len(self.v)
        for p in pts:
            if an[0] >= an[1] and an[0] >= an[2]:
                uv = (p[2], p[1])
            elif an[1] >= an[2]:
                uv = (p[2], p[0])
            else:
                uv = (p[0], p[1])
            self.v.append(p)
            self.t.append(uv)
        self.f.append((base, len(pts), len(self.n) - 1))

    def quad(self, a, b, c, d):
        self.poly([a, b, c, d])

    def box(self, c, s, bevel=0.0):
        """An axis box in the current frame; `bevel` cuts its edges and
        corners, so they catch the light apart from the faces."""
        h = [x / 2 for x in s]
        b = min(bevel, *(x * 0.45 for x in h))
        pts = {}
        for sx in (-1, 1):
            for sy in (-1, 1):
                for sz in (-1, 1):
                    sg = (sx, sy, sz)
                    for axis in range(3):
                        pts[sg + (axis,)] = tuple(c[i] + sg[i] * (h[i] if i == axis else h[i] - b) for i in range(3))
        signs = (-1, 1)
        for axis in range(3):
            o1, o2 = [i for i in range(3) if i != axis]
            for sa in signs:
                corners = []
                for s1, s2 in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                    sg = [0, 0, 0]
                    sg[axis], sg[o1], sg[o2] = sa, s1, s2
                    corners.append(pts[tuple(sg) + (axis,)])
                self.poly(corners, outward=c)
        if b <= 0:
            return
        for axis in range(3):  # the edges running along `axis`
            o1, o2 = [i for i in range(3) if i != axis]
            for s1 in signs:
                for s2 in signs:
                    ring = []
                    for sa, face in ((-1, o1), (1, o1), (1, o2), (-1, o2)):
                        sg = [0, 0, 0]
                        sg[axis], sg[o1], sg[o2] = sa, s1, s2
                        ring.append(pts[tuple(sg) + (face,)])
                    self.poly(ring, outward=c)
        for sx in signs:
            for sy in signs:
                for sz in signs:
                    self.poly([pts[(sx, sy, sz, a)] for a in range(3)], outward=c)

    def ring(self, c, axis, radii, sides, phase=0.5, up=(0, 1, 0)):
        d = norm(axis)
        if abs(dot(d, norm(up))) > 0.95:
            up = (1, 0, 0)
        u = norm(cross(up, d))
        w = cross(d, u)
        rx, ry = radii
        out = []
        for i in range(sides):
            a = 2 * math.pi * (i + phase) / sides
            out.append(add(c, add(mul(u, rx * math.cos(a)), mul(w, ry * math.sin(a)))))
        return out

    def limb(self, a, b, ra, rb, sides=8, caps=(True, True), up=(0, 1, 0)):
        """A tapered prism from a to b (radii as (across, up) pairs or one
        number): arms, fingers, barrels."""
        ra = ra if isinstance(ra, tuple) else (ra, ra)
        rb = rb if isinstance(rb, tuple) else (rb, rb)
        a, b = self.to_model(a), self.to_model(b)
        up = apply(self.frame[0], up)
        axis = sub(b, a)
        ring_a, ring_b = self.ring(a, axis, ra, sides, up=up), self.ring(b, axis, rb, sides, up=up)
        mid = lerp(a, b, 0.5)
        for i in range(sides):
            j = (i + 1) % sides
            self.poly([ring_a[i], ring_a[j], ring_b[j], ring_b[i]], outward=mid, local=False)
        if caps[0]:
            self.poly(ring_a, outward=mid, local=False)
        if caps[1]:
            self.poly(ring_b, outward=mid, local=False)
        return ring_a, ring_b

    def tube(self, c, r, length, sides=8):
        """A prism along +Z centred on c."""
        self.limb((c[0], c[1], c[2] - length / 2), (c[0], c[1], c[2] + length / 2), r, r, sides)

    def beam(self, a, b, w, h, up=(0, 1, 0)):
        """A box from a to b, `w` across and `h` along `up`: a finger's bone."""
        self.limb(a, b, (w * 0.7071, h * 0.7071), (w * 0.7071, h * 0.7071), sides=4, up=up)

    def chain(self, pts, w, h, up=(0, 1, 0), taper=0.85):
        """Bones through `pts`, each a little thinner than the one before."""
        for i in range(len(pts) - 1):
            k = taper ** i
            self.beam(pts[i], pts[i + 1], w * k, h * k, up)

    def triangles(self):
        return sum(count - 2 for _, count, _ in self.f)

    def write(self, path, title):
        lines = [f"# {title}; generated by tools/gen_weapons.py"]
        lines += ["v %.4f %.4f %.4f" % p for p in self.v]
        lines += ["vt %.4f %.4f" % t for t in self.t]
        lines += ["vn %.4f %.4f %.4f" % n for n in self.n]
        for base, count, ni in self.f:
            idx = " ".join(f"{base + k + 1}/{base + k + 1}/{ni + 1}" for k in range(count))
            lines.append(f"f {idx}")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write("\n".join(lines).replace("-0.0000", "0.0000") + "\n")


def mesh_file(name):
    return os.path.join(CONTENT, "meshes", name + ".obj")


# --- hands and arms -------------------------------------------------------------
# The arms are part of each weapon's model, so they follow its clips, sway
# and sights without a rig of their own. Each hand is posed once, round the
# part it holds, in that part's frame (x right, y up, z forward); the
# forearm runs from the wrist to an elbow and the upper arm on to a
# shoulder behind the eye, so no cut end of an arm can come into view.
# Elbows and shoulders are given relative to the eye at rest (`eye`).

SLEEVE, GLOVE = "Materials/Arm_Sleeve", "Materials/Glove_Leather"
FINGER = 0.0165  # a finger's width; its bones are a little flatter


def right_grip_hand(glove, top, rake, gw, gd, side, trigger):
    """The right hand round a pistol grip `gw` wide and `gd` deep whose top
    centre is `top`, raked back by `rake` degrees: three fingers wrapped
    round its front, the index finger along the trigger guard and in to
    the trigger (`trigger` ahead of the grip's front), the thumb over the
    left of the receiver (`side`: the receiver's half width there).
    Returns the wrist in model space."""
    hx, hz = gw / 2, gd / 2
    with glove.at(top, (rake, 0, 0)):
        glove.box((hx + 0.008, -0.047, -0.003), (0.02, 0.082, gd + 0.014), bevel=0.005)     # palm
        glove.box((0.004, -0.05, -hz - 0.008), (gw + 0.01, 0.078, 0.018), bevel=0.005)      # heel
        for k, y in enumerate((-0.03, -0.05, -0.069)):
            w = FINGER * (1 - 0.06 * k)
            glove.chain([(hx + 0.011, y, hz - 0.006), (hx + 0.004, y, hz + 0.009),
                         (-hx + 0.001, y - 0.002, hz + 0.008), (-hx - 0.006, y - 0.003, hz - 0.01)], w, w * 0.92)
        glove.chain([(hx + 0.011, -0.011, hz - 0.004), (hx + 0.008, -0.009, hz + trigger * 0.6),
                     (hx + 0.002, -0.011, hz + trigger), (0.0, -0.02, hz + trigger + 0.004)], FINGER * 0.95, FINGER * 0.85)
        t = -side - 0.007
        glove.chain([(hx * 0.5, -0.012, -hz - 0.012), (t + 0.004, 0.002, -hz + 0.002),
                     (t, 0.012, hz + 0.006), (t + 0.002, 0.016, hz + 0.022)], 0.019, 0.017)
        return glove.to_model((hx * 0.55, -0.062, -hz - 0.024))


def left_support_hand(glove, bottom, fw, fh, yaw=14):
    """The left hand under a fore-end `fw` wide and `fh` high whose bottom
    centre is `bottom`: palm up, the fingers curled up its right side, the
    thumb along its left. Returns the wrist in model space."""
    hx = fw / 2
    with glove.at(bottom, (0, yaw, 0)):
        glove.box((0.002, -0.011, -0.006), (fw + 0.018, 0.02, 0.072), bevel=0.006)           # palm
        for k, z in enumerate((0.027, 0.009, -0.009, -0.026)):
            w = FINGER * (1 - 0.05 * k)
            glove.chain([(hx + 0.004, -0.013, z), (hx + 0.011, fh * 0.3, z + 0.003),
                         (hx + 0.006, fh * 0.72, z + 0.005)], w * 0.95, w)
        glove.chain([(-hx - 0.003, -0.012, -0.022), (-hx - 0.01, fh * 0.28, 0.004),
                     (-hx - 0.009, fh * 0.42, 0.036)], 0.019, 0.017)
        return glove.to_model((-hx * 0.3, -0.024, -0.046))


def fist(glove, centre, r, length, lean=0.0):
    """The right hand closed round a bar along z of radius `r` (a knife's
    handle, a grenade's body): palm on its right, four fingers round its
    bottom to its left, the thumb across its top. Returns the wrist."""
    with glove.at(centre, (0, 0, lean)):
        glove.box((r + 0.009, -0.004, -0.004), (0.02, 0.05, max(length, 0.075)), bevel=0.006)   # palm
        for k, z in enumerate((0.026, 0.008, -0.01, -0.027)):
            w = FINGER * (1 - 0.05 * k)
            glove.chain([(r + 0.012, -0.018, z), (r * 0.3, -r - 0.008, z), (-r - 0.006, -r * 0.35, z),
                         (-r - 0.004, r * 0.35, z - 0.006)], w, w * 0.92)
        glove.chain([(r + 0.008, r * 0.6, -0.03), (r * 0.2, r + 0.008, -0.008), (-r * 0.6, r + 0.006, 0.012)],
                    0.019, 0.017)
        return glove.to_model((r + 0.006, -0.01, -max(length, 0.075) / 2 - 0.02))


def arm(sleeve, glove, wrist, elbow, shoulder, label, toward=None):
    """Glove cuff, sleeved forearm and upper arm from the wrist back out of
    view."""
    d = norm(sub(elbow, wrist))
    up = toward or (0, 1, 0)
    cuff = add(wrist, mul(d, 0.055))
    glove.limb(sub(wrist, mul(d, 0.015)), cuff, (0.024, 0.02), (0.028, 0.023), sides=7, up=up)
    sleeve.limb(add(wrist, mul(d, 0.04)), add(wrist, mul(d, 0.065)), (0.034, 0.03), (0.036, 0.032), sides=7, up=up)
    sleeve.limb(add(wrist, mul(d, 0.06)), elbow, (0.033, 0.029), (0.044, 0.04), sides=7, caps=(True, False), up=up)
    _, end = sleeve.limb(elbow, shoulder, (0.046, 0.042), (0.055, 0.05), sides=7, caps=(False, False), up=up)
    sleeve.open_ends.append((label, end))


def from_eye(p, eye):
    """A point given relative to the eye at rest, in the model's frame."""
    return add(p, eye)


def two_arms(parts, eye, grip, fore, right=((0.2, -0.34, -0.02), (0.26, -0.36, -0.3)),
             left=((-0.2, -0.34, 0.14), (-0.26, -0.34, -0.2))):
    """Both hands on a long gun: `grip` and `fore` are the argument tuples
    of right_grip_hand and left_support_hand."""
    sleeve, glove = Mesh(), Mesh()
    rw = right_grip_hand(glove, *grip)
    lw = left_support_hand(glove, *fore)
    arm(sleeve, glove, rw, from_eye(right[0], eye), from_eye(right[1], eye), "right arm")
    arm(sleeve, glove, lw, from_eye(left[0], eye), from_eye(left[1], eye), "left arm")
    parts["Sleeves"] = (SLEEVE, sleeve)
    parts["Hands"] = (GLOVE, glove)
    return parts


# --- guns -------------------------------------------------------------------------
# Each model: a dict of part name -> (material, builder). The builders draw
# into a Mesh; parts become child nodes with one MeshRenderer each. `eye`
# is where the eye sits in the model's frame at rest.

def trigger_group(metal, grip_front_z, bottom_y, depth=0.05):
    """Guard and blade in front of the grip."""
    metal.box((0, bottom_y - 0.003, grip_front_z + depth / 2 - 0.004), (0.007, 0.005, depth), bevel=0.0015)
    metal.box((0, bottom_y + 0.012, grip_front_z + depth - 0.004), (0.007, 0.03, 0.005), bevel=0.0015)
    with metal.at((0, bottom_y + 0.02, grip_front_z + 0.022), (-12, 0, 0)):
        metal.box((0, 0, 0), (0.005, 0.024, 0.006), bevel=0.0015)


# The line of sight's height over the receiver's top (y = 0): aimed, the
# eye looks over the receiver rather than into its back, and the stock
# drops clear below it.
SIGHT = 0.028


def iron_sights(metal, rear_z, front_z, front_base):
    """A rear sight with two ears round its notch and a front post on a
    tower from `front_base`, their tops on the line of sight."""
    metal.box((0, (0.002 + SIGHT - 0.004) / 2, rear_z), (0.018, SIGHT - 0.006, 0.016), bevel=0.002)
    for x in (-0.0065, 0.0065):
        metal.box((x, SIGHT + 0.002, rear_z), (0.005, 0.012, 0.014), bevel=0.001)
    top = SIGHT - 0.006
    metal.box((0, (front_base + top) / 2, front_z), (0.011, top - front_base, 0.012), bevel=0.002)
    metal.box((0, SIGHT - 0.003, front_z), (0.0035, 0.008, 0.005))


def raked_grip(mesh, top, size, rake):
    with mesh.at(top, (rake, 0, 0)):
        mesh.box((0, -size[1] / 2, 0), size, bevel=0.006)


def rifle_parts(m_metal, m_furn, eye, barrel=0.5, mag=(0.03, 0.09, 0.05), scope=False, stock=0.22, bulk=1.0,
                bolt=False):
    metal, furn = Mesh(), Mesh()
    w = 0.045 * bulk
    metal.box((0, -0.03, 0.0), (w, 0.06, 0.28), bevel=0.006)          # receiver
    metal.box((0, 0.001, -0.01), (w * 0.55, 0.006, 0.2), bevel=0.002)  # top rail
    metal.tube((0, -0.02, 0.14 + barrel / 2), 0.011 * bulk, barrel)   # barrel
    metal.tube((0, -0.02, 0.14 + barrel - 0.022), 0.016 * bulk, 0.05)  # muzzle brake
    metal.box((0, -0.014, 0.14 + barrel * 0.55), (0.024 * bulk, 0.028, 0.022), bevel=0.003)  # gas block
    if not scope:
        iron_sights(metal, -0.11, 0.12 + barrel * 0.9, -0.02)
    with metal.at((0, -0.06, 0.05), (-8, 0, 0)):                      # magazine, a little curved
        metal.box((0, -mag[1] * 0.3, 0), (mag[0], mag[1] * 0.6, mag[2]), bevel=0.003)
        with metal.at((0, -mag[1] * 0.58, 0.002), (-10, 0, 0)):
            metal.box((0, -mag[1] * 0.2, 0), (mag[0], mag[1] * 0.45, mag[2]), bevel=0.003)
    if scope:
        metal.tube((0, 0.03, 0.0), 0.02, 0.26)
        metal.tube((0, 0.03, 0.15), 0.028, 0.05)
        metal.tube((0, 0.03, -0.12), 0.024, 0.04)
        metal.box((0, 0.008, 0.0), (0.012, 0.02, 0.04))
        for z in (-0.07, 0.07):
            metal.box((0, 0.01, z), (0.03, 0.012, 0.016), bevel=0.003)   # rings
    if bolt:
        metal.limb((w / 2, -0.012, -0.07), (w / 2 + 0.04, -0.03, -0.076), 0.005, 0.005, sides=6)
        metal.limb((w / 2 + 0.036, -0.028, -0.076), (w / 2 + 0.05, -0.034, -0.077), 0.011, 0.011, sides=8)
    else:
        metal.box((w / 2 + 0.006, -0.018, -0.07), (0.012, 0.01, 0.022), bevel=0.002)   # charging handle
    trigger_group(metal, -0.04, -0.09)
    gw, gd = w * 0.7, 0.04
    raked_grip(furn, (0, -0.055, -0.06), (gw, 0.1, gd), 16)
    # The stock drops below the line of sight, clear of the eye when aiming.
    furn.box((0, -0.07, -0.14 - stock / 2), (w * 0.85, 0.07, stock), bevel=0.009)   # stock
    furn.box((0, -0.05, -0.145), (w * 0.8, 0.03, 0.03), bevel=0.006)                  # its neck
    metal.box((0, -0.07, -0.14 - stock - 0.006), (w * 0.88, 0.075, 0.012), bevel=0.003)    # butt plate
    furn.box((0, -0.04, 0.21), (w * 1.15, 0.048, 0.16), bevel=0.008)  # fore-end
    parts = {"Metal": (m_metal, metal), "Furniture": (m_furn, furn)}
    return two_arms(parts, eye, grip=((0, -0.06, -0.06), 16, gw, gd, w / 2, 0.026),
                    fore=((0, -0.064, 0.2), w * 1.15, 0.048))


def smg_parts(m_metal, m_furn, eye, barrel=0.12, mag=(0.025, 0.14, 0.035), light=False):
    metal, furn = Mesh(), Mesh()
    length = 0.24 if not light else 0.2
    metal.box((0, -0.03, 0.02), (0.04, 0.055, length), bevel=0.005)
    metal.tube((0, -0.02, 0.14 + barrel / 2), 0.01, barrel)
    metal.tube((0, -0.02, 0.14 + barrel - 0.015), 0.014, 0.03)
    iron_sights(metal, -0.08, 0.12, 0.0)
    metal.box((0.026, -0.016, -0.02), (0.012, 0.01, 0.018), bevel=0.002)   # cocking handle
    mag_z = 0.06 if not light else -0.05
    with metal.at((0, -0.055, mag_z), (-4, 0, 0)):
        metal.box((0, -mag[1] / 2, 0), mag, bevel=0.003)
    grip_z = -0.05
    if light:
        metal.box((0, -0.05, -0.17), (0.012, 0.03, 0.16))   # wire stock
        metal.box((0, -0.05, -0.255), (0.03, 0.07, 0.01), bevel=0.002)
        trigger_group(metal, grip_z + 0.0175, -0.07, depth=0.04)
        fore = ((0, -0.057, 0.075), 0.04, 0.03)
    else:
        furn.box((0, -0.065, -0.17), (0.035, 0.06, 0.15), bevel=0.007)
        metal.box((0, -0.065, -0.25), (0.038, 0.065, 0.01), bevel=0.002)
        trigger_group(metal, grip_z + 0.0175, -0.072, depth=0.04)
        furn.box((0, -0.042, 0.175), (0.044, 0.04, 0.1), bevel=0.007)   # hand guard
        fore = ((0, -0.062, 0.17), 0.044, 0.04)
    raked_grip(furn, (0, -0.05, grip_z), (0.03, 0.085, 0.035), 10)
    parts = {"Metal": (m_metal, metal), "Furniture": (m_furn, furn)}
    return two_arms(parts, eye, grip=((0, -0.056, grip_z), 10, 0.03, 0.035, 0.02, 0.024), fore=fore)


def shotgun_parts(eye):
    metal, furn = Mesh(), Mesh()
    metal.box((0, -0.03, 0.0), (0.05, 0.065, 0.26), bevel=0.007)
    metal.tube((0, -0.015, 0.13 + 0.28), 0.014, 0.56)        # barrel
    metal.tube((0, -0.045, 0.13 + 0.22), 0.012, 0.44)        # tube magazine
    iron_sights(metal, -0.09, 0.6, -0.012)
    metal.box((0, -0.03, 0.58), (0.02, 0.04, 0.02), bevel=0.003)   # barrel band
    trigger_group(metal, -0.048, -0.094)
    furn.box((0, -0.046, 0.3), (0.055, 0.052, 0.17), bevel=0.009)  # pump
    for z in (0.25, 0.28, 0.31, 0.34):
        furn.box((0, -0.046, z), (0.058, 0.046, 0.008), bevel=0.002)   # its ribs
    raked_grip(furn, (0, -0.06, -0.07), (0.036, 0.095, 0.042), 22)
    furn.box((0, -0.077, -0.24), (0.045, 0.08, 0.26), bevel=0.01)
    metal.box((0, -0.079, -0.373), (0.047, 0.085, 0.012), bevel=0.003)
    parts = {"Metal": ("Materials/Gun_Metal", metal), "Furniture": ("Materials/Gun_Wood", furn)}
    return two_arms(parts, eye, grip=((0, -0.065, -0.07), 22, 0.036, 0.042, 0.025, 0.028),
                    fore=((0, -0.072, 0.3), 0.055, 0.052))


def knife_parts(eye):
    blade, handle, sleeve, glove = Mesh(), Mesh(), Mesh(), Mesh()
    blade.poly([(0, -0.018, 0.04), (0, -0.042, 0.04), (0, -0.04, 0.16), (0, -0.03, 0.21), (0, -0.016, 0.17)])
    blade.poly([(0, -0.016, 0.17), (0, -0.03, 0.21), (0, -0.04, 0.16), (0, -0.042, 0.04), (0, -0.018, 0.04)])
    blade.box((0, -0.03, 0.1), (0.004, 0.022, 0.12), bevel=0.0015)
    blade.box((0, -0.035, 0.03), (0.03, 0.012, 0.012), bevel=0.002)    # guard
    blade.box((0, -0.035, -0.09), (0.026, 0.03, 0.012), bevel=0.003)   # pommel
    handle.box((0, -0.035, -0.03), (0.022, 0.026, 0.11), bevel=0.005)
    wrist = fist(glove, (0, -0.035, -0.03), 0.013, 0.1, lean=-10)
    arm(sleeve, glove, wrist, from_eye((0.22, -0.32, -0.04), eye), from_eye((0.26, -0.34, -0.3), eye), "right arm")
    return {"Blade": ("Materials/Gun_Steel", blade), "Handle": ("Materials/Gun_Polymer", handle),
            "Sleeves": (SLEEVE, sleeve), "Hands": (GLOVE, glove)}


def grenade_parts(eye):
    # Held a hand's length out and up in view: the pull clip draws it 10 cm
    # back toward the eye, and nearer than this it fills the screen.
    body, lever, sleeve, glove = Mesh(), Mesh(), Mesh(), Mesh()
    body.tube((0, 0.03, 0.24), 0.032, 0.075, sides=10)
    body.tube((0, 0.03, 0.24), 0.026, 0.095, sides=10)
    lever.box((0.02, 0.03, 0.29), (0.006, 0.012, 0.05))
    lever.tube((0, 0.03, 0.29), 0.01, 0.02)
    lever.limb((-0.012, 0.03, 0.3), (-0.028, 0.03, 0.3), 0.006, 0.006, sides=6)   # pin ring
    wrist = fist(glove, (0, 0.03, 0.23), 0.032, 0.075, lean=-15)
    arm(sleeve, glove, wrist, from_eye((0.24, -0.3, 0.02), eye), from_eye((0.28, -0.34, -0.28), eye), "right arm")
    return {"Body": ("Materials/Gun_Olive", body), "Lever": ("Materials/Gun_Metal", lever),
            "Sleeves": (SLEEVE, sleeve), "Hands": (GLOVE, glove)}


def flash_mesh():
    """Three crossed quads around +Z: the star of a muzzle flash."""
    m = Mesh()
    for k in range(3):
        a = math.pi * k / 3
        dx, dy = 0.5 * math.cos(a), 0.5 * math.sin(a)
        m.quad((-dx, -dy, 0), (dx, dy, 0), (dx, dy, 1), (-dx, -dy, 1))
        m.quad((dx, dy, 0), (-dx, -dy, 0), (-dx, -dy, 1), (dx, dy, 1))
    m.quad((-0.35, -0.35, 0.05), (0.35, -0.35, 0.05), (0.35, 0.35, 0.05), (-0.35, 0.35, 0.05))
    return m


def frag_projectile_mesh():
    m = Mesh()
    m.tube((0, 0, 0), 0.5, 1.0, sides=10)
    m.tube((0, 0, 0), 0.4, 1.25, sides=10)
    return m


# --- weapon data ----------------------------------------------------------------

SHELL_RIFLE, SHELL_SMG, SHELL_SHOTGUN, GRENADE = 5, 6, 7, 8

COMMON_GUN = {
    "bulletMask": [0, 1, 13, 18],
    "liquidMask": [0, 1, 13],
    "readySnd": "Sounds/WeaponReady",
    "noammoSnd": "Sounds/Empty",
    "spawnShell": True,
    "useTracers": True,
    "unzoomXPosition": 0.12,
    "unzoomYPosition": -0.1,
    "unzoomZPosition": 0.12,
    "zoomXPosition": 0.0,
    "zoomYPosition": -0.029,
    "zoomZPosition": 0.03,
    "sprintXPosition": 0.05,
    "sprintYPosition": -0.03,
    "sprintZPosition": 0.12,
}

WEAPONS = [
    # id 1: precise semi-automatic rifle; a body shot wounds, a head shot kills.
    dict(name="SCRifle", model=lambda eye: rifle_parts("Materials/Gun_Metal", "Materials/Gun_Wood", eye, barrel=0.42),
         muzzle=0.58, fields=dict(damage=40, force=250, range=300, fireRate=0.22, semiAuto=True, shotSpread=0.004,
                                  bulletsPerClip=10, bulletsLeft=10, bulletsToReload=10, ammo=60, maxAmmo=120,
                                  reloadTime=1.9, kickUp=0.9, kickSide=0.3, kickRoll=4, zoomFOV=45,
                                  zoomSensitivity=0.5, fireSnd="Sounds/Shot_Marksman", reloadSnd="Sounds/Reload",
                                  shellRBPoolIndex=SHELL_RIFLE, useViewClimb=True, viewClimbUp=0.4,
                                  viewClimbSide=0.2, viewClimbRight=0.0)),
    # id 2: slow heavy scoped rifle with a real magnified scope.
    dict(name="AMRifle", model=lambda eye: rifle_parts("Materials/Gun_Dark", "Materials/Gun_Tan", eye, barrel=0.6, scope=True, bolt=True,
                                                   mag=(0.03, 0.06, 0.06), stock=0.26, bulk=1.15),
         muzzle=0.76, fields=dict(damage=120, force=600, range=600, fireRate=1.25, semiAuto=True, shotSpread=0.002,
                                  bulletsPerClip=5, bulletsLeft=5, bulletsToReload=5, ammo=25, maxAmmo=50,
                                  reloadTime=2.6, kickUp=2.2, kickSide=0.5, kickRoll=8, zoomFOV=12, zoomFOVDz=12,
                                  zoomSensitivity=0.15, scopeOverlay=True, zoomYPosition=-0.11,
                                  fireSnd="Sounds/Shot_Sniper", reloadSnd="Sounds/Reload",
                                  shellRBPoolIndex=SHELL_RIFLE, verticalDZUpper=5, verticalDZLower=5,
                                  horizontalDZ=5)),
    # id 3: assault carbine that cycles semi -> burst -> automatic; starts in burst.
    dict(name="CQ16", model=lambda eye: rifle_parts("Materials/Gun_Metal", "Materials/Gun_Polymer", eye, barrel=0.3, stock=0.18),
         muzzle=0.46, fields=dict(damage=26, force=200, range=200, fireRate=0.085, semiAuto=False, burstFire=True,
                                  burstAndAuto=True, fireModeSelectable=True, burstShots=3, shotSpread=0.012,
                                  bulletsPerClip=30, bulletsLeft=30, bulletsToReload=30, ammo=120, maxAmmo=240,
                                  reloadTime=1.75, kickUp=0.6, kickSide=0.35, kickRoll=6, zoomFOV=50,
                                  useRecoilIncrease=True, fireSnd="Sounds/Shot_Carbine", reloadSnd="Sounds/Reload",
                                  shellRBPoolIndex=SHELL_RIFLE)),
    # id 4: a steady sub-machine gun.
    dict(name="SMG", model=lambda eye: smg_parts("Materials/Gun_Metal", "Materials/Gun_Polymer", eye),
         muzzle=0.27, fields=dict(damage=20, force=150, range=90, fireRate=0.075, shotSpread=0.022,
                                  bulletsPerClip=32, bulletsLeft=32, bulletsToReload=32, ammo=160, maxAmmo=320,
                                  reloadTime=1.6, kickUp=0.45, kickSide=0.4, kickRoll=5, zoomFOV=55,
                                  fireSnd="Sounds/Shot_SMG", reloadSnd="Sounds/Reload",
                                  shellRBPoolIndex=SHELL_SMG)),
    # id 5: a lighter sub-machine gun that fires faster and sprays wider.
    dict(name="SMG3", model=lambda eye: smg_parts("Materials/Gun_Dark", "Materials/Gun_Olive", eye, barrel=0.08,
                                              mag=(0.022, 0.17, 0.03), light=True),
         muzzle=0.2, fields=dict(damage=17, force=130, range=70, fireRate=0.058, shotSpread=0.034,
                                 bulletsPerClip=40, bulletsLeft=40, bulletsToReload=40, ammo=200, maxAmmo=400,
                                 reloadTime=1.5, kickUp=0.4, kickSide=0.55, kickRoll=6, zoomFOV=58,
                                 fireSnd="Sounds/Shot_SMGLight", reloadSnd="Sounds/Reload",
                                 shellRBPoolIndex=SHELL_SMG)),
    # id 6: pump gun firing eight pellets, loaded shell by shell.
    dict(name="Slugger", model=shotgun_parts,
         muzzle=0.69, fields=dict(damage=16, force=120, range=45, fireRate=0.85, semiAuto=True, projectileCount=8,
                                  shotSpread=0.06, bulletsPerClip=6, bulletsLeft=6, bulletsToReload=1, ammo=36,
                                  maxAmmo=60, reloadTime=0.55, reloadLastTime=0.6, kickUp=1.8, kickSide=0.6,
                                  kickRoll=10, zoomFOV=60, zoomZPosition=0.05, fireSnd="Sounds/Shot_Shotgun",
                                  reloadSnd="Sounds/ReloadShell", reloadLastSnd="Sounds/ReloadLast",
                                  shellRBPoolIndex=SHELL_SHOTGUN)),
]

KNIFE = dict(name="Knife", model=knife_parts, fields=dict(
    meleeSwingDelay=0.12, damage=55, force=80, range=1.7, fireRate=0.45, doReload=False, nonReloadWeapon=True,
    ammo=1, bulletsPerClip=1, bulletsLeft=1, bulletsToReload=1, canZoom=False, spawnShell=False, useTracers=False,
    useWeaponKick=False, meleeSnd="Sounds/KnifeSwish", fireSnd="", readySnd="Sounds/WeaponReady",
    unzoomXPosition=0.13, unzoomYPosition=-0.1, unzoomZPosition=0.05, bulletMask=[0, 1, 13, 18],
    semiAuto=True))

FRAG = dict(name="Frag", model=grenade_parts, fields=dict(
    fireOnRelease=True, projectilePoolIndex=GRENADE, projectileForce=13, projSpawnForward=0.6, projRotUp=6,
    projRotSide=4, doReload=False, ammo=3, maxAmmo=6, bulletsPerClip=1, bulletsLeft=0, bulletsToReload=1,
    fireRate=1.0, pullTime=0.35, releaseTime=0.25, fuseTime=2.2, canZoom=False, spawnShell=False,
    useTracers=False, useWeaponKick=False, cycleSelect=False, haveWeapon=True, droppable=False,
    addsToTotalWeaps=False, pullSnd="Sounds/GrenadePin", fireSnd="Sounds/MeleeSwing",
    readySnd="Sounds/WeaponReady", unzoomXPosition=0.1, unzoomYPosition=-0.12, unzoomZPosition=0.05))

HANDS = dict(name="Hands", fields=dict(unarmed=True, canZoom=False, useTracers=False, spawnShell=False,
                                        doReload=False, nonReloadWeapon=True, ammo=0, bulletsLeft=0,
                                        bulletsPerClip=0, bulletsToReload=0, haveWeapon=True))


def write_json(rel, doc):
    genkit.write_json(os.path.join(CONTENT, rel), doc)


# How far ahead of the weapon object its model sits: the hands on the grip
# come into the lower right of the view, the sights stay where they were.
REACH = 0.2


def eye_in_model(fields, reach=REACH):
    """Where the eye is in the model's frame with the weapon at rest."""
    return (-fields.get("unzoomXPosition", 0), -fields.get("unzoomYPosition", 0),
            -fields.get("unzoomZPosition", 0) - reach)


BUILT = {}  # name -> (fields, reach, parts), for the view check


def model_children(name, parts):
    # The player's own weapon and arms stay out of the sun's kept shadow
    # map: they move with the view, and the map is drawn once.
    children = []
    for part, (material, mesh) in parts.items():
        mesh.write(mesh_file(f"{name}_{part}"), f"{name} {part.lower()}")
        children.append({"name": part, "components": [genkit.renderer(f"Meshes/{name}_{part}", material, shadows=False)]})
    return children


def gun_prefab(w):
    name = w["name"]
    fields = dict(COMMON_GUN)
    fields.update(w["fields"])
    fields["modelMesh"] = f"Meshes/{name}_Metal"
    muzzle = w["muzzle"]
    # Smoke and tracers start at the muzzle as it sits in view at rest.
    at = [genkit.r3(fields["unzoomXPosition"]), genkit.r3(fields["unzoomYPosition"] - 0.02),
          genkit.r3(fields["unzoomZPosition"] + w.get("reach", REACH) + muzzle)]
    fields["muzzleSmokeOffset"] = at
    fields["tracerOffset"] = at[:2] + [genkit.r3(at[2] + 0.05)]
    reach = w.get("reach", REACH)
    parts = w["model"](eye_in_model(fields, reach))
    BUILT[name] = (fields, reach, parts)
    children = model_children(name, parts)
    children += [
        {"name": "Muzzle Flash", "position": [0, -0.02, muzzle], "scale": [0.09, 0.09, 0.16],
         "components": [{"type": "MeshRenderer", "mesh": "Meshes/MuzzleFlash", "material": "Materials/Muzzle_Flash",
                         "enabled": False, "interpolate": False}]},
        {"name": "Muzzle Light", "position": [0, 0, muzzle + 0.05],
         "components": [{"type": "Light", "lightType": "Point", "color": "#FFC870", "intensity": 8, "range": 7,
                         "enabled": False}]},
        {"name": "Shell Eject", "position": [0.03, -0.01, 0.02]},
    ]
    fields.update({"muzzleFlash": "Anim/Model/Muzzle Flash", "muzzleLightObj": "Anim/Model/Muzzle Light",
                   "shellEjectPosition": "Anim/Model/Shell Eject"})
    return {"name": name, "active": False,
            "position": [fields["unzoomXPosition"], fields["unzoomYPosition"], fields["unzoomZPosition"]],
            "components": [dict({"type": "WeaponBehavior"}, **fields), animator(name)],
            "children": [animated({"name": "Model", "position": [0, 0, reach], "children": children})]}


def animator(name):
    """The weapon's clips (tools/gen_weapon_anims.py) move its "Anim" node."""
    return {"type": "Animator", "controller": f"anim/weapons/{name}.controller.json",
            "clips": [f"anim/weapons/{name}.clips.json"]}


def animated(model):
    """The node the clips move, between the weapon object the sights place
    and its model: an animation adds to the placement instead of taking it
    over."""
    return {"name": "Anim", "children": [model]}


def plain_prefab(w, with_model=True):
    name = w["name"]
    fields = dict(w["fields"])
    node = {"name": name, "active": False,
            "position": [fields.get("unzoomXPosition", 0), fields.get("unzoomYPosition", 0),
                         fields.get("unzoomZPosition", 0)],
            "components": [dict({"type": "WeaponBehavior"}, **fields)]}
    if with_model and "model" in w:
        node["components"].append(animator(name))
        reach = w.get("reach", REACH)
        parts = w["model"](eye_in_model(fields, reach))
        BUILT[name] = (fields, reach, parts)
        node["children"] = [animated({"name": "Model", "position": [0, 0, reach],
                                      "children": model_children(name, parts)})]
    return node


# --- effects ------------------------------------------------------------------

def emitter(name, **f):
    base = {"type": "ParticleEmitter", "playOnAwake": False, "looping": False, "maxParticles": 96}
    base.update(f)
    return {"name": name, "components": [base]}


def impact(name, *emitters):
    return {"name": name, "children": list(emitters)}


def effects_node():
    dust = lambda c: emitter("Dust", emissionRate=10, lifetime=0.9, startSpeed=1.6, spreadAngle=40, startSize=0.08,
                             endSize=0.35, startColor=c, endColor=c[:7] + "00", gravity=0.6,
                             sprite="Graphics/Particles/Dust", seed=3)
    sparks = emitter("Sparks", emissionRate=8, lifetime=0.3, startSpeed=5, spreadAngle=55, startSize=0.025,
                     endSize=0.01, startColor="#FFE08AFF", endColor="#FF803000", gravity=9,
                     sprite="Graphics/Particles/Spark", additive=True, seed=5)
    chips = lambda c, s: emitter("Chips", emissionRate=6, lifetime=0.6, startSpeed=3, spreadAngle=45, startSize=0.03,
                                 endSize=0.02, startColor=c, endColor=c[:7] + "00", gravity=9, seed=s)
    return {"name": "Effects", "children": [
        impact("Dirt Impact", dust("#8A7455E0"), chips("#5E4A30FF", 7)),
        impact("Metal Impact", sparks, dust("#9A9A9AB0")),
        impact("Wood Impact", dust("#A58A60D0"), chips("#7A5530FF", 9)),
        impact("Stone Impact", dust("#B0ABA0E0"), chips("#8A857AFF", 11)),
        impact("Glass Impact", chips("#CFE8FFFF", 13)),
        impact("Flesh Impact", emitter("Blood", emissionRate=9, lifetime=0.45, startSpeed=1.4, spreadAngle=50,
                                       startSize=0.06, endSize=0.16, startColor="#8A0A0AE0", endColor="#5A000000",
                                       gravity=4, sprite="Graphics/Particles/Smoke", seed=15)),
        impact("Water Impact", emitter("Splash", emissionRate=12, lifetime=0.7, startSpeed=2.5, spreadAngle=25,
                                       startSize=0.06, endSize=0.2, startColor="#D8EEFFD0", endColor="#D8EEFF00",
                                       gravity=9, seed=17)),
        emitter("Player Tracer", emissionRate=1, lifetime=0.16, startSpeed=160, spreadAngle=0, startSize=0.05,
                endSize=0.03, startColor="#FFE9A0FF", endColor="#FFC06080", additive=True, maxParticles=64, seed=19),
        emitter("NPC Tracer", emissionRate=1, lifetime=0.2, startSpeed=120, spreadAngle=0, startSize=0.05,
                endSize=0.03, startColor="#FFD080FF", endColor="#FF904080", additive=True, maxParticles=64, seed=21),
        emitter("Bubbles", emissionRate=6, lifetime=0.8, startSpeed=2, spreadAngle=10, startSize=0.03,
                endSize=0.05, startColor="#E0F4FFB0", endColor="#E0F4FF00", gravity=-2, seed=23),
        emitter("Muzzle Smoke", emissionRate=3, lifetime=0.6, startSpeed=0.5, spreadAngle=30, startSize=0.05,
                endSize=0.22, startColor="#D0D0D050", endColor="#D0D0D000", gravity=-0.3,
                sprite="Graphics/Particles/Smoke", seed=25),
        {"name": "Explosion", "children": [
            emitter("Fire", emissionRate=40, lifetime=0.5, startSpeed=6, spreadAngle=180, startSize=0.6,
                    endSize=1.6, startColor="#FFC050FF", endColor="#C0301000", additive=True, maxParticles=80,
                    sprite="Graphics/Particles/Smoke", seed=27),
            emitter("Smoke", emissionRate=30, lifetime=2.2, startSpeed=2.5, spreadAngle=180, startSize=0.8,
                    endSize=3.0, startColor="#403A34C0", endColor="#403A3400", gravity=-0.5, maxParticles=60,
                    sprite="Graphics/Particles/Smoke", seed=29),
            emitter("Debris", emissionRate=24, lifetime=1.2, startSpeed=9, spreadAngle=70, startSize=0.06,
                    endSize=0.05, startColor="#3A3026FF", endColor="#3A302600", gravity=9.8, seed=31),
        ]},
    ]}


def weapon_root():
    order = ["Hands"] + [w["name"] for w in WEAPONS] + ["Knife", "Frag"]
    aim = [{"prefab": f"prefabs/weapons/{n}.json"} for n in order]
    fx = "Effects"
    effects = {
        "type": "WeaponEffects",
        "dirtImpact": f"{fx}/Dirt Impact", "metalImpact": f"{fx}/Metal Impact", "woodImpact": f"{fx}/Wood Impact",
        "stoneImpact": f"{fx}/Stone Impact", "glassImpact": f"{fx}/Glass Impact",
        "fleshImpact": f"{fx}/Flesh Impact", "waterImpact": f"{fx}/Water Impact", "explosion": f"{fx}/Explosion",
        "playerTracerParticles": f"{fx}/Player Tracer", "npcTracerParticles": f"{fx}/NPC Tracer",
        "bubbleParticles": f"{fx}/Bubbles", "muzzleSmoke": f"{fx}/Muzzle Smoke",
        "dirtMarksID": [1], "stoneMarksID": [1], "metalMarksID": [2], "woodMarksID": [3], "glassMarksID": [2],
        "dirtMarksMeleeID": [4], "metalMarksMeleeID": [4], "woodMarksMeleeID": [4],
        "defaultImpactSounds": ["Sounds/Impact_Default1", "Sounds/Impact_Default2", "Sounds/Impact_Default3"],
        "metalImpactSounds": ["Sounds/Impact_Metal1", "Sounds/Impact_Metal2", "Sounds/Impact_Metal3"],
        "woodImpactSounds": ["Sounds/Impact_Wood1", "Sounds/Impact_Wood2", "Sounds/Impact_Wood3"],
        "stoneImpactSounds": ["Sounds/Impact_Stone1", "Sounds/Impact_Stone2", "Sounds/Impact_Stone3"],
        "glassImpactSounds": ["Sounds/Impact_Glass1", "Sounds/Impact_Glass2"],
        "fleshImpactSounds": ["Sounds/Impact_Flesh1", "Sounds/Impact_Flesh2", "Sounds/Impact_Flesh3"],
        "waterImpactSounds": ["Sounds/Impact_Water1", "Sounds/Impact_Water2"],
        "defaultImpactSoundsMelee": ["Sounds/ImpactMelee_Default"],
        "metalImpactSoundsMelee": ["Sounds/ImpactMelee_Metal"],
        "woodImpactSoundsMelee": ["Sounds/ImpactMelee_Wood"],
        "stoneImpactSoundsMelee": ["Sounds/ImpactMelee_Default"],
        "fleshImpactSoundsMelee": ["Sounds/ImpactMelee_Flesh"],
    }
    return {"nodes": [{
        "name": "Weapons",
        "components": [
            {"type": "AudioSource", "playOnAwake": False},
            {"type": "AudioSource", "playOnAwake": False},
            {"type": "AudioSource", "playOnAwake": False},
            {"type": "PlayerWeapons", "firstWeapon": 1, "backupWeapon": 1, "changesnd": "Sounds/WeaponSwitch",
             "weaponOrder": [f"Pivot/Aim/{n}" for n in order], "grenadeOrder": ["Pivot/Aim/Frag"]},
            {"type": "WeaponManager", "weapons": [f"Pivot/Aim/{w['name']}" for w in WEAPONS]},
            {"type": "GunSway"},
            effects,
        ],
        "children": [
            # The pivot's first child takes its pitch; the jump and landing
            # clips turn "Pivot Anim" (tools/gen_weapon_anims.py).
            {"name": "Pivot", "components": [
                {"type": "WeaponPivot", "pivot": [0, -0.1, 0.1], "pivotAnimObj": "Pivot Anim"},
                {"type": "Animator", "controller": "anim/WeaponPivot.controller.json",
                 "clips": ["anim/WeaponPivot.clips.json"]}],
             "children": [{"name": "Aim", "children": aim}, {"name": "Pivot Anim"}]},
            effects_node(),
        ],
    }]}


# --- the pool -----------------------------------------------------------------

def pool_templates():
    write_json("prefabs/weapons/pool/TempAudio.json", {"nodes": [{"name": "Temp Audio", "components": [
        {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1, "minDistance": 3, "maxDistance": 500},
        {"type": "TempAudioTimer"}]}]})
    for name, color, size in [("Mark_Bullet", "#FFFFFFFF", 0.11), ("Mark_Metal", "#C8CCD0FF", 0.09),
                              ("Mark_Wood", "#5A3A20FF", 0.1)]:
        write_json(f"prefabs/weapons/pool/{name}.json", {"nodes": [{"name": name, "components": [
            {"type": "Decal", "sprite": "Graphics/Decals/BulletHole", "color": color, "size": [size, size]},
            {"type": "FadeOutDecals", "markDuration": 10}]}]})
    write_json("prefabs/weapons/pool/Mark_Slash.json", {"nodes": [{"name": "Mark_Slash", "components": [
        {"type": "Decal", "sprite": "Graphics/Decals/Scorch", "color": "#30302CC0", "size": [0.22, 0.04]},
        {"type": "FadeOutDecals", "markDuration": 8}]}]})
    for name, material, size in [("Shell_Rifle", "Materials/Brass", [0.008, 0.008, 0.045]),
                                 ("Shell_SMG", "Materials/Brass", [0.008, 0.008, 0.022]),
                                 ("Shell_Shotgun", "Materials/Shell_Red", [0.018, 0.018, 0.06])]:
        write_json(f"prefabs/weapons/pool/{name}.json", {"nodes": [{"name": name, "layer": 2, "components": [
            {"type": "RigidBody", "mass": 0.02, "drag": 0.2, "continuousCollision": True},
            {"type": "BoxCollider", "size": [1, 1, 1]},
            {"type": "MeshRenderer", "mesh": "Cylinder", "material": material},
            {"type": "ShellEjection"}], "scale": size}]})
    write_json("prefabs/weapons/pool/Grenade_Frag.json", {"nodes": [{"name": "Frag Grenade", "layer": 2,
        "scale": [0.07, 0.07, 0.09], "components": [
            {"type": "RigidBody", "mass": 0.4, "drag": 0.05, "angularDrag": 0.5, "continuousCollision": True},
            {"type": "SphereCollider", "radius": 0.5},
            {"type": "MeshRenderer", "mesh": "Meshes/FragProjectile", "material": "Materials/Gun_Olive"},
            {"type": "Grenade", "radius": 8, "explosionDamage": 220, "explosionForce": 12,
             "explosionSnd": "Sounds/Explosion"}]}]})
    registry = [("pool/TempAudio", 24, False), ("pool/Mark_Bullet", 40, False), ("pool/Mark_Metal", 20, False),
                ("pool/Mark_Wood", 20, False), ("pool/Mark_Slash", 10, False), ("pool/Shell_Rifle", 16, True),
                ("pool/Shell_SMG", 24, True), ("pool/Shell_Shotgun", 8, True), ("pool/Grenade_Frag", 4, True)]
    write_json("prefabs/weapons/ObjectPool.json", {"nodes": [{"name": "Object Pool", "components": [
        {"type": "ZelObjectPool", "objRegistry": [
            {"prefab": f"prefabs/weapons/{p}.json", "poolSize": n, "ignorePlayerCollision": ig}
            for p, n, ig in registry]}]}]})


def scope_picture():
    """Black all round a clear circle with a fine cross and a centre dot."""
    size = 256
    px = []
    mid = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            dx, dy = x - mid, y - mid
            d = math.hypot(dx, dy)
            ring = max(0.0, min(1.0, (d - (size * 0.46)) / 1.5))
            cross = 1.0 if (abs(dx) < 0.8 or abs(dy) < 0.8) and d < size * 0.46 and d > 6 else 0.0
            thick = 1.0 if (abs(dx) < 2.2 or abs(dy) < 2.2) and size * 0.3 < d < size * 0.46 else 0.0
            dot = 1.0 if d < 1.6 else 0.0
            a = max(ring, cross * 0.9, thick, dot)
            px.append((0.0, 0.0, 0.0, a))
    write_png(os.path.join(CONTENT, "pictures", "Graphics", "GamePlay", "Scope.png"), size, size, px)


# --- keeping the arms' ends out of view -----------------------------------------
# Every pose the weapon's clips reach (gen_weapon_anims.py), at rest, aimed
# and sprinting: no edge of the model may cross the near plane inside the
# view (a part sliced open by the eye) and no open end of an arm may show.
# Checked on a 2:1 phone screen at the default field of view, with room to
# spare for sway, bob and the dips of a jump.
VIEW_FOV, VIEW_ASPECT, VIEW_MARGIN, NEAR = 70.0, 2.0, 1.08, 0.05


# Aiming gives way to a reload, a sprint or a switch: only these play aimed.
AIMED_CLIPS = ("Idle", "Fire")


def view_poses(fields, clips):
    rest = (fields.get("unzoomXPosition", 0), fields.get("unzoomYPosition", 0), fields.get("unzoomZPosition", 0))
    aim = (fields.get("zoomXPosition", 0), fields.get("zoomYPosition", 0), fields.get("zoomZPosition", 0))
    sprint = (rest[0] + fields.get("sprintXPosition", 0), rest[1] + fields.get("sprintYPosition", 0),
              fields.get("sprintZPosition", 0))
    places = [("rest", rest), ("sprinting", sprint)]
    if fields.get("canZoom", True):
        places.append(("aimed", aim))
    for c in clips:
        chans = {ch["property"]: ch["keys"] for ch in c["channels"] if ch["target"] == "Anim"}
        if "rotation" not in chans:
            continue
        pos, rot = chans.get("position"), chans["rotation"]
        samples = []
        for i, k in enumerate(rot):
            samples.append((k[0], tuple(pos[i][1:]) if pos else (0, 0, 0), tuple(k[1:])))
            if i + 1 < len(rot):
                n = rot[i + 1]
                p0 = pos[i][1:] if pos else (0, 0, 0)
                p1 = pos[i + 1][1:] if pos else (0, 0, 0)
                samples.append(((k[0] + n[0]) / 2, lerp(p0, p1, 0.5), lerp(k[1:], n[1:], 0.5)))
        for place, w in places:
            if place == "aimed" and c["name"] not in AIMED_CLIPS:
                continue
            for t, a, e in samples:
                yield f'{c["name"]} at {t:.2f} s, {place}', w, a, rotation(e)


def on_screen(p):
    tv = math.tan(math.radians(VIEW_FOV / 2)) * VIEW_MARGIN
    th = tv * VIEW_ASPECT
    return p[2] > 0 and abs(p[0]) < p[2] * th and abs(p[1]) < p[2] * tv


def check_in_view(name, fields, reach, parts, open_ends, clips):
    """The problems found, one line each (empty: none)."""
    edges = []
    for part, (_, mesh) in parts.items():
        seen = set()
        for base, count, _ in mesh.f:
            for k in range(count):
                a, b = mesh.v[base + k], mesh.v[base + (k + 1) % count]
                key = (a, b) if a < b else (b, a)
                if key not in seen:
                    seen.add(key)
                    edges.append((part, a, b))
    problems = []
    model = (0, 0, reach)
    for where, w, a, rot in view_poses(fields, clips):
        def eye(p):
            return add(add(w, a), apply(rot, add(model, p)))
        for part, pa, pb in edges:
            ea, eb = eye(pa), eye(pb)
            if (ea[2] - NEAR) * (eb[2] - NEAR) < 0:
                u = (NEAR - ea[2]) / (eb[2] - ea[2])
                c = lerp(ea, eb, u)
                if on_screen((c[0], c[1], NEAR)):
                    problems.append(f"{name}: {where}: the eye cuts through the {part.lower()}")
                    break
        for label, ring in open_ends:
            if any(on_screen(eye(p)) for p in ring):
                problems.append(f"{name}: {where}: the open end of the {label} shows")
    return sorted(set(problems))


def main():
    flash_mesh().write(mesh_file("MuzzleFlash"), "muzzle flash star")
    frag_projectile_mesh().write(mesh_file("FragProjectile"), "thrown frag grenade")
    for w in WEAPONS:
        write_json(f"prefabs/weapons/{w['name']}.json", {"nodes": [gun_prefab(w)]})
    write_json("prefabs/weapons/Knife.json", {"nodes": [plain_prefab(KNIFE)]})
    write_json("prefabs/weapons/Frag.json", {"nodes": [plain_prefab(FRAG)]})
    write_json("prefabs/weapons/Hands.json", {"nodes": [plain_prefab(HANDS, with_model=False)]})
    write_json("prefabs/weapons/WeaponRoot.json", weapon_root())
    pool_templates()
    scope_picture()
    problems = view_problems()
    if problems:
        sys.exit("gen_weapons.py: arms or weapons would show cut open in view:\n  " + "\n  ".join(problems))


def view_problems():
    import gen_weapon_anims as anims  # it reads this file's weapon data
    clips = {w["name"]: anims.gun_clips(w) for w in WEAPONS}
    clips.update(Knife=anims.knife_clips(), Frag=anims.frag_clips())
    problems = []
    for name, (fields, reach, parts) in BUILT.items():
        ends = [e for _, mesh in parts.values() for e in mesh.open_ends]
        problems += check_in_view(name, fields, reach, parts, ends, clips[name])
    return problems


if __name__ == "__main__":
    main()
