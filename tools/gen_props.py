#!/usr/bin/env python3
"""Writes the props scattered over the mission map: content/meshes/Prop_*.obj
and content/prefabs/Props.json.

Two kinds:
- Solid props, few and away from every patrol: sandbag posts, stacked
  containers, boulders and trees. Each stands on plain box colliders of its
  own (no transform on any group above them), so the navigation mesh and the
  mission generator's free-spot search see them like the map's own boxes.
- Decoration drawn only: shrubs and small stones. They are kept out of
  the soldiers' routes and off the player's start points, so nobody is seen
  walking through one.

Every spot is checked against the mission's routes, waypoints and start
points (content/scenes/mission.json) and the map's boxes: a solid prop too
close to any of them stops the generator with its name, so a change of the
missions cannot quietly put a boulder on a patrol. Meshes are shared between
copies (drawn as instances), two variants at most, since every kind of mesh
in view is a draw of its own; the trees are the treeline's (gen_scenery.py).
Deterministic (fixed seeds),
standard library only:

    python3 tools/gen_props.py [content_dir]"""
import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from meshkit import Mesh  # noqa: E402

SEED = 7331
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOLID_CLEARANCE = 6.0  # metres from any route, waypoint or start point
DECOR_CLEARANCE = 2.5
# A fence is thin and gives no cover to crouch behind, so it may stand
# nearer a patrol than a boulder; still well clear of a soldier stepping
# round another on his route.
FENCE_CLEARANCE = 4.0
MAP_INNER = 99.0  # inside the perimeter wall's piers


from genkit import r3, renderer, vec  # noqa: E402


# --- where things may stand --------------------------------------------------


class Clearance:
    """The soldiers' routes (as segments), waypoints and the player's start
    points, and the map's solid boxes (as rectangles on the ground)."""

    def __init__(self, root):
        with open(os.path.join(root, "content", "scenes", "mission.json")) as f:
            scene = json.load(f)
        self.points, self.segments = [], []
        for node in scene["nodes"]:
            if node.get("name") == "WayPoints":
                for route in node["children"]:
                    pts = [(c["position"][0], c["position"][2]) for c in route["children"]]
                    self.points += pts
                    self.segments += [(pts[i], pts[(i + 1) % len(pts)]) for i in range(len(pts))]
            elif node.get("name") == "PlayerPoints":
                self.points += [(c["position"][0], c["position"][2]) for c in node["children"]]
        sys.path.insert(0, os.path.join(root, "tools"))
        import gen_mission
        # The map without these props: they are what is being placed.
        inner = gen_mission.MapFootprint.INNER_PREFABS
        gen_mission.MapFootprint.INNER_PREFABS = tuple(p for p in inner if p != "prefabs/Props.json")
        footprint = gen_mission.MapFootprint(os.path.join(root, "content", "prefabs", "MissionMap.json"))
        gen_mission.MapFootprint.INNER_PREFABS = inner
        self.boxes = [(lo[0], lo[2], hi[0], hi[2]) for lo, hi in footprint.obstacles]
        # The pond (its bed lies below the floor, so the footprint leaves it out).
        self.boxes.append((40.0, -60.0, 60.0, -40.0))

    def distance(self, x, z):
        best = min((math.hypot(x - px, z - pz) for px, pz in self.points), default=1e9)
        for (ax, az), (bx, bz) in self.segments:
            dx, dz = bx - ax, bz - az
            length2 = dx * dx + dz * dz
            t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (z - az) * dz) / length2))
            best = min(best, math.hypot(x - ax - t * dx, z - az - t * dz))
        return best

    def in_box(self, x, z, margin):
        return any(x0 - margin <= x <= x1 + margin and z0 - margin <= z <= z1 + margin for x0, z0, x1, z1 in self.boxes)

    def check_solid(self, name, x, z, radius):
        if abs(x) + radius > MAP_INNER or abs(z) + radius > MAP_INNER:
            raise SystemExit("gen_props: %s at (%.1f, %.1f) reaches the perimeter wall" % (name, x, z))
        d = self.distance(x, z) - radius
        if d < SOLID_CLEARANCE:
            raise SystemExit("gen_props: %s at (%.1f, %.1f) stands %.1f m from a patrol or start point "
                             "(needs %.1f); move it" % (name, x, z, d, SOLID_CLEARANCE))
        if self.in_box(x, z, radius + 1.0):
            raise SystemExit("gen_props: %s at (%.1f, %.1f) touches one of the map's boxes" % (name, x, z))

    def check_fence(self, name, a, b):
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        steps = max(1, int(length / 0.5))
        for i in range(steps + 1):
            x, z = a[0] + (b[0] - a[0]) * i / steps, a[1] + (b[1] - a[1]) * i / steps
            if abs(x) > MAP_INNER or abs(z) > MAP_INNER:
                raise SystemExit("gen_props: %s reaches the perimeter wall at (%.1f, %.1f)" % (name, x, z))
            d = self.distance(x, z)
            if d < FENCE_CLEARANCE:
                raise SystemExit("gen_props: %s passes %.1f m from a patrol or start point at (%.1f, %.1f) "
                                 "(needs %.1f); move it" % (name, d, x, z, FENCE_CLEARANCE))
            if self.in_box(x, z, 0.5):
                raise SystemExit("gen_props: %s runs into one of the map's boxes at (%.1f, %.1f)" % (name, x, z))

    def free_for_decor(self, x, z, radius):
        return (abs(x) + radius < MAP_INNER and abs(z) + radius < MAP_INNER
                and self.distance(x, z) - radius >= DECOR_CLEARANCE and not self.in_box(x, z, radius + 0.3))


# --- the meshes ----------------------------------------------------------------


def _add(a, b, k=1.0):
    return (a[0] + b[0] * k, a[1] + b[1] * k, a[2] + b[2] * k)


def _unit(a):
    length = math.sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2])
    return (a[0] / length, a[1] / length, a[2] / length)


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def card(m, centre, right, up, normal, u_repeat=1.0, v_repeat=1.0, back_normal=None):
    """A picture card seen from both sides: `right` and `up` are half its
    width and height. Both sides take `normal`, so foliage is lit as one
    volume (its cards facing away from the sun are not black) and a wire
    fence lit the same from either side. The top of the picture is the top
    of the card."""
    corners = [_add(_add(centre, right, -1), up, -1), _add(_add(centre, right), up, -1),
               _add(_add(centre, right), up), _add(_add(centre, right, -1), up)]
    uvs = [(0, v_repeat), (u_repeat, v_repeat), (u_repeat, 0), (0, 0)]
    m.poly(corners, uvs, normal)
    m.poly(corners[::-1], uvs[::-1], back_normal or normal)


def limb(m, p0, p1, r0, r1, sides=5):
    """A tapered branch from p0 to p1, closed at neither end (its base sits
    in the trunk, its tip among the leaves)."""
    d = _unit((p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]))
    a = _unit(_cross(d, (0.0, 0.0, 1.0) if abs(d[2]) < 0.9 else (1.0, 0.0, 0.0)))
    b = _cross(d, a)
    ring = [(math.cos(2 * math.pi * i / sides), math.sin(2 * math.pi * i / sides)) for i in range(sides)]
    for i in range(sides):
        (c0, s0), (c1, s1) = ring[i], ring[(i + 1) % sides]
        u0, u1 = i / sides, (i + 1) / sides
        m.quad(_add(_add(p0, a, c0 * r0), b, s0 * r0), _add(_add(p0, a, c1 * r0), b, s1 * r0),
               _add(_add(p1, a, c1 * r1), b, s1 * r1), _add(_add(p1, a, c0 * r1), b, s0 * r1),
               ((u0, 0), (u1, 0), (u1, 1), (u0, 1)))


def leaf_cluster(m, centre, out, size, rng):
    """Two crossed cards where a clump of leaves sits, `out` the way from
    the crown's middle to it; a third lying flat on the upper clumps, so the
    crown is leafy from above as well as from the side."""
    yaw = math.atan2(out[2], out[0]) + rng.uniform(-0.5, 0.5)
    radial, tangent = (math.cos(yaw), 0.0, math.sin(yaw)), (-math.sin(yaw), 0.0, math.cos(yaw))
    lean = rng.uniform(0.15, 0.4)
    up = _unit(_add((0.0, 1.0, 0.0), radial, lean))
    normal = _unit(_add(out, (0.0, 0.6, 0.0)))
    half = size / 2
    card(m, centre, tuple(x * half for x in tangent), tuple(x * half for x in up), normal)
    card(m, centre, tuple(x * half for x in radial), tuple(x * half * 0.9 for x in up), normal)
    if out[1] > 0.35:
        card(m, _add(centre, (0.0, size * 0.1, 0.0)), tuple(x * half for x in tangent),
             tuple(x * half for x in _unit(_add(radial, (0.0, 0.35, 0.0)))), normal)


def tuft_mesh():
    """Three grass cards crossed round the middle, 0.7 m across, lit as the
    ground is."""
    m = Mesh()
    for i in range(3):
        a = math.pi * i / 3
        card(m, (0.0, 0.23, 0.0), (math.cos(a) * 0.35, 0.0, math.sin(a) * 0.35), (0.0, 0.25, 0.0), (0.0, 1.0, 0.0))
    return m


def fence_tufts(clear, rng, fences, per_metre=0.6):
    """Grass left long at the foot of each fence, where no mower reaches."""
    nodes = []
    for name, _, a, b in fences:
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        dx, dz = (b[0] - a[0]) / length, (b[1] - a[1]) / length
        for _ in range(int(length * per_metre)):
            t, side = rng.uniform(0.02, 0.98), rng.choice((-1, 1)) * rng.uniform(0.25, 0.6)
            x, z = a[0] + dx * length * t - dz * side, a[1] + dz * length * t + dx * side
            if not clear.free_for_decor(x, z, 0.35):
                continue
            k = rng.uniform(0.7, 1.2)
            nodes.append({"name": "Tuft %d" % (len(nodes) + 1), "position": vec(x, 0, z),
                          "rotation": vec(0, rng.uniform(0, 360), 0), "scale": vec(k, k * rng.uniform(0.8, 1.2), k),
                          "components": [with_detail(renderer("Prop_Tuft", "Materials/Grass_Card", False),
                                                     draw_distance=TUFT_DRAW_DISTANCE)]})
    return nodes


TUFT_DRAW_DISTANCE = 40.0
TREE_HEIGHT = 8.0  # the tree meshes' own height; each tree is scaled to its own


def leafy_core(m, start, centre, radii):
    """Maps the faces added since `start` (a solid clump inside the cards)
    onto the middle of the leaf card's picture, three quarters leaves: the
    clump is drawn in the cards' own batch (one draw fewer per kind of
    tree or shrub) and reads as dense foliage with a few gaps."""
    for i in range(start, len(m.faces)):
        corners, n = m.faces[i]
        mapped = []
        for p, _ in corners:
            u = 0.5 + 0.15 * (p[0] - centre[0] + 0.6 * (p[2] - centre[2])) / radii[0]
            v = 0.5 - 0.15 * (p[1] - centre[1]) / radii[1]
            mapped.append((p, (u, v)))
        m.faces[i] = (mapped, n)


def broad_tree(rng):
    """A trunk forking into a few limbs (bark), and the crown: a small
    leafy core (so no gap shows the sky straight through it) and the leaf
    clusters on cards round it."""
    wood, leaves = Mesh(), Mesh()
    wood.cylinder((0, 0, 0), 0.26, 4.8, segments=7, caps=False, top_radius=0.14)
    centre = (0.0, 5.6, 0.0)
    for i in range(5):
        a = 2 * math.pi * (i + rng.uniform(-0.2, 0.2)) / 5
        base = (0.0, rng.uniform(3.2, 4.4), 0.0)
        tip = (math.cos(a) * rng.uniform(1.5, 2.1), rng.uniform(5.2, 6.4), math.sin(a) * rng.uniform(1.5, 2.1))
        limb(wood, base, tip, 0.1, 0.04)
    leaves.blob(centre, (1.5, 1.15, 1.5), rng, rings=3, segments=6, jitter=0.15)
    leafy_core(leaves, 0, centre, (1.5, 1.15, 1.5))
    golden = math.pi * (3 - math.sqrt(5))
    count = 15
    for i in range(count):
        y = 1 - 1.6 * (i + 0.5) / count  # from the top down to below the middle
        r = math.sqrt(max(0.0, 1 - y * y))
        a = golden * i
        out = (math.cos(a) * r, y, math.sin(a) * r)
        at = (centre[0] + out[0] * 2.3 * rng.uniform(0.85, 1.05), centre[1] + out[1] * 1.7,
              centre[2] + out[2] * 2.3 * rng.uniform(0.85, 1.05))
        leaf_cluster(leaves, at, out, rng.uniform(2.0, 2.5), rng)
    return wood, leaves


def pine_tree(rng):
    """A straight trunk, a slim leafy cone inside and tiers of drooping
    sprays on cards, wide at the bottom and short at the top."""
    wood, leaves = Mesh(), Mesh()
    wood.cylinder((0, 0, 0), 0.22, 7.4, segments=7, caps=False, top_radius=0.05)
    leaves.cylinder((0, 1.9, 0), 0.95, 5.9, segments=7, caps=False, top_radius=0.0)
    leafy_core(leaves, 0, (0.0, 4.85, 0.0), (0.95, 2.95, 0.95))
    tiers = 6
    for t in range(tiers):
        k = t / (tiers - 1)
        y = 2.0 + k * 5.0
        reach = 2.7 - k * 1.9
        sprays = 6 if t < 4 else 4
        for i in range(sprays):
            a = 2 * math.pi * (i + 0.5 * (t % 2) + rng.uniform(-0.15, 0.15)) / sprays
            radial = (math.cos(a), 0.0, math.sin(a))
            tangent = (-math.sin(a), 0.0, math.cos(a))
            # Out from the trunk and down: the card's top edge is at the trunk.
            droop = _unit(_add(radial, (0.0, -0.4, 0.0)))
            half_len = reach / 2
            centre = _add((0.0, y, 0.0), droop, half_len)
            normal = _unit(_add(radial, (0.0, 0.9, 0.0)))
            card(leaves, centre, tuple(x * reach * 0.5 for x in tangent), tuple(x * -half_len for x in droop), normal)
            # Hanging below the spray, so the tier shows from the side too.
            card(leaves, _add(centre, (0.0, -reach * 0.2, 0.0)), tuple(x * reach * 0.4 for x in tangent),
                 (0.0, reach * 0.3, 0.0), normal)
    top = (0.0, 7.6, 0.0)
    card(leaves, top, (0.45, 0.0, 0.0), (0.0, 0.6, 0.0), (0.0, 1.0, 0.0))
    card(leaves, top, (0.0, 0.0, 0.45), (0.0, 0.6, 0.0), (0.0, 1.0, 0.0))
    return wood, leaves


def shrub_meshes(rng):
    """A low leafy clump (about 0.9 m across) in a ring of leaf cards, 1.6 m
    across: the cards give the outline, the clump the body."""
    leaves = Mesh()
    for _ in range(2):
        r = rng.uniform(0.32, 0.42)
        centre = (rng.uniform(-0.15, 0.15), r * 0.7, rng.uniform(-0.15, 0.15))
        start = len(leaves.faces)
        leaves.blob(centre, (r, r * 0.8, r), rng, rings=3, segments=6, jitter=0.2)
        leafy_core(leaves, start, centre, (r, r * 0.8, r))
    spin = rng.uniform(0, math.pi)
    for i in range(3):
        a = spin + math.pi * i / 3
        right = (math.cos(a) * 0.8, 0.0, math.sin(a) * 0.8)
        card(leaves, (0.0, 0.55, 0.0), right, (0.0, 0.6, 0.0), (0.0, 1.0, 0.0))
    for i in range(2):
        a = spin + math.pi * (i + 0.5)
        radial = (math.cos(a), 0.0, math.sin(a))
        tangent = (-math.sin(a), 0.0, math.cos(a))
        up = _unit(_add((0.0, 0.6, 0.0), radial, 1.0))
        card(leaves, _add((0.0, 0.75, 0.0), radial, 0.25), tuple(x * 0.55 for x in tangent),
             tuple(x * 0.55 for x in up), _unit(_add(radial, (0.0, 1.0, 0.0))))
    return leaves


def rock_mesh(rng, size):
    m = Mesh()
    m.blob((0, size * 0.25, 0), (size, size * 0.65, size * rng.uniform(0.7, 0.9)), rng, rings=3, segments=7,
           jitter=0.25)
    return m


def sandbag_ring_mesh(radius=1.9, layers=3, arc_deg=200):
    """A horseshoe of sandbags open toward -z, three layers, staggered."""
    m = Mesh()
    bag_l, bag_h, bag_d = 0.55, 0.24, 0.32
    for layer in range(layers):
        n = int(math.radians(arc_deg) * radius / (bag_l * 0.98))
        for i in range(n):
            t = (i + (0.5 if layer % 2 else 0)) / n
            if t > 1:
                continue
            a = math.radians(90 - arc_deg / 2 + arc_deg * t)
            x, z = math.cos(a) * radius, math.sin(a) * radius
            start = len(m.faces)
            m.pillow(bag_l - 0.08, bag_h, bag_d)
            yaw = -math.degrees(a) + 90
            m.transform(start, yaw, (x, layer * (bag_h - 0.02) + bag_h / 2, z))
    return m, radius, layers * (bag_h - 0.02) + 0.02


def drum_mesh():
    m = Mesh()
    m.cylinder((0, 0, 0), 0.3, 0.9, segments=10)
    for y in (0.28, 0.6):
        m.cylinder((0, y, 0), 0.315, 0.04, segments=10, caps=False)
    return m


def drum_far_mesh():
    """The drum from across the yard: its rolling hoops are gone, its sides fewer."""
    m = Mesh()
    m.cylinder((0, 0, 0), 0.3, 0.9, segments=6)
    return m


def with_detail(c, lod_mesh=None, lod_distance=0.0, draw_distance=0.0):
    """A renderer with its levels of detail: `lod_mesh` past `lod_distance`
    metres, nothing past `draw_distance` (so the frame's triangle budget may
    leave it out too). Cover (sandbags, boulders, containers' bodies, fences)
    never gets a draw distance: what a player hides behind must stay drawn."""
    if lod_mesh:
        c["lodMesh"], c["lodDistance"] = lod_mesh, lod_distance
    if draw_distance:
        c["drawDistance"] = draw_distance
    return c


FENCE_HEIGHT = {"chain": 1.9, "pickets": 1.1}


def fence_meshes(kind, length):
    """A run of fence `length` long along x, centred, standing on y = 0:
    its frame (posts and rails, solid) and its infill on one card. Chain
    link hangs on steel pipes under a top rail; pickets are nailed to two
    wooden rails between square posts."""
    frame, infill = Mesh(), Mesh()
    half = length / 2
    if kind == "chain":
        height, spacing = FENCE_HEIGHT[kind], 2.5
        posts = max(1, math.ceil(length / spacing))
        for i in range(posts + 1):
            frame.cylinder((-half + length * i / posts, 0, 0), 0.04, height + 0.05, segments=6)
        limb(frame, (-half, height - 0.04, 0), (half, height - 0.04, 0), 0.025, 0.025)
        # Wire lit as from above on both sides: thin strands catch the light
        # all round, and the far side of a fence is no darker than the near.
        card(infill, (0.0, height / 2 + 0.02, 0.0), (half, 0.0, 0.0), (0.0, height / 2 - 0.03, 0.0), (0.0, 1.0, 0.0),
             u_repeat=length / 0.8, v_repeat=height / 0.8)
    else:
        height, spacing = FENCE_HEIGHT[kind], 2.0
        posts = max(1, math.ceil(length / spacing))
        for i in range(posts + 1):
            frame.box_at((-half + length * i / posts, 0.6, -0.06), (0.1, 1.2, 0.1))
        for y in (0.3, 0.85):
            frame.box_at((0.0, y, -0.04), (length, 0.08, 0.03))
        card(infill, (0.0, height / 2, 0.0), (half, 0.0, 0.0), (0.0, height / 2, 0.0), (0.0, 0.0, 1.0),
             u_repeat=length / 0.9, back_normal=(0.0, 0.0, -1.0))
    return frame, infill


FENCE_LOOK = {"chain": ("Materials/Metal", "Materials/Fence_Wire", "Metal"),
              "pickets": ("Materials/Wood", "Materials/Fence_Pickets", "Wood")}


def fence(clear, name, kind, a, b, mesh):
    """A run from a to b (x, z): its meshes on one node turned along it, and
    one thin box collider over the whole run, so the navigation mesh and the
    mission generator see it like a wall and shots stop on it."""
    clear.check_fence(name, a, b)
    length = math.hypot(b[0] - a[0], b[1] - a[1])
    height = FENCE_HEIGHT[kind]
    yaw = math.degrees(math.atan2(-(b[1] - a[1]), b[0] - a[0]))
    mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
    frame_material, infill_material, tag = FENCE_LOOK[kind]
    node = {"name": name, "position": vec(mid[0], 0, mid[1]), "rotation": vec(0, yaw, 0), "children": [
        {"name": "Frame", "components": [renderer(mesh, frame_material)]},
        {"name": "Infill", "components": [renderer(mesh + "_Infill", infill_material)]}]}
    return [node, solid_box(name + " Block", (mid[0], height / 2, mid[1]), (length + 0.1, height, 0.2), tag, yaw)]


# --- the map's props -----------------------------------------------------------

SANDBAG_POSTS = [  # x, z, the open side's yaw (degrees)
    ("Sandbag Post 1", -62.0, -92.0, 180),
    ("Sandbag Post 2", 80.0, -75.0, 270),
    ("Sandbag Post 3", -88.0, 30.0, 90),
]
CONTAINER_YARD = [  # x, z, yaw, stacked on another
    ("Stacked Container Low", 86.0, -90.0, 0, False),
    ("Stacked Container High", 86.0, -90.0, 0, True),
    ("Container East", 92.0, 52.0, 90, False),
]
BOULDERS = [("Boulder 1", -92.0, -20.0, 1.3), ("Boulder 2", 30.0, -92.0, 1.5), ("Boulder 3", -20.0, 93.0, 1.2),
            ("Boulder 4", 93.0, -8.0, 1.4)]
FENCES = [  # name, kind, from (x, z), to (x, z)
    ("Yard Fence", "chain", (-72.0, 41.0), (-72.0, 68.0)),  # the training yard's west edge
    ("Pond Fence", "pickets", (40.0, -63.5), (51.0, -63.5)),  # along the pond's south shore
    ("Garden Fence", "pickets", (-13.0, 19.5), (-3.0, 19.5)),  # behind the house
]
TREES = [("Tree 1", -93.0, -93.0, "broad"), ("Tree 2", 93.0, 93.0, "pine"), ("Tree 3", -93.0, 46.0, "pine"),
         ("Tree 4", 60.0, -93.0, "broad"), ("Tree 5", 10.0, -93.0, "pine"), ("Tree 6", 92.0, 40.0, "broad")]


def solid_box(name, centre, size, tag, yaw=0.0):
    node = {"name": name, "position": vec(*centre), "scale": vec(*size), "tag": tag,
            "components": [{"type": "BoxCollider"}]}
    if yaw:
        node["rotation"] = vec(0, yaw, 0)
    return node


def sandbag_post(clear, name, x, z, yaw, ring):
    mesh_name, radius, height = ring
    clear.check_solid(name, x, z, radius + 0.3)
    nodes = [{"name": name + " Bags", "position": vec(x, 0, z), "rotation": vec(0, yaw, 0),
              "components": [renderer(mesh_name, "Materials/Sandbag")]}]
    # Three blocks round the horseshoe: the back and the two arms.
    a = math.radians(yaw)
    c, s = math.cos(a), math.sin(a)

    def world(lx, lz):
        return x + lx * c + lz * s, z - lx * s + lz * c

    for part, (lx, lz, sx, sz) in (("Back", (0, radius - 0.1, 2 * radius * 0.8, 0.4)),
                                   ("Left", (-radius + 0.1, 0.2, 0.4, radius * 1.3)),
                                   ("Right", (radius - 0.1, 0.2, 0.4, radius * 1.3))):
        wx, wz = world(lx, lz)
        nodes.append(solid_box("%s %s" % (name, part), (wx, height / 2, wz), (sx, height, sz), "Dirt", yaw))
    return {"name": name, "children": nodes}


def container(clear, name, x, z, yaw, stacked):
    if not stacked:
        clear.check_solid(name, x, z, 3.3)
    y = 2.6 if stacked else 0.0
    size = (6, 2.6, 2.5)
    body = solid_box(name, (x, y + 1.3, z), size, "Metal", yaw)
    body["components"].append(renderer("Box", "Materials/Container" if not stacked else "Materials/Container_Red"))
    detail = {"name": name + " Detail", "position": vec(x, y, z), "children": [
        {"name": "Steel", "components": [with_detail(renderer("Bld_Container_Steel", "Materials/Metal_Dark"),
                                                     "Bld_Container_Steel_Far", 35.0)]},
        {"name": "Ribs", "components": [with_detail(renderer("Bld_Container_Container", "Materials/Container" if not stacked
                                                             else "Materials/Container_Red"), draw_distance=70.0)]}]}
    if yaw:
        detail["rotation"] = vec(0, yaw, 0)
    return [body, detail]


def boulder(clear, name, x, z, size, variant):
    clear.check_solid(name, x, z, size)
    return [{"name": name, "position": vec(x, 0, z), "scale": vec(size, size, size),
             "components": [renderer(variant, "Materials/Rock")]},
            solid_box(name + " Block", (x, size * 0.45, z), (size * 1.4, size * 0.9, size * 1.2), "Stone")]


TREE_PARTS = (("Wood", "", "Materials/Tree_Bark"), ("Leaves", "_Leaves", "Materials/Leaf_Card"))
CARD_MATERIAL = {"broad": "Materials/Leaf_Card", "pine": "Materials/Pine_Card"}


def tree(clear, name, x, z, kind, rng):
    """A tree of this file's meshes (trunk and limbs, the crown's leaves)
    scaled to its height, its trunk solid."""
    clear.check_solid(name, x, z, 1.0)
    height = rng.uniform(7.0, 9.5)
    k = height / TREE_HEIGHT
    mesh = "Prop_Tree_" + kind.capitalize()
    parts = [{"name": part, "components": [renderer(mesh + suffix, CARD_MATERIAL[kind] if part == "Leaves" else material)]}
             for part, suffix, material in TREE_PARTS]
    return [{"name": name, "position": vec(x, 0, z), "rotation": vec(0, rng.uniform(0, 360), 0),
             "scale": vec(k, k, k), "children": parts},
            solid_box(name + " Trunk Block", (x, height * 0.3, z), (0.35, height * 0.6, 0.35), "Wood")]


def scatter(clear, rng, count, radius, near_wall, variants, material, name, scale_range, shadows=True, draw=0.0):
    """Decoration on free ground: mostly in a band along the walls and round
    the buildings' corners, where nobody walks."""
    nodes = []
    tries = 0
    while len(nodes) < count and tries < count * 60:
        tries += 1
        if rng.random() < near_wall:
            side = rng.randrange(4)
            along = rng.uniform(-96, 96)
            out = rng.uniform(93.5, 98.0)
            x, z = [(along, out), (along, -out), (out, along), (-out, along)][side]
        else:
            x, z = rng.uniform(-95, 95), rng.uniform(-95, 95)
        k = rng.uniform(*scale_range)
        if not clear.free_for_decor(x, z, radius * k):
            continue
        node = {"name": "%s %d" % (name, len(nodes) + 1), "position": vec(x, 0, z),
                "rotation": vec(0, rng.uniform(0, 360), 0), "scale": vec(k, k * rng.uniform(0.85, 1.1), k)}
        node["components"] = [with_detail(renderer(rng.choice(variants), material, shadows), draw_distance=draw)]
        nodes.append(node)
    return nodes


def build(content, root):
    clear = Clearance(root)
    rng = random.Random(SEED)
    meshes = {}
    for i in range(2):
        meshes["Prop_Shrub_%d" % (i + 1)] = shrub_meshes(rng)
    for kind, make in (("Broad", broad_tree), ("Pine", pine_tree)):
        mesh = "Prop_Tree_" + kind
        meshes[mesh], meshes[mesh + "_Leaves"] = make(rng)
    for i in range(2):
        meshes["Prop_Rock_%d" % (i + 1)] = rock_mesh(rng, 1.0)
    ring, radius, height = sandbag_ring_mesh()
    meshes["Prop_Sandbags"] = ring
    meshes["Prop_Drum"] = drum_mesh()
    meshes["Prop_Drum_Far"] = drum_far_mesh()
    meshes["Prop_Tuft"] = tuft_mesh()

    solids = []
    for name, x, z, yaw in SANDBAG_POSTS:
        solids.append(sandbag_post(clear, name, x, z, yaw, ("Prop_Sandbags", radius, height)))
    yard = []
    for name, x, z, yaw, stacked in CONTAINER_YARD:
        yard += container(clear, name, x, z, yaw, stacked)
    # Drums beside the stacked containers, against their west side.
    for i, (dx, dz) in enumerate(((-3.6, -0.4), (-3.6, 0.3), (-4.2, 0.0))):
        yard.append({"name": "Drum %d" % (i + 1), "position": vec(86 + dx, 0, -90 + dz),
                     "components": [with_detail(renderer("Prop_Drum", "Materials/Drum"), "Prop_Drum_Far", 30.0)]})
    yard.append(solid_box("Drums Block", (86 - 3.85, 0.45, -90.05), (1.3, 0.9, 1.4), "Metal"))
    solids.append({"name": "Container Yard", "children": yard})
    rocks = []
    for i, (name, x, z, size) in enumerate(BOULDERS):
        rocks += boulder(clear, name, x, z, size, "Prop_Rock_%d" % (i % 2 + 1))
    solids.append({"name": "Boulders", "children": rocks})
    trees = []
    for name, x, z, kind in TREES:
        trees += tree(clear, name, x, z, kind, rng)
    solids.append({"name": "Trees", "children": trees})
    fences = []
    for name, kind, a, b in FENCES:
        mesh = "Prop_Fence_" + name.split()[0]
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        meshes[mesh], meshes[mesh + "_Infill"] = fence_meshes(kind, length)
        fences += fence(clear, name, kind, a, b, mesh)
    solids.append({"name": "Fences", "children": fences})

    decor = [
        {"name": "Shrubs", "children": scatter(clear, rng, 46, 0.9, 0.7, ["Prop_Shrub_1", "Prop_Shrub_2"],
                                               "Materials/Leaf_Card", "Shrub", (0.7, 1.4), draw=90.0)},
        {"name": "Stones", "children": scatter(clear, rng, 30, 0.4, 0.5, ["Prop_Rock_1", "Prop_Rock_2"],
                                               "Materials/Rock", "Stone", (0.2, 0.45), draw=50.0)},
    ]
    # Grass tufts along the walls and at the fences' feet: small, near the
    # ground and gone past 40 m, so the field's middle draws none of them.
    tufts = scatter(clear, rng, 40, 0.35, 0.9, ["Prop_Tuft"], "Materials/Grass_Card", "Tuft", (0.7, 1.2), False,
                    draw=TUFT_DRAW_DISTANCE)
    tufts += [dict(t, name="Fence " + t["name"]) for t in fence_tufts(clear, rng, FENCES)]
    decor.append({"name": "Tufts", "children": tufts})
    tris = 0
    for name, m in sorted(meshes.items()):
        m.write(os.path.join(content, "meshes", name + ".obj"), "%s (tools/gen_props.py)" % name)
        tris += m.triangles()
    doc = {"nodes": [{"name": "Props", "children": solids + decor}]}
    path = os.path.join(content, "prefabs", "Props.json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")
    return len(meshes), tris


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "content")
    count, tris = build(content, ROOT)
    print("wrote %d prop meshes (%d triangles) and prefabs/Props.json" % (count, tris))


if __name__ == "__main__":
    main()
