#!/usr/bin/env python3
"""Writes content/scenes/controller_test.json (build index 2): a small yard
for the older first-person controller (playercontroller on a kinematic
capsule) and its ladder. The player starts at the origin facing north
(+z); ahead lie two 0.25 m steps up to a 0.5 m landing, east of the
landing a 0.5 m block the capsule cannot step onto from the ground, and
north a 4 m tower with a Ladder1 on its south face. Its prefab for the dead player is written too
(content/prefabs/DeadPlayer.json). Deterministic, standard library only:

    python3 tools/gen_controller_scene.py [content_dir]"""
import json
import os
import sys


def box(name, centre, size, material, tag="Stone"):
    return {"name": name, "position": centre, "scale": size, "tag": tag,
            "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "mesh": "Box", "material": material}]}


def rect(anchor_min, anchor_max, pos, size):
    return {"type": "RectTransform", "anchorMin": anchor_min, "anchorMax": anchor_max,
            "anchoredPosition": pos, "sizeDelta": size}


def tower_with_ladder():
    # Tower x -3..3, z 14..18, 4 m. The ladder's volume stands in front of
    # its south face and faces south, so the climber looks north at the rungs.
    rungs = [{"name": "Rung %d" % i, "position": [0, round(i * 0.3, 2), 13.94], "scale": [0.8, 0.04, 0.04],
              "components": [{"type": "MeshRenderer", "mesh": "Box", "material": "Materials/Metal",
                              "castShadows": False}]} for i in range(1, 14)]
    return [
        box("Tower", [0, 2, 16], [6, 4, 4], "Materials/Concrete_Dark"),
        {"name": "Ladder", "layer": 2, "position": [0, 2.3, 13.6], "rotation": [0, 180, 0], "scale": [1.2, 4.6, 0.8],
         "components": [{"type": "BoxCollider", "isTrigger": True},
                        {"type": "Ladder1", "ladderTop": "/Ladder Top", "ladderBottom": "/Ladder Bottom"}]},
        {"name": "Ladder Bottom", "position": [0, 0, 13.6]},
        {"name": "Ladder Top", "position": [0, 4.4, 13.6]},
        {"name": "Tower Top", "position": [0, 4, 16]},
        {"name": "Rungs", "children": rungs},
    ]


def player():
    return {
        "name": "Player", "tag": "Player", "layer": 11,
        "components": [
            {"type": "RigidBody", "isKinematic": True, "useGravity": False, "freezeRotation": True},
            {"type": "CapsuleCollider", "radius": 0.4, "height": 2, "center": [0, 1, 0]},
            {"type": "CharacterController", "radius": 0.4, "height": 2, "center": [0, 1, 0], "stepOffset": 0.3,
             "collisionMask": [0, 1]},
            {"type": "AudioSource", "playOnAwake": False},
            {"type": "playerrotate"},
            {"type": "playercontroller", "mycamera": "Main Camera", "recoilCamera": "Main Camera",
             "healthtext": "/HUD/Health", "painflashtexture": "/HUD/Pain Flash",
             "hurtsounds": ["Sounds/PainLittle", "Sounds/PainBig"],
             "firstVoice": "/Player", "secondVoice": "Second Voice",
             "walkloop": "Sounds/StepLoop_Walk", "runloop": "Sounds/StepLoop_Run",
             "crouchloop": "Sounds/StepLoop_Crouch", "climbloop": "Sounds/StepLoop_Climb",
             "jumpclip": "Sounds/Jump", "landclip": "Sounds/Land_Dirt",
             "falldamage": 10, "Deadplayer": "prefabs/DeadPlayer.json",
             "weaponroot": "Main Camera/Weapon Root", "head": "Main Camera", "mask": [0, 1]},
        ],
        "children": [{
            # Loops play on the body's own voice, one-shots on this one.
            "name": "Second Voice", "components": [{"type": "AudioSource", "playOnAwake": False}],
        }, {
            "name": "Main Camera", "tag": "MainCamera", "position": [0, 1.75, 0],
            "components": [{"type": "Camera", "fieldOfView": 65, "nearClipPlane": 0.05, "farClipPlane": 300},
                           {"type": "AudioListener"}, {"type": "camerarotate"}, {"type": "Animator"}],
            "children": [{
                "name": "Weapon Root", "components": [{"type": "weaponselector"}, {"type": "Animator"}],
                "children": [{"name": "Pistol", "position": [0.22, -0.22, 0.5], "scale": [0.06, 0.12, 0.3],
                              "components": [{"type": "MeshRenderer", "mesh": "Box", "material": "Materials/Gun_Metal",
                                              "castShadows": False}]}],
            }],
        }],
    }


def hud():
    return {
        "name": "HUD",
        "components": [{"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}],
        "children": [
            {"name": "Pain Flash", "components": [rect([0, 0], [1, 1], [0, 0], [0, 0]),
                                                  {"type": "Image", "color": "#C0101000", "raycastTarget": False}]},
            {"name": "Health", "components": [rect([0, 0], [0, 0], [120, 50], [200, 48]),
                                              {"type": "Text", "text": "100", "fontSize": 36}]},
        ],
    }


def scene():
    return {"nodes": [
        {"name": "Sun", "rotation": [50, 210, 0],
         "components": [{"type": "Light", "color": "#FFF1DCFF", "intensity": 1.1}]},
        box("Ground", [0, -2, 0], [60, 4, 60], "Materials/Ground", "Dirt"),
        # Two 0.25 m steps, then the landing they lead to.
        box("Step 1", [0, 0.125, 4.5], [4, 0.25, 1], "Materials/Concrete"),
        box("Step 2", [0, 0.25, 6], [4, 0.5, 2], "Materials/Concrete"),
        # East of the landing, in the way of a walk to the right.
        box("Block", [6, 0.25, 6], [2, 0.5, 2], "Materials/Concrete"),
    ] + tower_with_ladder() + [player(), hud()]}


def dead_player():
    return {"nodes": [{
        "name": "Dead Player",
        "children": [
            {"name": "Body", "position": [0, 0.4, 0], "rotation": [90, 0, 0], "scale": [0.8, 1.8, 0.8],
             "components": [{"type": "MeshRenderer", "mesh": "Capsule", "material": "Materials/Gun_Olive"}]},
            {"name": "Camera", "position": [0, 1.2, -1.5], "rotation": [35, 0, 0],
             "components": [{"type": "Camera", "fieldOfView": 65}]},
        ],
    }]}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")
    print("wrote %s" % path)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "content")
    write(os.path.join(content, "scenes", "controller_test.json"), scene())
    write(os.path.join(content, "prefabs", "DeadPlayer.json"), dead_player())


if __name__ == "__main__":
    main()
