#!/usr/bin/env python3
"""Writes content/scenes/controller_test.json (build index 2): a small yard
for the older first-person controller (playercontroller on a kinematic
capsule) and its ladder. The player starts at the origin facing north
(+z); ahead lie two 0.25 m steps up to a 0.5 m landing, east of the
landing a 0.5 m block the capsule cannot step onto from the ground, and
north a 4 m tower with a Ladder1 on its south face. Its prefab for the dead player is written too
(content/prefabs/DeadPlayer.json), and the head and weapon clips the
controller drives through "speed", "grounded" and "jump"
(content/anim/Controller*.json). Deterministic, standard library only:

    python3 tools/gen_controller_scene.py [content_dir]"""
import os
import sys

from genkit import write_json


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


def animator(name):
    return {"type": "Animator", "controller": "anim/%s.controller.json" % name,
            "clips": ["anim/%s.clips.json" % name]}


# The controller walks at 4 m/s and runs at 8 (its "speed" parameter eases
# toward the body's speed); a step every 0.25 s walking, 0.18 s running.
RUN_ABOVE = 6


def loop_keys(length, amplitude, base=(0, 0, 0)):
    """Two strides a loop: sideways sway once, a dip at each footfall."""
    ax, ay, az = amplitude
    bx, by, bz = base
    q = length / 4
    return [[0, bx, by, bz], [q, bx + ax, by + ay, bz + az], [2 * q, bx, by, bz],
            [3 * q, bx - ax, by + ay, bz + az], [length, bx, by, bz]]


def r4(keys):
    return [[round(v, 4) for v in k] for k in keys]


def clip(name, loop, channels, length=None):
    c = {"name": name, "loop": loop,
         "channels": [{"target": "", "property": prop, "keys": r4(keys)} for prop, keys in channels]}
    if length:
        c["length"] = length
    return c


def head_clips():
    return {"clips": [
        clip("Idle", True, [("position", [[0, 0, 0, 0], [1.5, 0, 0.006, 0], [3, 0, 0, 0]])], 3),
        clip("Walk", True, [("position", loop_keys(0.5, (0.015, -0.035, 0)))], 0.5),
        clip("Run", True, [("position", loop_keys(0.36, (0.025, -0.055, 0)))], 0.36),
        clip("Jump", False, [("position", [[0, 0, 0, 0], [0.2, 0, 0.02, 0]])]),
        clip("Air", True, [("position", [[0, 0, 0.02, 0]])], 1),
        clip("Land", False, [("position", [[0, 0, 0.02, 0], [0.08, 0, -0.07, 0], [0.35, 0, 0, 0]])]),
    ]}


def weapon_clips():
    run_pose = (0.04, -0.06, -0.04)
    return {"clips": [
        clip("Idle", True, [("position", [[0, 0, 0, 0], [1.5, 0, -0.004, 0], [3, 0, 0, 0]])], 3),
        clip("Walk", True, [("position", loop_keys(0.5, (-0.012, -0.01, 0))),
                            ("rotation", loop_keys(0.5, (0, 0, 1.5)))], 0.5),
        # Running carries the pistol low and turned in, out of the line of sight.
        clip("Run", True, [("position", loop_keys(0.36, (-0.02, -0.015, 0), run_pose)),
                           ("rotation", loop_keys(0.36, (0, 0, 3), (12, -25, 10)))], 0.36),
        clip("Jump", False, [("position", [[0, 0, 0, 0], [0.2, 0, -0.03, 0]])]),
        clip("Air", True, [("position", [[0, 0, -0.03, 0]])], 1),
        clip("Land", False, [("position", [[0, 0, -0.03, 0], [0.08, 0, -0.06, 0], [0.35, 0, 0, 0]])]),
    ]}


def controller():
    """Gait by speed; a jump rises, hangs while airborne and lands. The jump
    flag stays set all the way up and down, so only the ground states and
    a finished landing answer it: from any state it would restart the jump
    in mid-air."""
    t = []
    for src, dst, when in [("Idle", "Walk", [["speed", ">", 0.5]]), ("Idle", "Run", [["speed", ">", RUN_ABOVE]]),
                           ("Walk", "Idle", [["speed", "<", 0.5]]), ("Walk", "Run", [["speed", ">", RUN_ABOVE]]),
                           ("Run", "Walk", [["speed", "<", RUN_ABOVE]])]:
        t.append({"from": src, "to": dst, "blend": 0.2, "when": when})
    for src in ["Idle", "Walk", "Run", "Land"]:
        t.append({"from": src, "to": "Jump", "blend": 0.05, "when": [["jump", "==", True]]})
    t += [
        {"from": "Jump", "to": "Air", "blend": 0.05, "exitTime": 1.0},
        {"from": "Air", "to": "Land", "blend": 0.03, "when": [["grounded", "==", True]]},
        {"from": "Land", "to": "Idle", "blend": 0.15, "exitTime": 1.0},
    ]
    return {
        "parameters": [{"name": "speed", "type": "float"}, {"name": "grounded", "type": "bool"},
                       {"name": "jump", "type": "bool"}],
        "states": [{"name": n, "clip": n} for n in ["Idle", "Walk", "Run", "Jump", "Air", "Land"]],
        "default": "Idle",
        "transitions": t,
    }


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
            {"type": "playercontroller", "mycamera": "Head/Main Camera", "recoilCamera": "Head/Main Camera",
             "healthtext": "/HUD/Health", "painflashtexture": "/HUD/Pain Flash",
             "hurtsounds": ["Sounds/PainLittle", "Sounds/PainBig"],
             "firstVoice": "/Player", "secondVoice": "Second Voice",
             "walkloop": "Sounds/StepLoop_Walk", "runloop": "Sounds/StepLoop_Run",
             "crouchloop": "Sounds/StepLoop_Crouch", "climbloop": "Sounds/StepLoop_Climb",
             "jumpclip": "Sounds/Jump", "landclip": "Sounds/Land_Dirt",
             "falldamage": 10, "Deadplayer": "prefabs/DeadPlayer.json",
             "weaponroot": "Head/Main Camera/Weapon Root", "head": "Head", "mask": [0, 1]},
        ],
        "children": [{
            # Loops play on the body's own voice, one-shots on this one.
            "name": "Second Voice", "components": [{"type": "AudioSource", "playOnAwake": False}],
        }, {
            # The head's clips bob the whole view; the camera below it keeps
            # its own pitch (camerarotate) and stance height (the controller),
            # which an animator on the camera itself would overwrite.
            "name": "Head",
            "components": [animator("ControllerHead")],
            "children": [{
                "name": "Main Camera", "tag": "MainCamera", "position": [0, 1.75, 0],
                "components": [{"type": "Camera", "fieldOfView": 65, "nearClipPlane": 0.05, "farClipPlane": 300},
                               {"type": "AudioListener"}, {"type": "camerarotate"}],
                "children": [{
                    "name": "Weapon Root", "components": [{"type": "weaponselector"}, animator("ControllerWeapon")],
                    "children": [{"name": "Pistol", "position": [0.22, -0.22, 0.5], "scale": [0.06, 0.12, 0.3],
                                  "components": [{"type": "MeshRenderer", "mesh": "Box",
                                                  "material": "Materials/Gun_Metal", "castShadows": False}]}],
                }],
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
    write_json(path, data, announce=True)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "content")
    write(os.path.join(content, "scenes", "controller_test.json"), scene())
    write(os.path.join(content, "prefabs", "DeadPlayer.json"), dead_player())
    for name, clips in [("ControllerHead", head_clips()), ("ControllerWeapon", weapon_clips())]:
        write(os.path.join(content, "anim", name + ".controller.json"), controller())
        write(os.path.join(content, "anim", name + ".clips.json"), clips)


if __name__ == "__main__":
    main()
