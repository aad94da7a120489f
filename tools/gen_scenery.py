#!/usr/bin/env python3
"""Writes content/prefabs/Scenery.json: what lies beyond the map's walls, so
the world has a horizon instead of ending at a wall. A ring of trees just
outside the walls and low hills further out, fading into the fog. Nothing
here has a collider or a navmesh footprint: the player never reaches it, and
the mission generator's free-spot search only looks at the map's boxes.
Deterministic (a fixed seed), standard library only:

    python3 tools/gen_scenery.py [content_dir]"""
import json
import math
import os
import random
import sys

SEED = 20261224
WALL = 100.5  # the walls' line (content/prefabs/MissionMap.json)


def r2(x):
    return round(x, 2)


def renderer(mesh, material, color=None, shadows=False):
    c = {"type": "MeshRenderer", "mesh": mesh, "material": material, "castShadows": shadows}
    if color:
        c["color"] = color
    return c


def tree(rng, name, x, z):
    height = rng.uniform(6.0, 11.0)
    crown = height * rng.uniform(0.32, 0.42)
    shade = rng.choice(["#FFFFFFFF", "#E4EEDCFF", "#D2DCC8FF", "#F0E8D0FF"])
    return {
        "name": name,
        "position": [r2(x), 0, r2(z)],
        "rotation": [0, r2(rng.uniform(0, 360)), 0],
        "children": [
            {"name": "Trunk", "position": [0, r2(height * 0.3), 0], "scale": [0.5, r2(height * 0.3), 0.5],
             "components": [renderer("Cylinder", "Materials/Bark")]},
            {"name": "Crown", "position": [0, r2(height * 0.68), 0],
             "scale": [r2(crown * 2), r2(height * 0.62), r2(crown * 2)],
             "components": [renderer("Sphere", "Materials/Foliage", shade)]},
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
    rng = random.Random(SEED)
    doc = {"nodes": [{"name": "Scenery", "children": [treeline(rng), hills(rng)]}]}
    path = os.path.join(content, "prefabs", "Scenery.json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
