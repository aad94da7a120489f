#!/usr/bin/env python3
"""Writes content/scenes/menu.json, the menu scene (build index 0): the main
menu, level selection, weapon shop, store, settings, exit confirmation and
loading panels on one canvas, the music and click sound, and a slowly
circling view of the mission map behind them with a flickering lamp.
Deterministic, standard library only:

    python3 tools/gen_menu.py

Panel and button names are the contract with the panels' click handlers.
Layout: a 1280x720 reference canvas; everything important stays inside
1200 x 680 around the centre and away from the top-centre ad banner, so it
fits 800x480 and tall phones alike."""
import contextlib
import json
import os
import sys

import uikit
from uikit import (BOTTOM, BOTTOM_LEFT, BOTTOM_RIGHT, CENTER, TOP, TOP_LEFT, TOP_RIGHT, button, click, focus,
                   image, panel, rect, stretch, text)

CANVAS = "/Canvas"
WEAPONS = [("SCRifle", "SC RIFLE"), ("AMRifle", "AM RIFLE"), ("CQ16", "CQ16"),
           ("SMG", "SMG"), ("SMG3", "SMG3"), ("Slugger", "SLUGGER")]
RATING_LABELS = ["POWER", "RANGE", "ACCURACY", "FIRE RATE"]
ORANGE = "#FF7800FF"
ACCENT = "#FFB040FF"


# The canvas the builders address and whether buttons click through the
# SoundManager: the menu's, unless a page is built for another scene.
_target = {"canvas": CANVAS, "click_sound": True}


@contextlib.contextmanager
def on_canvas(canvas, click_sound):
    """Builds pages for another scene's canvas (the mission HUD reuses the
    second settings page behind its pause panel)."""
    saved = dict(_target)
    _target.update(canvas=canvas, click_sound=click_sound)
    try:
        yield
    finally:
        _target.update(saved)


def path(*parts):
    return "/".join((_target["canvas"],) + parts)


def with_click_sound(events):
    if not _target["click_sound"]:
        return events
    return events + [click("/SoundManager", "SoundManager", "ButtonClick", sender=False)]


def menu_button(panel_name, component, name, anchor, pos, size, label, font=32, **kw):
    return button(name, anchor, pos, size, label, with_click_sound([click(path(panel_name), component)]),
                  font=font, **kw)


def title(label):
    # Under the ad banner, which holds the top centre of the screen.
    return text("Title", TOP, [0, -128], [600, 56], label, 40, bold=True, shadow=True)


def back_button(panel_name, component):
    return menu_button(panel_name, component, "Back", TOP_LEFT, [90, -52], [140, 68], "BACK", 28)


def cash_box(panel_name, component, with_get_cash=True):
    """The cash read-out in the top-right corner, with the way to the store."""
    kids = [
        image("CashIcon", TOP_RIGHT, [-325, -52], [48, 48], "Graphics/GameMenu/Cash"),
        text("Cash", TOP_RIGHT, [-195, -52], [200, 56], "0", 32, align="MiddleLeft", bold=True, shadow=True),
    ]
    if with_get_cash:
        kids.append(menu_button(panel_name, component, "GetCash", TOP_RIGHT, [-52, -52], [68, 68], "+", 44,
                                color=ACCENT))
    return kids


def rewarded_button(panel_name, component, anchor, pos):
    return menu_button(panel_name, component, "RewardedCash", anchor, pos, [250, 68], "FREE +500", 28,
                       color="#8FE08FFF")


# --- main menu ----------------------------------------------------------------

def main_menu():
    p = "MainMenu"
    column = [("Play", "PLAY", 120), ("Weapons", "WEAPONS", 30), ("Store", "STORE", -60), ("Settings", "SETTINGS", -150)]
    kids = [
        text("Logo", TOP, [0, -150], [900, 110], "LONGSHOT", 96, bold=True, shadow=True, color="#F2E6D0FF"),
        text("Tagline", TOP, [0, -222], [900, 40], "24 MISSIONS. ONE SHOT AT A TIME.", 26, color="#D8D0C0FF"),
    ]
    kids += cash_box(p, "MenuUI")
    for name, label, y in column:
        kids.append(menu_button(p, "MenuUI", name, CENTER, [0, y - 60], [360, 76], label, 36,
                                color=ACCENT if name == "Play" else None))
    kids += [
        menu_button(p, "MenuUI", "Back", BOTTOM_LEFT, [100, 52], [160, 64], "EXIT", 28),
        rewarded_button(p, "MenuUI", BOTTOM_RIGHT, [-145, 52]),
        # Three promotion slots; their pictures change every 5 s.
        {"name": "Promotion", "components": [rect([0, 0.5], [70, -40], [100, 330]),
                                             {"type": "InGameAds", "icon1": "Icon1", "icon2": "Icon2",
                                              "icon3": "Icon3"}],
         "children": [
             button("Icon%d" % (i + 1), CENTER, [0, 110 - 110 * i], [96, 96], None,
                    [click(path(p, "Promotion"), "InGameAds")],
                    sprite="Graphics/GamesPromotion/Icons/Icon%d" % pic)
             for i, pic in enumerate([1, 3, 1])]},
    ]
    return panel(p, [
        {"type": "MenuUI", "cash": "Cash", "gameStore": path("GameStore"), "gameExit": path("GameExit"),
         "levelSelection": path("LevelSelection"), "weaponSelection": path("WeaponSelection"),
         "gameSettings": path("GameSettings")},
        focus(first="Play"),
    ], kids, colour="#00000040")


# --- level selection -----------------------------------------------------------

SET_POS = [-230, -20]
SET_TRAVEL = 1400


def level_button(level):
    index = (level - 1) % 8
    col, row = index % 4, index // 4
    stars = [image("Star %d" % (j + 1), BOTTOM, [-36 + 36 * j, 22], [32, 32], "Graphics/GameMenu/EmptyStar")
             for j in range(3)]
    kids = [
        image("Lock", CENTER, [0, 0], [132, 132], "Graphics/GameMenu/Lock", color="#FFFFFFE0"),
        image("Highlight", CENTER, [0, 0], [148, 148], "Graphics/GameMenu/Highlight", active=False),
    ] + stars + [text("Number", CENTER, [0, 14], [100, 60], str(level), 44, bold=True, shadow=True)]
    return button(str(level), CENTER, [-225 + 150 * col, 75 - 160 * row], [132, 132], None,
                  with_click_sound([click(path("LevelSelection"), "LevelSelection")]),
                  sprite="Graphics/GameMenu/LevelButton", children=kids)


def level_set(number):
    x, y = SET_POS
    clips = [
        {"name": "MoveLeft1", "from": [x + SET_TRAVEL, y], "to": [x, y]},
        {"name": "MoveLeft2", "from": [x, y], "to": [x - SET_TRAVEL, y], "activeAtEnd": False},
        {"name": "MoveRight1", "from": [x - SET_TRAVEL, y], "to": [x, y]},
        {"name": "MoveRight2", "from": [x, y], "to": [x + SET_TRAVEL, y], "activeAtEnd": False},
    ]
    return {"name": "Set %d" % number, "active": False,
            "components": [rect(CENTER, SET_POS, [600, 320]), {"type": "RectClipPlayer", "clips": clips}],
            "children": [level_button(level) for level in range(8 * number - 7, 8 * number + 1)]}


def terms_box():
    rows = [("Objective", "KILL 2 TERRORISTS.", 70, 30, True), ("Kills", "KILLS: 2", -30, 28, False),
            ("Headshots", "HEADSHOTS: 1", -70, 28, False), ("Time", "TIME: 100S", -110, 28, False)]
    kids = [text("Heading", TOP, [0, -30], [380, 40], "MISSION", 26, color=ACCENT, bold=True)]
    for name, value, y, font, bold in rows:
        kids.append(text(name, CENTER, [0, y], [380, 44], value, font, bold=bold))
    kids += [
        image("RewardIcon", CENTER, [-130, 22], [36, 36], "Graphics/GameMenu/Cash"),
        text("Reward", CENTER, [20, 22], [260, 40], "1000 ~ 1200", 28, align="MiddleLeft", color=ORANGE),
    ]
    return image("Terms", CENTER, [390, 40], [420, 290], uikit.PANEL_SPRITE, children=kids, color="#FFFFFFE8")


def level_selection():
    p = "LevelSelection"
    ls = lambda *rest: path(p, *rest)
    kids = [title("SELECT MISSION"), back_button(p, "LevelSelection")]
    kids += cash_box(p, "LevelSelection")
    kids += [
        image("StarIcon", TOP_RIGHT, [-325, -125], [44, 44], "Graphics/GameMenu/GoldStar"),
        text("Stars", TOP_RIGHT, [-195, -125], [200, 56], "0/72", 32, align="MiddleLeft", bold=True, shadow=True),
        level_set(1), level_set(2), level_set(3),
        menu_button(p, "LevelSelection", "Left", CENTER, [-560, -20], [72, 110], "<", 52),
        menu_button(p, "LevelSelection", "Right", CENTER, [110, -20], [72, 110], ">", 52),
        terms_box(),
        menu_button(p, "LevelSelection", "Play", CENTER, [390, -170], [300, 84], "PLAY", 40, color=ACCENT,
                    interactable=False),
        text("CampaignComplete", CENTER, [-230, 180], [640, 44], "CAMPAIGN COMPLETE: EVERY LEVEL IS OPEN", 26,
             color=ACCENT, bold=True, active=False),
        rewarded_button(p, "LevelSelection", BOTTOM_RIGHT, [-145, 52]),
        {"name": "Promotion", "components": [rect(BOTTOM_LEFT, [70, 70], [96, 96]),
                                             {"type": "GamePromotion", "icon": "Icon1"}],
         "children": [button("Icon1", CENTER, [0, 0], [96, 96], None,
                             [click(ls("Promotion"), "GamePromotion")], sprite="Graphics/Icon1")]},
    ]
    terms = "Terms/"
    return panel(p, [
        {"type": "LevelSelection", "stars": "Stars", "cash": "Cash", "gameStore": path("GameStore"),
         "mainMenu": path("MainMenu"), "levelSets": ["Set 1", "Set 2", "Set 3"], "rightArrow": "Right",
         "leftArrow": "Left", "objective": terms + "Objective", "reward": terms + "Reward", "kills": terms + "Kills",
         "headshots": terms + "Headshots", "time": terms + "Time", "play": "Play", "loading": path("Loading"),
         "campaignComplete": "CampaignComplete"},
        focus(first="Play", cancel="Back"),
    ], kids, active=False)


# --- weapon shop ---------------------------------------------------------------

def weapon_button(i, name, label):
    col, row = i % 2, i // 2
    kids = [
        image("Lock", TOP_RIGHT, [-18, -18], [30, 30], "Graphics/GameMenu/Lock"),
        text("Equipped", BOTTOM, [0, 9], [150, 20], "EQUIPPED", 15, color=ACCENT, bold=True, active=False),
    ]
    return button(name, TOP_LEFT, [120 + 190 * col, -160 - 100 * row], [180, 88], label,
                  with_click_sound([click(path("WeaponSelection"), "WeaponSelection")]), font=24, children=kids)


STAND = "/Orbit/Main Camera/Weapon Stand"


def weapon_model(root, name):
    """The weapon on show: the mission's own model of it (its meshes and
    materials read from the weapon's prefab), side on and turning slowly,
    centred on its middle."""
    with open(os.path.join(root, "content", "prefabs", "weapons", name + ".json")) as f:
        prefab = json.load(f)
    parts = []

    def walk(node):
        for c in node.get("components", []):
            if c.get("type") == "MeshRenderer" and node.get("name") in ("Metal", "Furniture"):
                parts.append((node["name"], c["mesh"], c["material"]))
        for child in node.get("children", []):
            walk(child)

    for n in prefab.get("nodes", [prefab]):
        walk(n)
    zs = []
    for _, mesh, _ in parts:
        with open(os.path.join(root, "content", "meshes", mesh.split("/")[-1] + ".obj")) as f:
            zs += [float(line.split()[3]) for line in f if line.startswith("v ")]
    middle = (min(zs) + max(zs)) / 2
    return {"name": name + " Model", "active": False, "rotation": [0, 90, 0],
            "components": [{"type": "Turntable", "degreesPerSecond": 20}],
            "children": [{"name": part, "position": [0, 0.07, round(-middle, 3)],
                          "components": [{"type": "MeshRenderer", "mesh": mesh, "material": material}]}
                         for part, mesh, material in parts]}


def rating_row(i, label):
    y = -45 - 44 * i
    return [
        text("Rating %d Label" % (i + 1), CENTER, [-110, y], [170, 40], label, 24, align="MiddleLeft"),
        image("Rating %d Track" % (i + 1), CENTER, [95, y], [220, 18], color="#FFFFFF30"),
        image("Rating %d Bar" % (i + 1), CENTER, [95, y], [220, 18], color=ORANGE,
              extra={"fillMethod": "Horizontal", "fillAmount": 0.5}),
        text("Rating %d" % (i + 1), CENTER, [300, y], [150, 40], "0/100", 24, align="MiddleRight"),
    ]


def weapon_selection():
    p = "WeaponSelection"
    kids = [title("WEAPONS"), back_button(p, "WeaponSelection")]
    kids += cash_box(p, "WeaponSelection")
    kids += [weapon_button(i, n, l) for i, (n, l) in enumerate(WEAPONS)]
    for i, label in enumerate(RATING_LABELS):
        kids += rating_row(i, label)
    kids += [
        text("EquippedFlag", CENTER, [120, -240], [360, 56], "EQUIPPED", 36, color=ACCENT, bold=True, active=False),
        # The coin is part of the price, so it hides with it.
        dict(text("Price", CENTER, [90, -240], [160, 50], "10000", 34, align="MiddleLeft", bold=True),
             children=[image("PriceIcon", [0, 0.5], [-30, 0], [40, 40], "Graphics/GameMenu/Cash")]),
        menu_button(p, "WeaponSelection", "Buy", CENTER, [320, -240], [200, 76], "BUY", 36, color=ACCENT),
        rewarded_button(p, "WeaponSelection", BOTTOM_LEFT, [220, 52]),
    ]
    return panel(p, [
        {"type": "WeaponSelection", "cash": "Cash", "gameStore": path("GameStore"), "mainMenu": path("MainMenu"),
         "weapons": [STAND + "/" + n + " Model" for n, _ in WEAPONS],
         "weaponTextDetails": ["Rating %d" % (i + 1) for i in range(4)],
         "weaponImageDetails": ["Rating %d Bar" % (i + 1) for i in range(4)],
         "equippedFlag": "EquippedFlag", "buyWeapon": "Buy", "weaponPrice": "Price",
         "weaponLocks": [n + "/Lock" for n, _ in WEAPONS], "equippedTags": [n + "/Equipped" for n, _ in WEAPONS]},
        focus(first="SCRifle", cancel="Back"),
    ], kids, active=False, colour="#0B122078")


# --- store, settings, exit, loading --------------------------------------------

def game_store():
    p = "GameStore"
    offer = image("Offer", CENTER, [0, -10], [620, 330], uikit.PANEL_SPRITE, color="#FFFFFFE8", children=[
        text("Heading", TOP, [0, -50], [560, 50], "NEED MORE CASH?", 40, bold=True, color=ACCENT),
        text("Message", CENTER, [0, 50], [560, 70], "Watch a short video to the end and earn 500.", 28),
        image("CoinIcon", CENTER, [-95, -15], [48, 48], "Graphics/GameMenu/Cash"),
        text("Amount", CENTER, [20, -15], [160, 50], "+500", 40, align="MiddleLeft", bold=True, color=ORANGE),
        menu_button(p, "GameStore", "GetReward", BOTTOM, [0, 70], [340, 80], "WATCH VIDEO", 32, color=ACCENT),
    ])
    kids = [title("STORE"), back_button(p, "GameStore")] + cash_box(p, "GameStore", with_get_cash=False)
    kids += [offer, text("Tip", BOTTOM, [0, 40], [900, 40], "Three-star wins pay the most.", 24, color="#D8D0C0FF")]
    return panel(p, [
        {"type": "GameStore", "cash": "Cash", "mainMenu": path("MainMenu"), "levelSelection": path("LevelSelection"),
         "weaponSelection": path("WeaponSelection")},
        focus(first="Offer/GetReward", cancel="Back"),
    # Nearly opaque: "+" opens it over the main menu or the level selection,
    # which stay shown beneath, and their titles must not show through its own.
    ], kids, colour="#0B1220F4", active=False)


def on_off_row(p, label, key, y):
    return [
        text(key + "Label", CENTER, [-260, y], [240, 60], label, 34, align="MiddleLeft", bold=True),
        menu_button(p, "GameSettings", key + "On", CENTER, [40, y], [170, 70], "ON", 30),
        menu_button(p, "GameSettings", key + "Off", CENTER, [230, y], [170, 70], "OFF", 30),
    ]


def sensitivity_slider(p, y):
    return {"name": "Sensitivity",
            "components": [rect(CENTER, [120, y], [360, 40]),
                           # The look mapping divides by 100 minus the percentage: the top stays below 99.5%.
                           {"type": "Slider", "minValue": 0.05, "maxValue": 0.95, "value": 0.5,
                            "fillRect": "Fill Area/Fill", "handleRect": "Handle Area/Handle",
                            "onValueChanged": [click(path(p), "GameSettings")]}],
            "children": [
                {"name": "Track", "components": [stretch(), {"type": "Image", "sprite": "Graphics/UI/SliderTrack"}]},
                {"name": "Fill Area", "components": [stretch()], "children": [
                    {"name": "Fill", "components": [stretch(), {"type": "Image", "sprite": "Graphics/UI/SliderFill",
                                                                "raycastTarget": False}]}]},
                {"name": "Handle Area", "components": [stretch()], "children": [
                    {"name": "Handle", "components": [{"type": "RectTransform", "anchorMin": [0.5, 0],
                                                       "anchorMax": [0.5, 1], "sizeDelta": [40, 16]},
                                                      {"type": "Image", "sprite": "Graphics/UI/SliderHandle"}]}]},
            ]}


def game_settings():
    p = "GameSettings"
    kids = [title("SETTINGS"), back_button(p, "GameSettings")]
    kids += on_off_row(p, "MUSIC", "Music", 110) + on_off_row(p, "SOUND", "Sound", 10)
    kids += [
        text("SensitivityLabel", CENTER, [-260, -90], [240, 60], "LOOK SPEED", 34, align="MiddleLeft", bold=True),
        sensitivity_slider(p, -90),
        text("SensitivityValue", CENTER, [370, -90], [110, 50], "50%", 32, align="MiddleRight"),
        menu_button(p, "GameSettings", "More", CENTER, [0, -210], [360, 72], "CONTROLS & VIEW", 28),
    ]
    return panel(p, [
        {"type": "GameSettings", "mainMenu": path("MainMenu"), "musicOn": "MusicOn", "musicOff": "MusicOff",
         "soundOn": "SoundOn", "soundOff": "SoundOff", "sliderImage": "Sensitivity", "sliderText": "SensitivityValue",
         "moreSettings": path("MoreSettings")},
        focus(first="MusicOn", cancel="Back"),
    ], kids, active=False)


# --- the second settings page: controls and view ---------------------------------
#
# Rows are data. A "choice" row is a button that steps through the setting's
# choices; a "slider" row a slider over (min, max) with a read-out. The row
# name is the one flow/SettingRows.cpp knows. Each column holds up to
# MORE_ROWS_PER_COLUMN rows; LINKS are the buttons along the bottom, each
# opening the panel of its name (listed in MoreSettings.pages), whose own
# Back returns here.
MORE_COLUMNS = [
    ("CONTROLS", [
        ("InvertLook", "INVERT LOOK", "choice", None),
        ("MouseSensitivity", "MOUSE LOOK", "slider", (0.2, 3.0)),
        ("PadSensitivity", "PAD LOOK", "slider", (0.2, 3.0)),
        ("TouchSensitivity", "TOUCH LOOK", "slider", (0.05, 0.95)),
        ("AimSensitivity", "AIMING LOOK", "slider", (0.25, 2.0)),
        ("PadDeadZone", "PAD DEAD ZONE", "slider", (0.05, 0.5)),
        ("Vibration", "VIBRATION", "choice", None),
    ]),
    ("VIEW", [
        ("FieldOfView", "FIELD OF VIEW", "slider", (60, 100)),
        ("HeadBob", "HEAD BOB", "choice", None),
        ("ShowFps", "FPS COUNTER", "choice", None),
        ("Graphics", "GRAPHICS", "choice", None),
        ("FrameCap", "FRAME CAP", "choice", None),
        ("AimMode", "AIM", "choice", None),
        ("CrouchMode", "CROUCH", "choice", None),
        ("SprintMode", "SPRINT", "choice", None),
    ]),
]
MORE_ROWS_PER_COLUMN = 8
MORE_COLUMN_X = [-300, 310]
MORE_ROW_TOP, MORE_ROW_PITCH = 150, 54
LINKS = [
    ("KeyBindings", "KEYS & BUTTONS"),
]
# Pages that open the same way from the top-right corner, out of the way of
# the rows' key and pad paths, level with the title: higher up, the ad banner
# covers them on small screens.
CORNER_LINKS = [
    ("AccessibilitySettings", "ACCESSIBILITY"),
    ("TouchLayout", "TOUCH LAYOUT"),
]
# The accessibility page: rows of the same kinds, Back returns to the
# second page. Its options show on the mission HUD.
ACCESS_ROWS = [
    ("Captions", "SOUND CAPTIONS", "choice", None),
    ("Palette", "SAFE COLOURS", "choice", None),
    ("HudScale", "HUD SIZE", "slider", (0.75, 1.5)),
]


def setting_slider(p, component, name, pos, size, bounds, whole=False):
    return {"name": name,
            "components": [rect(CENTER, pos, size),
                           {"type": "Slider", "minValue": bounds[0], "maxValue": bounds[1], "value": bounds[0],
                            "wholeNumbers": whole, "fillRect": "Fill Area/Fill", "handleRect": "Handle Area/Handle",
                            "onValueChanged": [click(path(p), component)]}],
            "children": [
                {"name": "Track", "components": [stretch(), {"type": "Image", "sprite": "Graphics/UI/SliderTrack"}]},
                {"name": "Fill Area", "components": [stretch()], "children": [
                    {"name": "Fill", "components": [stretch(), {"type": "Image", "sprite": "Graphics/UI/SliderFill",
                                                                "raycastTarget": False}]}]},
                {"name": "Handle Area", "components": [stretch()], "children": [
                    {"name": "Handle", "components": [{"type": "RectTransform", "anchorMin": [0.5, 0],
                                                       "anchorMax": [0.5, 1], "sizeDelta": [30, 12]},
                                                      {"type": "Image", "sprite": "Graphics/UI/SliderHandle"}]}]},
            ]}


def setting_row(p, x, y, row):
    name, label, kind, bounds = row
    kids = [text(name + "Label", CENTER, [x - 140, y], [250, 46], label, 24, align="MiddleLeft", bold=True)]
    if kind == "choice":
        kids.append(menu_button(p, "MoreSettings", name, CENTER, [x + 150, y], [230, 46], "-", 24))
    else:
        kids += [setting_slider(p, "MoreSettings", name, [x + 115, y], [170, 30], bounds, whole=name == "FieldOfView"),
                 text(name + "Value", CENTER, [x + 250, y], [80, 46], "", 24, align="MiddleRight")]
    return kids


def more_settings(back_to="GameSettings", corners=True):
    """The second page with its links to the pages behind it; `corners` adds
    the corner ones, which only the menu has (the touch layout's editor runs
    in a mission of its own)."""
    p = "MoreSettings"
    kids = [title("CONTROLS & VIEW"), back_button(p, "MoreSettings")]
    for (heading, rows), x in zip(MORE_COLUMNS, MORE_COLUMN_X):
        assert len(rows) <= MORE_ROWS_PER_COLUMN, heading
        kids.append(text(heading + "Heading", CENTER, [x, MORE_ROW_TOP + 40], [540, 28], heading, 20, color=ACCENT,
                         bold=True))
        for i, row in enumerate(rows):
            kids += setting_row(p, x, MORE_ROW_TOP - MORE_ROW_PITCH * i, row)
    width = 290
    for i, (name, label) in enumerate(LINKS):
        x = (i - (len(LINKS) - 1) / 2) * (width + 20)
        kids.append(menu_button(p, "MoreSettings", name, CENTER, [x, -285], [width, 56], label, 24, color=ACCENT))
    corner_links = CORNER_LINKS if corners else []
    for i, (name, label) in enumerate(corner_links):
        kids.append(menu_button(p, "MoreSettings", name, TOP_RIGHT, [-330 + 210 * i, -128], [200, 56], label, 20,
                                color=ACCENT))
    first = MORE_COLUMNS[0][1][0][0]
    return panel(p, [
        {"type": "MoreSettings", "gameSettings": path(back_to),
         "pages": [path(n) for n, _ in LINKS + corner_links]},
        focus(first=first, cancel="Back"),
    ], kids, active=False)


def accessibility_settings():
    p = "AccessibilitySettings"
    kids = [title("ACCESSIBILITY"), back_button(p, "MoreSettings")]
    for i, row in enumerate(ACCESS_ROWS):
        kids += setting_row(p, 0, MORE_ROW_TOP - 40 - MORE_ROW_PITCH * 1.5 * i, row)
    return panel(p, [
        {"type": "MoreSettings", "gameSettings": path("MoreSettings"), "pages": []},
        focus(first=ACCESS_ROWS[0][0], cancel="Back"),
    ], kids, active=False)


def touch_layout_page():
    """Opening it starts the controls' edit mode, which lives with the
    controls in the mission scene; Done or Cancel come back to the menu."""
    return {"name": "TouchLayout", "active": False, "components": [stretch(), {"type": "TouchLayoutLauncher"}]}


# --- key bindings: a page of rows at a time ------------------------------------

BIND_COLUMNS, BIND_ROWS = 2, 7


def bind_row(i):
    """Row i: the action's name and a button showing its keys; choosing the
    button waits for the new key."""
    col, row = i // BIND_ROWS, i % BIND_ROWS
    x, y = -295 + 590 * col, 140 - 54 * row
    return {"name": "Row%d" % (i + 1), "components": [rect(CENTER, [x, y], [590, 48])], "children": [
        text("Action", [0, 0.5], [150, 0], [290, 44], "", 20, align="MiddleLeft", bold=True),
        menu_button("KeyBindings", "KeyBindings", "Bind%d" % (i + 1), [1, 0.5], [-140, 0], [270, 44], "-", 18,
                    label_color=ACCENT),
    ]}


def key_bindings():
    p = "KeyBindings"
    count = BIND_COLUMNS * BIND_ROWS
    kids = [title("KEYS & BUTTONS"), back_button(p, "KeyBindings"),
            text("Message", CENTER, [0, 190], [1100, 34], "", 22, color="#D8D0C0FF")]
    kids += [bind_row(i) for i in range(count)]
    kids += [
        menu_button(p, "KeyBindings", "Prev", CENTER, [-380, -262], [90, 60], "<", 36),
        text("Page", CENTER, [-280, -262], [100, 50], "1/1", 26),
        menu_button(p, "KeyBindings", "Next", CENTER, [-180, -262], [90, 60], ">", 36),
        menu_button(p, "KeyBindings", "Reset", CENTER, [250, -262], [380, 60], "RESET TO DEFAULTS", 26),
        # Covers the rows while a key is awaited, so a click cannot start another.
        image("Prompt", CENTER, [0, -40], [1200, 560], color="#05080EE8", raycast=True, active=False, children=[
            text("Text", CENTER, [0, 0], [1100, 140], "", 32, bold=True, color=ACCENT),
        ]),
    ]
    return panel(p, [
        {"type": "KeyBindings", "moreSettings": path("MoreSettings"),
         "rows": ["Row%d" % (i + 1) for i in range(count)], "message": "Message", "pageText": "Page",
         "prompt": "Prompt", "promptText": "Prompt/Text"},
        focus(first="Row1/Bind1", cancel="Back"),
    ], kids, active=False)


def promotion_ad():
    """The full-screen promotion of the exit confirmation; child 0 carries
    the picture, which InGameAds turns to the next of four on each showing."""
    picture = image("Picture", CENTER, [0, 10], [800, 450], "Graphics/GamesPromotion/Ads/Ad1", raycast=True, children=[
        button("TryLater", BOTTOM_LEFT, [140, 60], [220, 72], "LATER", [click(path("GameExit"), "InGameAds")], font=28),
        button("PlayNow", BOTTOM_RIGHT, [-150, 60], [240, 72], "PLAY NOW", [click(path("GameExit"), "InGameAds")],
               font=28, color=ACCENT),
    ])
    return panel("PromoAd", [focus(first="Picture/PlayNow", cancel="Picture/TryLater")], [picture],
                 colour="#000000C0", active=False)


def game_exit():
    p = "GameExit"
    box = image("Box", CENTER, [0, 0], [640, 320], uikit.PANEL_SPRITE, raycast=True, children=[
        text("Question", TOP, [0, -80], [560, 70], "LEAVE THE GAME?", 44, bold=True),
        menu_button(p, "GameExit", "No", BOTTOM, [-140, 70], [220, 80], "NO", 34),
        menu_button(p, "GameExit", "Yes", BOTTOM, [140, 70], [220, 80], "YES", 34, color="#E06050FF"),
    ])
    return panel(p, [
        {"type": "GameExit", "mainMenu": path("MainMenu")},
        {"type": "InGameAds", "ad": "PromoAd"},
        focus(first="Box/No", cancel="Box/No"),
    ], [box, promotion_ad()], colour="#000000A0", active=False)


def loading():
    return panel("Loading", [{"type": "Loading"}, focus()], [
        text("Label", CENTER, [0, 0], [600, 80], "LOADING...", 48, bold=True),
    ], colour="#05080EFF", active=False)


# --- the scene -----------------------------------------------------------------

def backdrop(root):
    """The mission map seen from a camera that circles it slowly, a sun, the
    haze of the mission and a lamp in the town that flickers."""
    return [
        {"name": "Sun", "rotation": [42, 200, 0],
         "components": [{"type": "Light", "color": "#FFE2C0FF", "intensity": 1.0}]},
        {"name": "RenderSettings",
         "components": [{"type": "RenderSettings", "fog": True, "fogMode": "Linear", "fogColor": "#C7B8A8FF",
                         "fogStartDistance": 50, "fogEndDistance": 240}]},
        {"prefab": "prefabs/MissionMap.json"},
        {"name": "Lamp", "position": [-12, 3.2, 8],
         "components": [{"type": "Light", "lightType": "Point", "color": "#FFB060FF", "intensity": 1.5, "range": 14},
                        {"type": "Lightflicker"}]},
        {"name": "Orbit", "position": [-10, 0, 5], "components": [{"type": "Turntable", "degreesPerSecond": 4}],
         "children": [{"name": "Main Camera", "tag": "MainCamera", "position": [0, 16, -58], "rotation": [13, 0, 0],
                       "components": [{"type": "Camera", "fieldOfView": 55, "nearClipPlane": 0.3,
                                       "farClipPlane": 600},
                                      {"type": "AudioListener"}],
                       # In front of the camera where the shop's display area is drawn.
                       "children": [{"name": "Weapon Stand", "position": [0.26, 0.17, 1.5],
                                     "children": [weapon_model(root, n) for n, _ in WEAPONS]},
                                    # Lights the weapon on show from the front; too near to reach the map.
                                    {"name": "Stand Light", "position": [0.1, 0.5, 0.7],
                                     "components": [{"type": "Light", "lightType": "Point", "color": "#FFF4E8FF",
                                                     "intensity": 2.5, "range": 2.5}]}]}]},
    ]


def sound_manager():
    return {"name": "SoundManager",
            "components": [{"type": "SoundManager", "musicSource": "Music", "soundSource": "Sound",
                            "button": "Sounds/Click"}],
            "children": [
                {"name": "Music", "components": [{"type": "AudioSource", "clip": "Sounds/Music", "loop": True,
                                                  "playOnAwake": False, "volume": 0.6}]},
                {"name": "Sound", "components": [{"type": "AudioSource", "playOnAwake": False}]},
            ]}


def build(root):
    canvas = {"name": "Canvas",
              "components": [{"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}],
              "children": [main_menu(), level_selection(), weapon_selection(), game_settings(), more_settings(),
                           key_bindings(), accessibility_settings(), touch_layout_page(), game_store(), game_exit(), loading()]}
    return {"nodes": backdrop(root) + [sound_manager(), canvas,
                                   {"name": "AdsManager", "components": [{"type": "AdsManager", "appKey": "9b2d07ea"}]}]}


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "content")
    out = os.path.join(content, "scenes", "menu.json")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w") as f:
        json.dump(build(root), f, indent=1)
        f.write("\n")
    print("wrote %s" % out)


if __name__ == "__main__":
    main()
