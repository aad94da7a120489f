"""Low-poly mesh building for the content generators (standard library
only): boxes, slabs, prisms and lathed shapes gathered into one mesh and
written as an OBJ with flat normals and per-face texture coordinates.

Static decoration is merged this way, one mesh per material, so a building's
frames, sills and trims cost one draw each instead of one per piece. Numbers
are rounded on writing, so a generator's output is the same on every run."""
import math
import os


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _norm(a):
    length = math.sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2])
    return (a[0] / length, a[1] / length, a[2] / length) if length > 0 else (0.0, 1.0, 0.0)


def _fmt(x):
    v = round(x, 4)
    if v == 0:
        v = 0.0
    s = ("%.4f" % v).rstrip("0").rstrip(".")
    return s if s != "-0" else "0"


class Mesh:
    """Faces in counter-clockwise order seen from outside."""

    def __init__(self):
        self.faces = []  # each: list of (position, uv), and its normal
        # A label on every face (None by default), set by whoever adds it,
        # so a lower-detail copy can leave out what the far view does not need.
        self.tag = None
        self.tags = []

    def empty(self):
        return not self.faces

    def triangles(self):
        return sum(len(f[0]) - 2 for f in self.faces)

    def poly(self, points, uvs=None, normal=None):
        if uvs is None:
            uvs = [(0.0, 0.0)] * len(points)
        if normal is None:
            normal = _norm(_cross(_sub(points[1], points[0]), _sub(points[2], points[0])))
        self.faces.append((list(zip(points, uvs)), normal))
        self.tags.append(self.tag)

    def without(self, tags):
        """A copy with the faces labelled with any of `tags` left out."""
        out = Mesh()
        for face, tag in zip(self.faces, self.tags):
            if tag not in tags:
                out.faces.append(face)
                out.tags.append(tag)
        return out

    def quad(self, a, b, c, d, uv=((0, 0), (1, 0), (1, 1), (0, 1))):
        self.poly([a, b, c, d], list(uv))

    def double_quad(self, a, b, c, d, uv=((0, 0), (1, 0), (1, 1), (0, 1))):
        """A card seen from both sides."""
        self.quad(a, b, c, d, uv)
        self.quad(b, a, d, c, (uv[1], uv[0], uv[3], uv[2]))

    def box(self, lo, hi, skip=""):
        """An axis-aligned box from corner `lo` to corner `hi`; `skip` names
        faces left out where they touch something ("-x", "+y"...), each face
        with texture coordinates 0..1 across it."""
        x0, y0, z0 = lo
        x1, y1, z1 = hi
        faces = {
            "+z": ((x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)),
            "-z": ((x1, y0, z0), (x0, y0, z0), (x0, y1, z0), (x1, y1, z0)),
            "+x": ((x1, y0, z1), (x1, y0, z0), (x1, y1, z0), (x1, y1, z1)),
            "-x": ((x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0)),
            "+y": ((x0, y1, z1), (x1, y1, z1), (x1, y1, z0), (x0, y1, z0)),
            "-y": ((x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)),
        }
        for key, corners in faces.items():
            if key not in skip.split():
                self.quad(*corners)

    def box_at(self, centre, size, skip=""):
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
        self.box((centre[0] - hx, centre[1] - hy, centre[2] - hz), (centre[0] + hx, centre[1] + hy, centre[2] + hz), skip)

    def oriented_box(self, centre, size, yaw_deg, skip=""):
        """A box turned about the vertical axis by `yaw_deg`."""
        start = len(self.faces)
        self.box_at((0, 0, 0), size, skip)
        self.transform(start, yaw_deg, centre)

    def transform(self, start, yaw_deg, offset, scale=(1, 1, 1)):
        """Scales, turns about +y and moves the faces added since `start`."""
        a = math.radians(yaw_deg)
        c, s = math.cos(a), math.sin(a)

        def tp(p):
            x, y, z = p[0] * scale[0], p[1] * scale[1], p[2] * scale[2]
            return (x * c + z * s + offset[0], y + offset[1], -x * s + z * c + offset[2])

        for i in range(start, len(self.faces)):
            corners, n = self.faces[i]
            pts = [tp(p) for p, _ in corners]
            uvs = [uv for _, uv in corners]
            normal = _norm(_cross(_sub(pts[1], pts[0]), _sub(pts[2], pts[0])))
            self.faces[i] = (list(zip(pts, uvs)), normal)

    def pillow(self, length, height, depth):
        """A stuffed sack lying along x, centred: an eight-sided section
        (flattened top and bottom, bulging sides) with its ends drawn in."""
        start = len(self.faces)
        hl, hh, hd = length / 2, height / 2, depth / 2
        section = [(-hh, -hd * 0.7), (-hh, hd * 0.7), (-hh * 0.3, hd), (hh * 0.5, hd * 0.85), (hh, hd * 0.45),
                   (hh, -hd * 0.45), (hh * 0.5, -hd * 0.85), (-hh * 0.3, -hd)]
        end = 0.78  # the ends are tied in, so they are smaller
        n = len(section)
        for i in range(n):
            (y0, z0), (y1, z1) = section[i], section[(i + 1) % n]
            self.quad((-hl, y0, z0), (-hl, y1, z1), (hl, y1, z1), (hl, y0, z0))
        self.poly([(hl + 0.04, y * end, z * end) for y, z in section])
        self.poly([(-hl - 0.04, y * end, z * end) for y, z in reversed(section)])
        # The end caps meet the body at its own rim, slightly inside it.
        for i in range(n):
            (y0, z0), (y1, z1) = section[i], section[(i + 1) % n]
            self.quad((hl, y0, z0), (hl, y1, z1), (hl + 0.04, y1 * end, z1 * end), (hl + 0.04, y0 * end, z0 * end))
            self.quad((-hl, y1, z1), (-hl, y0, z0), (-hl - 0.04, y0 * end, z0 * end), (-hl - 0.04, y1 * end, z1 * end))
        self.flip(start)

    def flip(self, start):
        """Turns the faces added since `start` inside out."""
        for i in range(start, len(self.faces)):
            corners, n = self.faces[i]
            self.faces[i] = (corners[::-1], (-n[0], -n[1], -n[2]))

    def prism_roof(self, x0, x1, z0, z1, y0, ridge, along_x=True, thickness=0.0):
        """A gabled roof over x0..x1, z0..z1 from eaves height y0 to `ridge`,
        its ridge running along x (or z); the two gable ends closed."""
        if along_x:
            zm = (z0 + z1) / 2
            self.quad((x0, y0, z1), (x1, y0, z1), (x1, ridge, zm), (x0, ridge, zm))
            self.quad((x1, y0, z0), (x0, y0, z0), (x0, ridge, zm), (x1, ridge, zm))
            self.poly([(x1, y0, z1), (x1, y0, z0), (x1, ridge, zm)], [(0, 0), (1, 0), (0.5, 1)])
            self.poly([(x0, y0, z0), (x0, y0, z1), (x0, ridge, zm)], [(0, 0), (1, 0), (0.5, 1)])
            if thickness:
                self.quad((x0, y0 - thickness, z0), (x1, y0 - thickness, z0), (x1, y0 - thickness, z1), (x0, y0 - thickness, z1))
        else:
            xm = (x0 + x1) / 2
            self.quad((x1, y0, z1), (x1, y0, z0), (xm, ridge, z0), (xm, ridge, z1))
            self.quad((x0, y0, z0), (x0, y0, z1), (xm, ridge, z1), (xm, ridge, z0))
            self.poly([(x0, y0, z1), (x1, y0, z1), (xm, ridge, z1)], [(0, 0), (1, 0), (0.5, 1)])
            self.poly([(x1, y0, z0), (x0, y0, z0), (xm, ridge, z0)], [(0, 0), (1, 0), (0.5, 1)])

    def cylinder(self, centre, radius, height, segments=8, caps=True, top_radius=None):
        """Upright, its base at centre's y; `top_radius` makes a cone frustum."""
        cx, cy, cz = centre
        rt = radius if top_radius is None else top_radius
        ring = [(math.cos(2 * math.pi * i / segments), math.sin(2 * math.pi * i / segments)) for i in range(segments)]
        for i in range(segments):
            (c0, s0), (c1, s1) = ring[i], ring[(i + 1) % segments]
            u0, u1 = i / segments, (i + 1) / segments
            a = (cx + c0 * radius, cy, cz - s0 * radius)
            b = (cx + c1 * radius, cy, cz - s1 * radius)
            if rt > 0:
                c = (cx + c1 * rt, cy + height, cz - s1 * rt)
                d = (cx + c0 * rt, cy + height, cz - s0 * rt)
                self.quad(a, b, c, d, ((u0, 0), (u1, 0), (u1, 1), (u0, 1)))
            else:
                self.poly([a, b, (cx, cy + height, cz)], [(u0, 0), (u1, 0), ((u0 + u1) / 2, 1)])
        if caps:
            if rt > 0:
                self.poly([(cx + c * rt, cy + height, cz - s * rt) for c, s in ring],
                          [(0.5 + c * 0.5, 0.5 + s * 0.5) for c, s in ring])
            self.poly([(cx + c * radius, cy, cz - s * radius) for c, s in reversed(ring)],
                      [(0.5 + c * 0.5, 0.5 - s * 0.5) for c, s in reversed(ring)])

    def blob(self, centre, radii, rng, rings=3, segments=6, jitter=0.18):
        """A faceted lump (rock, shrub crown): a coarse sphere whose corners
        are pushed in or out at random."""
        cx, cy, cz = centre
        pts = []
        for r in range(rings + 1):
            t = -math.pi / 2 + math.pi * r / rings
            row = []
            for s in range(segments):
                a = 2 * math.pi * (s + (0.5 if r % 2 else 0)) / segments
                k = 1.0 + (rng.uniform(-jitter, jitter) if 0 < r < rings else 0)
                row.append((cx + math.cos(t) * math.cos(a) * radii[0] * k, cy + math.sin(t) * radii[1] * k,
                            cz - math.cos(t) * math.sin(a) * radii[2] * k))
            pts.append(row)
        for r in range(rings):
            for s in range(segments):
                a, b = pts[r][s], pts[r][(s + 1) % segments]
                c, d = pts[r + 1][(s + 1) % segments], pts[r + 1][s]
                if r == 0:
                    self.poly([a, c, d])  # a and b are the bottom pole
                elif r == rings - 1:
                    self.poly([a, b, c])  # c and d are the top pole
                else:
                    self.poly([a, b, c])
                    self.poly([a, c, d])

    def write(self, path, comment):
        lines = ["# " + comment]
        positions, uvs, normals = {}, {}, {}
        plist, tlist, nlist, flines = [], [], [], []

        def index(table, out, key):
            if key not in table:
                table[key] = len(out) + 1
                out.append(key)
            return table[key]

        for corners, n in self.faces:
            refs = []
            nk = tuple(_fmt(x) for x in n)
            ni = index(normals, nlist, nk)
            for p, uv in corners:
                pi = index(positions, plist, tuple(_fmt(x) for x in p))
                ti = index(uvs, tlist, tuple(_fmt(x) for x in uv))
                refs.append("%d/%d/%d" % (pi, ti, ni))
            flines.append("f " + " ".join(refs))
        lines += ["v " + " ".join(p) for p in plist]
        lines += ["vt " + " ".join(t) for t in tlist]
        lines += ["vn " + " ".join(n) for n in nlist]
        lines += flines
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")
