#!/usr/bin/env python3
"""Writes content/scenes/mission.json, the one mission scene that holds all 24
levels: a start point per level, a group of target soldiers per level (the
kills term's number of them) with a patrol route each, the HUD with its result
and pause panels, the ad service, and the shared map and player prefabs.
Start points and waypoints keep clear of the map's walls, crates and pond.

Deterministic: the layout comes from a fixed-seed generator of our own, so the
same script always writes the same file. The output is committed; run this
again after changing it:  python3 tools/gen_mission.py
"""
import json
import math
import os
import re
import sys

import gen_menu
import uikit

# Targets per level: the kills term of each level's row.
def level_kill_terms():
    """The targets of each level: its kills term in the game's own level
    table (flow/LevelCatalogue.cpp), so the scene and the rules cannot drift
    apart."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "flow", "LevelCatalogue.cpp")
    with open(path) as f:
        kills = [int(k) for k in re.findall(r'"KILLS: (\d+)"', f.read())]
    if len(kills) != 24:
        sys.exit("gen_mission: expected 24 kills terms in %s, found %d" % (path, len(kills)))
    return kills


TARGETS_PER_LEVEL = level_kill_terms()
UNIFORMS = [
    "Materials/Uniform_Woodland",
    "Materials/Uniform_Desert",
    "Materials/Uniform_Urban",
    "Materials/Uniform_Arctic",
    "Materials/Uniform_Night",
]
MAP_HALF_SIZE = 100.0  # the map is 200 m across, walled (content/prefabs/MissionMap.json)
PLAYER_CENTRE_HEIGHT = 1.0  # the player's capsule is 2 m tall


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


def button_face(name, label, size):
    """The on-screen buttons show their icon, with the label under it."""
    labels = [text_node("Label", [0.5, 0], [0, -12], [size[0] + 40, 24], label, 18)] if label else []
    return ({"type": "Image", "sprite": "Graphics/GamePlay/" + name, "color": "#FFFFFFB0"}, labels)


def hold_button(name, anchor, pos, size, handler, label):
    """A button the flag follows: pressed true, released false."""
    face, children = button_face(name, label, size)
    return {
        "name": name,
        "components": [
            rect(anchor, pos, size),
            face,
            {"type": "Button", "onPress": [gameui(handler, True)], "onRelease": [gameui(handler, False)]},
        ],
        "children": children,
    }


def tap_button(name, anchor, pos, size, events, label, toggles=None):
    """A button tapped once per action; one that toggles a touch flag lights
    a ring while the flag is on."""
    face, children = button_face(name, label, size)
    components = [rect(anchor, pos, size), face, {"type": "Button", "onClick": events}]
    if toggles:
        components.append({"type": "TouchToggle", "flag": toggles})
        children = children + [{
            "name": "On",
            "active": False,
            "components": [stretch(), {"type": "Image", "sprite": "Graphics/Touch/StickBase", "color": "#FFC830FF"}],
        }]
    return {"name": name, "components": components, "children": children}


PANEL_SORTING_ORDER = 20  # above the player's crosshair, the touch controls and the banner


def panel(name, title, colour):
    """A panel that covers play while shown: drawn above everything of play,
    it frees the pointer and keeps the player's input from the game."""
    return {
        "name": name,
        "active": False,
        "components": [
            stretch(),
            {"type": "Canvas", "overrideSorting": True, "sortingOrder": PANEL_SORTING_ORDER},
            {"type": "Image", "color": colour},
            {"type": "ModalPanel"},
        ],
        "children": [text_node("Title", [0.5, 0.65], [0, 0], [900, 120], title, 64)],
    }


def pause_button(name, pos, label, size=(320, 80), font=36):
    return {
        "name": name,
        "components": [
            rect([0.5, 0.5], pos, list(size)),
            {"type": "Image", "color": "#FFFFFF30"},
            {"type": "Button", "onClick": [{"target": "/HUD/GamePause", "component": "GamePause",
                                            "method": "OnClick", "arg": "@sender"}]},
        ],
        "children": [text_node("Label", [0.5, 0.5], [0, 0], list(size), label, font)],
    }


PAUSE_LEFT, PAUSE_RIGHT, PAUSE_TOP, PAUSE_PITCH = -250, 250, 0, 90


def pause_panel():
    """The ways on in the left column, the settings panel's music, sound and
    look speed in the right one, all below the title."""
    p = panel("GamePause", "PAUSED", "#101018E0")
    # No cancel button: Escape and the pad's Start are the pause key, which
    # resumes (PauseControl).
    p["components"] += [{"type": "GamePause", "musicOn": "MusicOn", "musicOff": "MusicOff", "soundOn": "SoundOn",
                         "soundOff": "SoundOff", "sliderImage": "Sensitivity", "sliderText": "SensitivityValue",
                         "controlsPage": "/HUD/MoreSettings"},
                        {"type": "FocusScope", "firstSelected": "Resume"}]
    ways = [("Resume", "RESUME"), ("Restart", "RESTART"), ("Controls", "CONTROLS & VIEW"), ("Menu", "MENU")]
    for i, (name, label) in enumerate(ways):
        p["children"].append(pause_button(name, [PAUSE_LEFT, PAUSE_TOP - PAUSE_PITCH * i], label, size=(400, 72),
                                          font=30))
    centre = [0.5, 0.5]
    for i, (key, label) in enumerate([("Music", "MUSIC"), ("Sound", "SOUND")]):
        y = PAUSE_TOP - PAUSE_PITCH * i
        p["children"] += [
            text_node(key + "Label", centre, [PAUSE_RIGHT - 150, y], [180, 60], label, 28, align="MiddleLeft"),
            pause_button(key + "On", [PAUSE_RIGHT + 40, y], "ON", size=(130, 64), font=26),
            pause_button(key + "Off", [PAUSE_RIGHT + 180, y], "OFF", size=(130, 64), font=26),
        ]
    y = PAUSE_TOP - PAUSE_PITCH * 2
    with gen_menu.on_canvas("/HUD", click_sound=False):
        slider = gen_menu.setting_slider("GamePause", "GamePause", "Sensitivity", [PAUSE_RIGHT + 80, y], [220, 36],
                                         (0.05, 0.95))
    p["children"] += [
        text_node("SensitivityLabel", centre, [PAUSE_RIGHT - 150, y], [180, 60], "LOOK SPEED", 26, align="MiddleLeft"),
        slider,
        text_node("SensitivityValue", centre, [PAUSE_RIGHT + 260, y], [100, 50], "50%", 26, align="MiddleRight"),
    ]
    return p


def over_play(page):
    """A menu page drawn over the HUD that keeps the player's input from play."""
    page["components"][1:1] = [{"type": "Canvas", "overrideSorting": True, "sortingOrder": PANEL_SORTING_ORDER}]
    page["components"].append({"type": "ModalPanel"})
    return page


def controls_pages():
    """The menu's second settings page and its key bindings, behind the
    pause panel: the page's Back returns to the pause panel, the bindings'
    to the page, the clock still stopped."""
    with gen_menu.on_canvas("/HUD", click_sound=False):
        return [over_play(gen_menu.more_settings(back_to="GamePause", corners=False)),
                over_play(gen_menu.key_bindings())]


def health_bar():
    segments = []
    for i in range(5):
        segments.append({
            "name": "Segment %d" % (i + 1),
            "components": [rect([0.5, 0.5], [-100 + 50 * i, 0], [46, 20]), {"type": "Image", "color": "#20202080"}],
            "children": [{"name": "Fill", "components": [stretch(), {"type": "Image", "color": "#3CC850FF"}]}],
        })
    return {"name": "HealthImage", "components": [rect([0, 0], [170, 110], [250, 24])], "children": segments}


def result_button(panel_name, component, name, pos, label, interactable):
    return uikit.button(name, uikit.BOTTOM, pos, [280, 84], label,
                        [uikit.click("/HUD/" + panel_name, component)], font=34, interactable=interactable)


def star_row():
    return {"name": "Stars", "components": [uikit.rect(uikit.TOP, [0, -215], [360, 110])], "children": [
        uikit.image("Star %d" % (i + 1), uikit.CENTER, [x, y], [s, s], "Graphics/GamePlay/EmptyStar")
        for i, (x, y, s) in enumerate([(-115, -8, 88), (0, 4, 104), (115, -8, 88)])]}


def term_row(key, label, y):
    """One star term: its status icon, its name and obtained/required."""
    return [
        uikit.image(key + "Status", uikit.CENTER, [-250, y], [48, 48], "Graphics/GamePlay/Cross"),
        uikit.text(key + "Label", uikit.CENTER, [-70, y], [260, 50], label, 34, align="MiddleLeft"),
        uikit.text(key, uikit.CENTER, [200, y], [220, 50], "0/0", 36, align="MiddleRight"),
    ]


def success_panel():
    """Stars, the three terms, the counted reward and the way on. The buttons
    start disabled: the panel enables them once the reward is paid."""
    children = [text_node("Title", uikit.TOP, [0, -125], [900, 80], "MISSION COMPLETE", 56), star_row()]
    children += term_row("Killed", "KILLS", 45) + term_row("Headshots", "HEADSHOTS", -15) + term_row("Time", "TIME", -75)
    children += [
        uikit.image("RewardIcon", uikit.CENTER, [-110, -150], [56, 56], "Graphics/GameMenu/Cash"),
        uikit.text("Reward", uikit.CENTER, [40, -150], [240, 64], "0", 48, align="MiddleLeft", bold=True),
        result_button("MissionSuccess", "MissionSuccess", "Menu", [-330, 70], "MENU", False),
        result_button("MissionSuccess", "MissionSuccess", "Replay", [0, 70], "REPLAY", False),
        result_button("MissionSuccess", "MissionSuccess", "Next", [330, 70], "NEXT", False),
    ]
    # The audio source comes first: it is awake when the panel plays it.
    return uikit.panel("MissionSuccess", [
        {"type": "AudioSource", "clip": "Sounds/MissionSuccess", "playOnAwake": False},
        {"type": "MissionSuccess", "gameUI": "/HUD",
         "killedStatus": "KilledStatus", "headshotsStatus": "HeadshotsStatus", "timeStatus": "TimeStatus",
         "killed": "Killed", "headshots": "Headshots", "time": "Time", "reward": "Reward",
         "stars": ["Stars/Star 1", "Stars/Star 2", "Stars/Star 3"], "beep": "Sounds/Beep", "rateUs": "/HUD/RateUs"},
        uikit.focus(first="Next"),
    ], children, colour="#10301CE8", active=False)


def fail_panel():
    children = [
        text_node("Title", uikit.TOP, [0, -150], [900, 100], "MISSION FAILED", 64),
        text_node("Hint", uikit.CENTER, [0, 20], [900, 60], "The targets got away. Try again!", 32),
        result_button("MissionFail", "MissionFail", "Replay", [-170, 90], "REPLAY", True),
        result_button("MissionFail", "MissionFail", "Menu", [170, 90], "MENU", True),
    ]
    return uikit.panel("MissionFail", [
        {"type": "AudioSource", "clip": "Sounds/MissionFail", "playOnAwake": False},
        {"type": "MissionFail", "rateUs": "/HUD/RateUs"},
        uikit.focus(first="Replay"),
    ], children, colour="#401010E8", active=False)


def rate_panel():
    """The rate prompt over either result panel; the clock is stopped while
    it is shown, so it takes real clicks only."""
    box = uikit.image("Box", uikit.CENTER, [0, 0], [700, 380], uikit.PANEL_SPRITE, raycast=True, children=[
        uikit.text("Title", uikit.TOP, [0, -60], [640, 70], "ENJOYING LONGSHOT?", 44, bold=True),
        uikit.text("Message", uikit.CENTER, [0, 15], [600, 90], "Tell other players on the store. It takes a moment.", 28),
        uikit.button("Later", uikit.BOTTOM, [-150, 70], [240, 80], "LATER", [uikit.click("/HUD/RateUs", "RateUS")], font=32),
        uikit.button("Rate", uikit.BOTTOM, [150, 70], [240, 80], "RATE", [uikit.click("/HUD/RateUs", "RateUS")], font=32,
                     color="#FFB040FF"),
    ])
    return uikit.panel("RateUs", [{"type": "RateUS"}, uikit.focus(first="Box/Rate", cancel="Box/Later")], [box],
                       colour="#000000A0", active=False)


def captions():
    """Captions of the sounds that matter, under the countdown. The area is
    kept clear of the touch controls whether captions are on or not, and is
    big enough for three lines at the largest HUD scale, so only its text
    grows with the scale; it sits a little left of the middle, where a small
    phone has room between the crouch button and the weapon swap; the captions component runs only while the player
    has them on."""
    node = text_node("Captions", [0.5, 1], [-20, -215], [360, 120], "", 22, align="UpperCenter")
    node["components"].append({"type": "SoundCaptions", "enabled": False})
    return node


def hud():
    top_left, top, top_right = [0, 1], [0.5, 1], [1, 1]
    bottom_left, bottom_right = [0, 0], [1, 0]
    children = [
        # Below the ad banner that holds the top of the screen.
        text_node("Time", top, [0, -125], [220, 56], "2:00", 40),
        text_node("Health", bottom_left, [170, 60], [200, 48], "100%", 36),
        health_bar(),
        text_node("Targets", top_left, [140, -40], [220, 48], "0/4", 36),
        text_node("Level", top_right, [-140, -40], [220, 48], "Level 1", 32),
        text_node("Bullets", bottom_right, [-140, 60], [220, 48], "0/0", 36),
        text_node("Reward", [0.5, 0.5], [0, 0], [400, 60], "+ TARGET DOWN", 40, active=False),
        captions(),
        {
            "name": "Controls",
            # Keyboard, mouse and pads need no on-screen buttons. TouchLayout
            # sizes and places them for the screen, clear of the read-outs.
            "components": [stretch(), {"type": "TouchOnly"}, {"type": "TouchLayout"}],
            "children": [
                hold_button("Fire", bottom_right, [-150, 190], [150, 150], "OnFire", "FIRE"),
                tap_button("Zoom", bottom_right, [-320, 130], [110, 110], [gameui("OnZoom")], "ZOOM", toggles="zoom"),
                hold_button("Weapon", bottom_right, [-130, 340], [100, 80], "OnWeapon", "SWAP"),
                hold_button("Jump", bottom_right, [-320, 280], [110, 110], "OnJump", "JUMP"),
                hold_button("Crouch", bottom_right, [-460, 110], [110, 110], "OnCrouch", "CROUCH"),
                tap_button("Sprint", bottom_left, [300, 240], [110, 110], [gameui("OnSprint")], "RUN", toggles="sprint"),
            ],
        },
        tap_button("Pause", top_right, [-60, -110], [72, 72], [gameui("OnClick", "@sender")], ""),
        success_panel(),
        fail_panel(),
        rate_panel(),
        pause_panel(),
    ] + controls_pages()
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
                "fpsPlayer": "/Player Root/Player",
                "levelManager": "/LevelManager",
                "playerWeapons": "/Player Root/Camera Rig/Main Camera/Weapons",
                "gamePause": "GamePause",
                "reward": "Reward",
            },
            # P, Escape and the pad's Start open the same pause panel.
            {"type": "PauseControl", "pausePanel": "GamePause"},
            {"type": "TouchLayoutEditor", "layout": "Controls"},
            {
                "type": "AccessibilityHud",
                "captions": "Captions",
                "healthImage": "HealthImage",
                "fpsPlayer": "/Player Root/Player",
                "readOuts": ["Time", "Health", "HealthImage", "Targets", "Level", "Bullets", "Reward",
                             "/Player Root/Player HUD/Crosshair", "/Player Root/Player HUD/Hitmarker"],
                "growingText": ["Captions"],
            },
        ],
        "children": children,
    }


def player():
    """The player prefab (body, camera rig, the player's own HUD). The
    controller moves the body onto the level's start point; the view control
    turns the rig from the start point's orientation."""
    return {
        "prefab": "prefabs/Player.json",
        "overrides": {
            # The pause key opens the HUD's pause panel (PauseControl) rather
            # than stopping the clock behind the player's back.
            "Player": {"components": [{"type": "FPSPlayer", "pauseHidesCursor": False}]},
        },
    }


# --- where people may stand ---

def euler_matrix(e):
    """Rotation for Euler degrees applied Z, then X, then Y (the engine's order)."""
    x, y, z = (math.radians(v) for v in e)
    cx, sx, cy, sy, cz, sz = math.cos(x), math.sin(x), math.cos(y), math.sin(y), math.cos(z), math.sin(z)
    rz = [[cz, -sz, 0], [sz, cz, 0], [0, 0, 1]]
    rx = [[1, 0, 0], [0, cx, -sx], [0, sx, cx]]
    ry = [[cy, 0, sy], [0, 1, 0], [-sy, 0, cy]]
    mul = lambda a, b: [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
    return mul(ry, mul(rx, rz))


def box_bounds(node):
    """World-axis bounds (min, max) of a unit box scaled, rotated and placed by
    the node's own transform (the map's groups carry none)."""
    pos = node.get("position", [0, 0, 0])
    scale = node.get("scale", [1, 1, 1])
    m = euler_matrix(node.get("rotation", [0, 0, 0]))
    lo, hi = [1e9] * 3, [-1e9] * 3
    for cx in (-0.5, 0.5):
        for cy in (-0.5, 0.5):
            for cz in (-0.5, 0.5):
                c = (cx * scale[0], cy * scale[1], cz * scale[2])
                w = [pos[i] + sum(m[i][k] * c[k] for k in range(3)) for i in range(3)]
                lo = [min(lo[i], w[i]) for i in range(3)]
                hi = [max(hi[i], w[i]) for i in range(3)]
    return lo, hi


class MapFootprint:
    """The shared map's floor and what stands on it, read from its prefab, so
    no start point or waypoint lands in a wall, a crate or the pond."""

    MARGIN = 1.5  # clearance from any obstacle, metres

    # Prefabs placed inside the map whose boxes stand on its floor (the
    # scenery lies beyond the walls and is left out).
    INNER_PREFABS = ("prefabs/MapFeatures.json", "prefabs/Props.json")

    def __init__(self, prefab_path):
        with open(prefab_path) as f:
            root = json.load(f)["nodes"][0]
        self.floors, self.obstacles = [], []
        content = os.path.dirname(os.path.dirname(prefab_path))
        groups = list(root.get("children", []))
        for inner in (g["prefab"] for g in list(groups) if g.get("prefab") in self.INNER_PREFABS):
            with open(os.path.join(content, inner)) as f:
                groups += json.load(f)["nodes"][0].get("children", [])
        for group in groups:
            for node in self._boxes(group):
                lo, hi = box_bounds(node)
                if group.get("name") == "Ground":
                    self.floors.append((lo, hi))
                elif hi[1] > 0.05:  # anything standing above the floor; the pond's bed lies below it
                    self.obstacles.append((lo, hi))

    def _boxes(self, node):
        # Solid boxes only: trigger volumes (ladders, ledges) are walked through.
        if any(c["type"] == "BoxCollider" and not c.get("isTrigger") for c in node.get("components", [])):
            yield node
        for child in node.get("children", []):
            yield from self._boxes(child)

    def walkable(self, x, z):
        on_floor = any(lo[0] <= x <= hi[0] and lo[2] <= z <= hi[2] and abs(hi[1]) < 0.01
                       for lo, hi in self.floors)
        if not on_floor:
            return False
        m = self.MARGIN
        return not any(lo[0] - m <= x <= hi[0] + m and lo[2] - m <= z <= hi[2] + m for lo, hi in self.obstacles)


def find_spot(rng, footprint, propose, tries=200):
    """The first proposed (x, z) that is walkable and inside the map."""
    for _ in range(tries):
        x, z = propose()
        inside = abs(x) < MAP_HALF_SIZE - 3 and abs(z) < MAP_HALF_SIZE - 3
        if inside and footprint.walkable(x, z):
            return x, z
    raise SystemExit("gen_mission: no free spot found; the map may be too crowded")


def start_points(rng, footprint):
    """24 points on a jittered 5 x 5 grid over the map (the centre cell is left
    to the town square), each facing roughly toward where its targets stand."""
    cells = [(i, j) for j in range(5) for i in range(5) if (i, j) != (2, 2)][:24]
    points = []
    step = 2 * MAP_HALF_SIZE / 5
    for level, (i, j) in enumerate(cells, start=1):
        cx = -MAP_HALF_SIZE + step * (i + 0.5)
        cz = -MAP_HALF_SIZE + step * (j + 0.5)
        x, z = find_spot(rng, footprint, lambda: (cx + rng.range(-12, 12), cz + rng.range(-12, 12)))
        # Toward the map's centre, turned a little either way, so targets lie
        # inside the map and each level opens on a different view.
        yaw = math.degrees(math.atan2(-x, -z)) + rng.range(-35, 35)
        points.append({"level": level, "pos": (x, z), "yaw": yaw})
    return points


def routes_for_level(rng, footprint, point, count):
    """One patrol route per target: the first waypoint is where the target
    stands, 20-45 m ahead of the start point, and the route loops a few metres
    around it."""
    x0, z0 = point["pos"]
    yaw = math.radians(point["yaw"])

    def ahead():
        spread = math.radians(rng.range(-40, 40))
        dist = rng.range(20, 45)
        return x0 + math.sin(yaw + spread) * dist, z0 + math.cos(yaw + spread) * dist

    routes = []
    for t in range(count):
        sx, sz = find_spot(rng, footprint, ahead)
        waypoints = [(sx, sz)]
        for k in range(int(rng.range(2, 4.999))):
            def around():
                a = rng.range(0, 2 * math.pi)
                d = rng.range(4, 9)
                return sx + math.cos(a) * d, sz + math.sin(a) * d
            waypoints.append(find_spot(rng, footprint, around))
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


def build(root):
    rng = Lcg(20240607)
    footprint = MapFootprint(os.path.join(root, "content", "prefabs", "MissionMap.json"))
    points = start_points(rng, footprint)
    point_nodes = []
    route_nodes = []
    group_nodes = []
    for point, count in zip(points, TARGETS_PER_LEVEL):
        level = point["level"]
        x, z = point["pos"]
        # At the height of the player body's centre: its feet touch the floor.
        point_nodes.append({"name": "Start %d" % level, "position": vec(x, PLAYER_CENTRE_HEIGHT, z),
                            "rotation": vec(0, point["yaw"], 0)})
        targets = []
        for t, waypoints in enumerate(routes_for_level(rng, footprint, point, count), start=1):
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
            "player": "/Player Root/Player",
            "smoothMouseLook": "/Player Root/Camera Rig",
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
        # A late-afternoon sun and a light haze that hides the map's edge.
        {"name": "Sun", "rotation": [50, 210, 0],
         "components": [{"type": "Light", "color": "#FFF1DCFF", "intensity": 1.1}]},
        {"name": "RenderSettings",
         "components": [{"type": "RenderSettings", "fog": True, "fogMode": "Linear", "fogColor": "#B9C8D8FF",
                         "fogStartDistance": 60, "fogEndDistance": 260}]},
        {"prefab": "prefabs/MissionMap.json"},
        player(),
        hud(),
        {"name": "PlayerPoints", "children": point_nodes},
        {"name": "WayPoints", "children": route_nodes},
        level_manager,
        # The soldiers' registry; soldiers and the player find it by this name.
        {"name": "NPC Manager", "components": [{"type": "NPCRegistry"}]},
        {"name": "AdsManager", "components": [{"type": "AdsManager", "appKey": "9b2d07ea"}]},
    ]}


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    # The scene goes to <content>/scenes/mission.json: the repository's
    # content by default, another folder to compare with what is committed.
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "content")
    out = os.path.join(content, "scenes", "mission.json")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    scene = build(root)
    assert sum(TARGETS_PER_LEVEL) == 191 and len(TARGETS_PER_LEVEL) == 24
    with open(out, "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")
    print("wrote %s" % out)


if __name__ == "__main__":
    main()
