"""What the content generators share: rounding that keeps their output
stable, a mesh renderer component, and the JSON writer (indent 1, a final
newline), so every generated file is written one way."""
import json
import os


def r3(x):
    v = round(x, 3)
    return 0.0 if v == 0 else v


def vec(*v):
    return [r3(c) for c in v]


def renderer(mesh, material, shadows=True):
    c = {"type": "MeshRenderer", "mesh": mesh, "material": material}
    if not shadows:
        c["castShadows"] = False
    return c


def write_json(path, doc, announce=False):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")
    if announce:
        print("wrote %s" % path)
