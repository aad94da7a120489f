#!/usr/bin/env python3
"""Writes content/scenes/mission.json, the one mission scene that holds all 24
levels: a start point per level, a group of target soldiers per level (the
kills term's number of them) with a patrol route each, the HUD with its result
and pause panels, the player and the ad service.

Deterministic: the layout comes from a fixed-seed generator of our own, so the
same script always writes the same file. The output is committed; run this
again after changing it:  python3 tools/gen_mission.py
"""
import json
import math
import os

# Targets per level: the kills term of each level's row.
TARGETS_PER_LEVEL = [2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 10, 11, 12, 13, 14, 15, 16, 16]
UNIFORMS = [
    "Materials/Uniform_Woodland",
    "Materials/Uniform_Desert",
    "Materials/Uniform_Urban",
    "Materials/Uniform_Arctic",
    "Materials/Uniform_Night",
]
MAP_HALF_SIZE = 100.0  # the map is 200 m across


class Lcg:
    """64-bit linear congruential generator; independent of Python's own."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFFFFFFFFFF

    def unit(self):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) & 0xFFFFFFFFFFFFFFFF
        return (self.state >> 11) / float(1 << 53)

    def range(self, lo, hi):
        return lo + (hi - lo) * self.unit()


def r2(x):
    v = round(x, 2)
    return 0.0 if v == 0 else v


def vec(x, y, z):
    return [r2(x), r2(y), r2(z)]


def rect(anchor, pos, size, pivot=None):
    rt = {"type": "RectTransform", "anchorMin": anchor, "anchorMax": anchor, "anchoredPosition": pos, "sizeDelta": size}
    if pivot:
        rt["pivot"] = pivot
    return rt


def stretch():
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}


def text_node(name, anchor, pos, size, text, font_size=32, active=True, align=None):
    comp = {"type": "Text", "text": text, "fontSize": font_size}
    if align:
        comp["alignment"] = align
    node = {"name": name, "components": [rect(anchor, pos, size), comp]}
    if not active:
        node["active"] = False
    return node


def gameui(method, arg=None):
    entry = {"target": "/HUD", "component": "GameUI", "method": method}
    if arg is not None:
        entry["arg"] = arg
    return entry


def hold_button(name, anchor, pos, size, handler, label):
    """A button the flag follows: pressed true, released false."""
    return {
        "name": name,
        "components": [
            rect(anchor, pos, size),
            {"type": "Image", "color": "#FFFFFF40"},
            {"type": "Button", "onPress": [gameui(handler, True)], "onRelease": [gameui(handler, False)]},
        ],
        "children": [text_node("Label", [0.5, 0.5], [0, 0], size, label, 24)],
    }


def tap_button(name, anchor, pos, size, events, label):
    return {
        "name": name,
        "components": [
            rect(anchor, pos, size),
            {"type": "Image", "color": "#FFFFFF40"},
            {"type": "Button", "onClick": events},
        ],
        "children": [text_node("Label", [0.5, 0.5], [0, 0], size, label, 24)],
    }


def panel(name, title, colour):
    return {
        "name": name,
        "active": False,
        "components": [stretch(), {"type": "Image", "color": colour}],
        "children": [text_node("Title", [0.5, 0.65], [0, 0], [900, 120], title, 64)],
    }


def health_bar():
    segments = []
    for i in range(5):
        segments.append({
            "name": "Segment %d" % (i + 1),
            "components": [rect([0.5, 0.5], [-100 + 50 * i, 0], [46, 20]), {"type": "Image", "color": "#20202080"}],
            "children": [{"name": "Fill", "components": [stretch(), {"type": "Image", "color": "#3CC850FF"}]}],
        })
    return {"name": "HealthImage", "components": [rect([0, 0], [170, 110], [250, 24])], "children": segments}


def hud():
    top_left, top, top_right = [0, 1], [0.5, 1], [1, 1]
    bottom_left, bottom_right = [0, 0], [1, 0]
    children = [
        text_node("Time", top, [0, -40], [220, 56], "2:00", 40),
        text_node("Health", bottom_left, [170, 60], [200, 48], "100%", 36),
        health_bar(),
        text_node("Targets", top_left, [140, -40], [220, 48], "0/4", 36),
        text_node("Level", top_right, [-140, -40], [220, 48], "Level 1", 32),
        text_node("Bullets", bottom_right, [-140, 60], [220, 48], "0/0", 36),
        text_node("Reward", [0.5, 0.5], [0, 0], [400, 60], "+ TARGET DOWN", 40, active=False),
        # The player's red hit flash over the whole screen.
        {"name": "PainFade", "active": False,
         "components": [stretch(), {"type": "Image", "color": "#C0000000", "raycastTarget": False}, {"type": "PainFade"}]},
        {
            "name": "Controls",
            "components": [stretch()],
            "children": [
                hold_button("Fire", bottom_right, [-150, 190], [150, 150], "OnFire", "FIRE"),
                tap_button("Zoom", bottom_right, [-320, 130], [110, 110], [gameui("OnZoom")], "ZOOM"),
                hold_button("Weapon", bottom_right, [-130, 340], [100, 80], "OnWeapon", "SWAP"),
                hold_button("Jump", bottom_right, [-320, 280], [110, 110], "OnJump", "JUMP"),
                hold_button("Crouch", bottom_right, [-460, 110], [110, 110], "OnCrouch", "CROUCH"),
                tap_button("Sprint", bottom_left, [300, 240], [110, 110], [gameui("OnSprint")], "RUN"),
            ],
        },
        tap_button("Pause", top_right, [-60, -110], [72, 72], [gameui("OnClick", "@sender")], "II"),
        panel("MissionSuccess", "MISSION COMPLETE", "#10301CE0"),
        panel("MissionFail", "MISSION FAILED", "#401010E0"),
        panel("GamePause", "PAUSED", "#101018E0"),
    ]
    return {
        "name": "HUD",
        "components": [
            {"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5},
            {
                "type": "GameUI",
                "time": "Time",
                "healthText": "Health",
                "targets": "Targets",
                "level": "Level",
                "bullets": "Bullets",
                "healthImage": "HealthImage",
                "fpsPlayer": "/Player",
                "levelManager": "/LevelManager",
                "playerWeapons": "/Camera Rig/Main Camera/Weapons",
                "gamePause": "GamePause",
                "reward": "Reward",
            },
        ],
        "children": children,
    }


def player():
    """The player's body; the controller moves it onto the level's start point.
    Movement and physics belong to the player module, which extends this."""
    return {
        "name": "Player",
        "tag": "Player",
        "layer": 11,
        "position": [0, 0, 0],
        "components": [
            {"type": "FPSPlayer", "hitPoints": 100, "maximumHitPoints": 100, "painFadeObj": "/HUD/PainFade"},
            {"type": "InputControl"},
        ],
    }


def camera_rig():
    """The view: a rig of its own that the camera control keeps at the
    player's eye and the view control turns (from the start point's
    orientation, which the controller writes into it); the weapons hang
    under the main camera."""
    return {
        "name": "Camera Rig",
        "position": [0, 1.6, 0],
        "components": [{"type": "SmoothMouseLook", "playerObj": "/Player"}],
        "children": [{
            "name": "Main Camera",
            "tag": "MainCamera",
            "components": [
                {"type": "Camera"},
                {"type": "AudioListener"},
                {"type": "CameraControl", "playerObj": "/Player", "weaponObj": "Weapons"},
            ],
            "children": [{
                "name": "Weapons",
                "components": [{"type": "PlayerWeapons", "CurrentWeaponBehaviorComponent": "Pistol"}],
                "children": [{
                    "name": "Pistol",
                    "position": [0.25, -0.25, 0.5],
                    "scale": [0.06, 0.14, 0.3],
                    "components": [
                        {"type": "WeaponBehavior", "bulletsLeft": 12, "ammo": 48},
                        {"type": "MeshRenderer", "mesh": "Meshes/Pistol", "material": "Materials/Gun_Metal"},
                    ],
                }],
            }],
        }],
    }


def start_points(rng):
    """24 points on a jittered 5 x 5 grid over the map (the centre cell is left
    to the town square), each facing roughly toward where its targets stand."""
    cells = [(i, j) for j in range(5) for i in range(5) if (i, j) != (2, 2)][:24]
    points = []
    step = 2 * MAP_HALF_SIZE / 5
    for level, (i, j) in enumerate(cells, start=1):
        x = -MAP_HALF_SIZE + step * (i + 0.5) + rng.range(-8, 8)
        z = -MAP_HALF_SIZE + step * (j + 0.5) + rng.range(-8, 8)
        # Toward the map's centre, turned a little either way, so targets lie
        # inside the map and each level opens on a different view.
        yaw = math.degrees(math.atan2(-x, -z)) + rng.range(-35, 35)
        points.append({"level": level, "pos": (x, z), "yaw": yaw})
    return points


def routes_for_level(rng, point, count):
    """One patrol route per target: the first waypoint is where the target
    stands, 20-45 m ahead of the start point, and the route loops a few metres
    around it."""
    x0, z0 = point["pos"]
    yaw = math.radians(point["yaw"])
    routes = []
    for t in range(count):
        spread = math.radians(rng.range(-40, 40))
        dist = rng.range(20, 45)
        sx = x0 + math.sin(yaw + spread) * dist
        sz = z0 + math.cos(yaw + spread) * dist
        sx = max(-MAP_HALF_SIZE + 2, min(MAP_HALF_SIZE - 2, sx))
        sz = max(-MAP_HALF_SIZE + 2, min(MAP_HALF_SIZE - 2, sz))
        waypoints = [(sx, sz)]
        for k in range(int(rng.range(2, 4.999))):
            a = rng.range(0, 2 * math.pi)
            d = rng.range(4, 9)
            waypoints.append((sx + math.cos(a) * d, sz + math.sin(a) * d))
        routes.append(waypoints)
    return routes


def route_name(level, target):
    return "Route %d-%d" % (level, target)


def target_node(level, target, index_in_level):
    node = {
        "prefab": "prefabs/Soldier.json",
        "name": "Target %d" % target,
        "active": False,
        "components": [
            {"type": "AI", "waypointGroup": "/WayPoints/" + route_name(level, target)},
            {"type": "CharacterDamage", "onDie": [gameui("TargetsCounter"), gameui("ShowTargetReward")]},
        ],
    }
    # Every third soldier goes bare-headed.
    if index_in_level % 3 == 2:
        node["overrides"] = {"Model/Meshes/Headgear": {"active": False}}
    return node


def world(rng):
    buildings = []
    for b in range(18):
        x, z = rng.range(-85, 85), rng.range(-85, 85)
        w, h, d = rng.range(6, 14), rng.range(4, 12), rng.range(6, 14)
        buildings.append({
            "name": "Building %d" % (b + 1),
            "position": vec(x, h / 2, z),
            "rotation": vec(0, rng.range(0, 90), 0),
            "scale": vec(w, h, d),
            "components": [{"type": "MeshRenderer", "mesh": "Box", "material": "Materials/Concrete"}],
        })
    return {
        "name": "World",
        "children": [{
            "name": "Ground",
            "scale": [2 * MAP_HALF_SIZE, 1, 2 * MAP_HALF_SIZE],
            "components": [{"type": "MeshRenderer", "mesh": "Plane", "material": "Materials/Ground"}],
        }] + buildings,
    }


def build():
    rng = Lcg(20240607)
    points = start_points(rng)
    point_nodes = []
    route_nodes = []
    group_nodes = []
    for point, count in zip(points, TARGETS_PER_LEVEL):
        level = point["level"]
        x, z = point["pos"]
        point_nodes.append({"name": "Start %d" % level, "position": vec(x, 0, z), "rotation": vec(0, point["yaw"], 0)})
        targets = []
        for t, waypoints in enumerate(routes_for_level(rng, point, count), start=1):
            route_nodes.append({
                "name": route_name(level, t),
                "components": [{"type": "WaypointGroup"}],
                "children": [{"name": "Waypoint %d" % (k + 1), "position": vec(wx, 0, wz)}
                             for k, (wx, wz) in enumerate(waypoints)],
            })
            targets.append(target_node(level, t, t - 1))
        # Groups stay at the origin, unrotated and unscaled: the controller
        # writes waypoint world positions as the targets' local positions.
        group_nodes.append({"name": "Level %d" % level, "children": targets})

    level_manager = {
        "name": "LevelManager",
        "components": [{
            "type": "LevelManager",
            "player": "/Player",
            "smoothMouseLook": "/Camera Rig",
            "playerPoints": "/PlayerPoints",
            "wayPoints": "/WayPoints",
            "soldierMaterials": UNIFORMS,
            "gameUI": "/HUD",
            "missionSuccess": "/HUD/MissionSuccess",
            "missionFail": "/HUD/MissionFail",
        }, {
            # Played by the controller 1.5 s into the mission, when sound is on.
            "type": "AudioSource", "clip": "Sounds/MissionStart", "playOnAwake": False,
        }],
        "children": group_nodes,
    }
    return {"nodes": [
        world(rng),
        player(),
        camera_rig(),
        hud(),
        {"name": "PlayerPoints", "children": point_nodes},
        {"name": "WayPoints", "children": route_nodes},
        level_manager,
        {"name": "AdsManager", "components": [{"type": "AdsManager", "appKey": "9b2d07ea"}]},
    ]}


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "content", "scenes", "mission.json")
    scene = build()
    assert sum(TARGETS_PER_LEVEL) == 191 and len(TARGETS_PER_LEVEL) == 24
    with open(out, "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")
    print("wrote %s" % out)


if __name__ == "__main__":
    main()
