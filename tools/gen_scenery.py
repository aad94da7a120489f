#!/usr/bin/env python3
"""Writes content/prefabs/Scenery.json: what lies beyond the map's walls, so
the world has a horizon instead of ending at a wall. A ring of trees just
outside the walls and low hills further out, fading into the fog. Nothing
here has a collider or a navmesh footprint: the player never reaches it, and
the mission generator's free-spot search only looks at the map's boxes.
The trees are low-poly meshes of their own (content/meshes/Scn_*.obj): a
tapered trunk and a crown of a few faceted clumps or stacked cones, each
fitting the unit shape the nodes scale, shared by every tree as instances.
Each has a coarser twin (Scn_*_Far) drawn past LOD_DISTANCE: most of the
treeline is seen from across the map, where a crown's few big facets read as
well as its many small ones. The treeline is the horizon, so no tree is ever
left out for distance or the triangle budget.
Deterministic (a fixed seed), standard library only:

    python3 tools/gen_scenery.py [content_dir]"""
import json
import math
import os
import random
import sys

from meshkit import Mesh

SEED = 20261224
WALL = 100.5  # the walls' line (content/prefabs/MissionMap.json)


def r2(x):
    return round(x, 2)


LOD_DISTANCE = 40.0


def renderer(mesh, material, color=None, shadows=False, lod=False):
    c = {"type": "MeshRenderer", "mesh": mesh, "material": material, "castShadows": shadows}
    if color:
        c["color"] = color
    if lod:
        c["lodMesh"] = mesh + "_Far"
        c["lodDistance"] = LOD_DISTANCE
    return c


# Two crowns only: each kind of mesh is a draw of its own, and turned and
# scaled copies of one shape already read as different trees.
CROWNS = ["Scn_Crown_Broad", "Scn_Crown_Pine"]


def tree_meshes(rng):
    """The trunk (2 m tall, 1 m across, centred, like the unit cylinder) and
    the crowns (each within a 1 m box centred on its node)."""
    meshes = {}
    trunk = Mesh()
    trunk.cylinder((0, -1, 0), 0.5, 2.0, segments=7, caps=False, top_radius=0.3)
    meshes["Scn_Trunk"] = trunk
    for name in CROWNS:
        m = Mesh()
        if "Pine" in name:
            for y, r, h in ((-0.5, 0.5, 0.45), (-0.2, 0.4, 0.4), (0.1, 0.28, 0.4)):
                m.cylinder((0, y, 0), r * rng.uniform(0.9, 1.0), h, segments=7, top_radius=0)
        else:
            for _ in range(3):
                r = rng.uniform(0.26, 0.34)
                m.blob((rng.uniform(-0.12, 0.12), rng.uniform(-0.1, 0.1), rng.uniform(-0.12, 0.12)),
                       (r, r * 0.9, r), rng, rings=3, segments=7, jitter=0.15)
        meshes[name] = m
    return meshes


def far_tree_meshes(rng):
    """The coarse twins, in the same unit shapes: a four-sided trunk, a
    broad crown of one lump and a pine of two cones."""
    meshes = {}
    trunk = Mesh()
    trunk.cylinder((0, -1, 0), 0.5, 2.0, segments=4, caps=False, top_radius=0.3)
    meshes["Scn_Trunk_Far"] = trunk
    broad = Mesh()
    broad.blob((0, 0, 0), (0.45, 0.42, 0.45), rng, rings=3, segments=5, jitter=0.12)
    meshes["Scn_Crown_Broad_Far"] = broad
    pine = Mesh()
    pine.cylinder((0, -0.5, 0), 0.48, 0.6, segments=5, caps=False, top_radius=0.22)
    pine.cylinder((0, 0.1, 0), 0.3, 0.4, segments=5, caps=False, top_radius=0)
    meshes["Scn_Crown_Pine_Far"] = pine
    return meshes


def tree(rng, name, x, z):
    height = rng.uniform(6.0, 11.0)
    crown = height * rng.uniform(0.32, 0.42)
    shade = rng.choice(["#FFFFFFFF", "#E4EEDCFF", "#D2DCC8FF", "#F0E8D0FF"])
    kind = CROWNS[int(name.split()[-1]) % len(CROWNS)]
    return {
        "name": name,
        "position": [r2(x), 0, r2(z)],
        "rotation": [0, r2(rng.uniform(0, 360)), 0],
        "children": [
            {"name": "Trunk", "position": [0, r2(height * 0.3), 0], "scale": [0.5, r2(height * 0.3), 0.5],
             "components": [renderer("Scn_Trunk", "Materials/Tree_Bark", lod=True)]},
            {"name": "Crown", "position": [0, r2(height * 0.68), 0],
             "scale": [r2(crown * 2), r2(height * 0.62), r2(crown * 2)],
             "components": [renderer(kind, "Materials/Leaves", shade, lod=True)]},
        ],
    }


def treeline(rng):
    trees = []
    # Along each wall, a ragged band two or three trees deep.
    for side in range(4):
        along = -WALL - 10
        while along < WALL + 10:
            along += rng.uniform(5.5, 9.0)
            for row in range(rng.randint(1, 3)):
                out = WALL + 4 + row * rng.uniform(5, 8) + rng.uniform(0, 3)
                if side == 0:
                    x, z = along, out
                elif side == 1:
                    x, z = along, -out
                elif side == 2:
                    x, z = out, along
                else:
                    x, z = -out, along
                trees.append(tree(rng, "Tree %d" % (len(trees) + 1), x, z))
    return {"name": "Treeline", "children": trees}


def hills(rng):
    nodes = []
    count = 18
    for i in range(count):
        a = (i + rng.uniform(-0.3, 0.3)) / count * 2 * math.pi
        d = rng.uniform(135, 185)
        w = rng.uniform(70, 120)
        h = rng.uniform(18, 42)
        nodes.append({
            "name": "Hill %d" % (i + 1),
            "position": [r2(math.cos(a) * d), r2(-h * 0.35), r2(math.sin(a) * d)],
            "rotation": [0, r2(-math.degrees(a)), 0],
            "scale": [r2(rng.uniform(40, 60)), r2(h), r2(w)],
            "components": [renderer("Sphere", "Materials/Hill")],
        })
    return {"name": "Hills", "children": nodes}


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    meshes = tree_meshes(random.Random(SEED + 1))
    meshes.update(far_tree_meshes(random.Random(SEED + 2)))
    for name, m in sorted(meshes.items()):
        m.write(os.path.join(content, "meshes", name + ".obj"), "%s of the treeline (tools/gen_scenery.py)" % name)
    rng = random.Random(SEED)
    doc = {"nodes": [{"name": "Scenery", "children": [treeline(rng), hills(rng)]}]}
    path = os.path.join(content, "prefabs", "Scenery.json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
