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

    def free_for_decor(self, x, z, radius):
        return (abs(x) + radius < MAP_INNER and abs(z) + radius < MAP_INNER
                and self.distance(x, z) - radius >= DECOR_CLEARANCE and not self.in_box(x, z, radius + 0.3))


# --- the meshes ----------------------------------------------------------------


def shrub_mesh(rng):
    """Three or four faceted clumps of leaves, about 1.6 m across."""
    m = Mesh()
    for _ in range(rng.randint(3, 4)):
        r = rng.uniform(0.45, 0.7)
        m.blob((rng.uniform(-0.35, 0.35), r * 0.75, rng.uniform(-0.35, 0.35)), (r, r * 0.85, r), rng, rings=3,
               segments=6, jitter=0.2)
    return m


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
        {"name": "Steel", "components": [renderer("Bld_Container_Steel", "Materials/Metal_Dark")]},
        {"name": "Ribs", "components": [renderer("Bld_Container_Container", "Materials/Container" if not stacked
                                                 else "Materials/Container_Red")]}]}
    if yaw:
        detail["rotation"] = vec(0, yaw, 0)
    return [body, detail]


def boulder(clear, name, x, z, size, variant):
    clear.check_solid(name, x, z, size)
    return [{"name": name, "position": vec(x, 0, z), "scale": vec(size, size, size),
             "components": [renderer(variant, "Materials/Rock")]},
            solid_box(name + " Block", (x, size * 0.45, z), (size * 1.4, size * 0.9, size * 1.2), "Stone")]


def tree(clear, name, x, z, kind, rng):
    """A tree of the treeline's meshes (unit trunk and crown scaled the same
    way), its trunk solid."""
    clear.check_solid(name, x, z, 1.0)
    height = rng.uniform(7.0, 9.5)
    crown = height * rng.uniform(0.34, 0.4)
    return [{"name": name, "position": vec(x, 0, z), "rotation": vec(0, rng.uniform(0, 360), 0), "children": [
                {"name": "Trunk", "position": vec(0, height * 0.3, 0), "scale": vec(0.5, height * 0.3, 0.5),
                 "components": [renderer("Scn_Trunk", "Materials/Tree_Bark")]},
                {"name": "Crown", "position": vec(0, height * 0.68, 0),
                 "scale": vec(crown * 2, height * 0.62, crown * 2),
                 "components": [renderer("Scn_Crown_" + kind.capitalize(), "Materials/Leaves")]}]},
            solid_box(name + " Trunk Block", (x, height * 0.3, z), (0.35, height * 0.6, 0.35), "Wood")]


def scatter(clear, rng, count, radius, near_wall, variants, material, name, scale_range, shadows=True):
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
        nodes.append({"name": "%s %d" % (name, len(nodes) + 1), "position": vec(x, 0, z),
                      "rotation": vec(0, rng.uniform(0, 360), 0), "scale": vec(k, k * rng.uniform(0.85, 1.1), k),
                      "components": [renderer(rng.choice(variants), material, shadows)]})
    return nodes


def build(content, root):
    clear = Clearance(root)
    rng = random.Random(SEED)
    meshes = {}
    for i in range(2):
        meshes["Prop_Shrub_%d" % (i + 1)] = shrub_mesh(rng)
    for i in range(2):
        meshes["Prop_Rock_%d" % (i + 1)] = rock_mesh(rng, 1.0)
    ring, radius, height = sandbag_ring_mesh()
    meshes["Prop_Sandbags"] = ring
    meshes["Prop_Drum"] = drum_mesh()

    solids = []
    for name, x, z, yaw in SANDBAG_POSTS:
        solids.append(sandbag_post(clear, name, x, z, yaw, ("Prop_Sandbags", radius, height)))
    yard = []
    for name, x, z, yaw, stacked in CONTAINER_YARD:
        yard += container(clear, name, x, z, yaw, stacked)
    # Drums beside the stacked containers, against their west side.
    for i, (dx, dz) in enumerate(((-3.6, -0.4), (-3.6, 0.3), (-4.2, 0.0))):
        yard.append({"name": "Drum %d" % (i + 1), "position": vec(86 + dx, 0, -90 + dz),
                     "components": [renderer("Prop_Drum", "Materials/Drum")]})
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

    decor = [
        {"name": "Shrubs", "children": scatter(clear, rng, 46, 0.9, 0.7, ["Prop_Shrub_1", "Prop_Shrub_2"],
                                               "Materials/Leaves", "Shrub", (0.7, 1.4))},
        {"name": "Stones", "children": scatter(clear, rng, 30, 0.4, 0.5, ["Prop_Rock_1", "Prop_Rock_2"],
                                               "Materials/Rock", "Stone", (0.2, 0.45))},
    ]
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
