#!/usr/bin/env python3
"""Writes content/scenes/ally_test.json (build index 3): a small field where
the player gives orders to two allied soldiers (faction 1, following on the
use key) and two enemy soldiers (faction 2) keep watch at the far end.

The player starts at the origin facing north (+z) with the allies a few
metres ahead, facing back. "Stay Point" lies 14 m west of the start, where
the player leaves an ally that was told to stay; "Move Point" lies in the
open 17 m short of the enemies, close enough for a fight and more than the
soldiers' 30 m range away from where the player gives the order. Low walls
stand off to the sides so the navigation mesh has something to go round.
The mesh is built from the static colliders when the scene starts.
Deterministic, standard library only:

    python3 tools/gen_ally_scene.py [content_dir]"""
import os
import sys

from genkit import write_json


def box(name, centre, size, material, tag="Stone"):
    return {"name": name, "position": centre, "scale": size, "tag": tag,
            "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "mesh": "Box", "material": material}]}


def soldier(name, feet, yaw, fields, uniform):
    return {
        "prefab": "prefabs/Soldier.json", "name": name, "position": feet, "rotation": [0, yaw, 0],
        "components": [dict({"type": "AI", "standWatch": True}, **fields)],
        "overrides": {"Model/Meshes/Body": {"components": [
            {"type": "SkinnedMeshRenderer", "material": "Materials/" + uniform}]}},
    }


def ally(name, feet):
    # The allies answer the player's orders with the voice lines they have.
    return soldier(name, feet, 180, {"factionNum": 1, "followOnUse": True,
                                     "followFx1": "Sounds/Alert1", "followFx2": "Sounds/Alert2",
                                     "stayFx1": "Sounds/Taunt1", "stayFx2": "Sounds/Taunt2",
                                     "moveToFx1": "Sounds/Alert1", "moveToFx2": "Sounds/Alert2"},
                   "Uniform_Desert")


def enemy(name, feet):
    return soldier(name, feet, 180, {"factionNum": 2}, "Uniform_Woodland")


def scene():
    return {"nodes": [
        {"name": "Sun", "rotation": [50, 210, 0],
         "components": [{"type": "Light", "color": "#FFF1DCFF", "intensity": 1.1}]},
        box("Ground", [0, -2, 20], [80, 4, 110], "Materials/Ground", "Dirt"),
        box("Wall West", [-16, 0.6, 30], [1, 1.2, 14], "Materials/Concrete"),
        box("Wall East", [16, 0.6, 30], [1, 1.2, 14], "Materials/Concrete"),
        {"prefab": "prefabs/Player.json", "position": [0, 1, 0]},
        ally("Ally 1", [-2, 0, 4]),
        ally("Ally 2", [2, 0, 4]),
        enemy("Enemy 1", [-3, 0, 55]),
        enemy("Enemy 2", [3, 0, 55]),
        {"name": "Stay Point", "position": [-14, 0, 0]},
        {"name": "Move Point", "position": [0, 0, 20]},
        {"name": "Front Point", "position": [0, 0, 40]},
        # The soldiers' registry; soldiers and the player find it by this name.
        {"name": "NPC Manager", "components": [{"type": "NPCRegistry"}]},
    ]}


def write(path, data):
    write_json(path, data, announce=True)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "content")
    write(os.path.join(content, "scenes", "ally_test.json"), scene())


if __name__ == "__main__":
    main()
