#!/usr/bin/env python3
"""Writes the first-person weapons' and the camera's animation content:
clips of keyframed transforms and the controllers that pick them by the
triggers the weapon code fires (content/anim/weapons/, content/anim/), and
the camera rig's head bob, whose footfalls call the step sounds.
Deterministic, standard library only:

    python3 tools/gen_weapon_anims.py [content_dir]

A weapon's clips move its "Anim" node, which sits between the weapon object
(placed every frame by the sights) and its model, so a clip only ever adds
to where the sights put the weapon. Positions are metres in the weapon's
frame (+Z to the muzzle, +Y up, +X right); rotations are Euler degrees
(x: muzzle down, y: muzzle right, z: roll to the left).

The gameplay clocks (the 0.87 s switch, the reload times) are the weapon
data's; the clips are timed to show them, not to drive them."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import genkit  # noqa: E402
import gen_weapons  # noqa: E402

CONTENT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")

ID = ((0, 0, 0), (0, 0, 0))
# Switching: the old weapon drops out of view in 0.2 s (the inventory's
# wait before the new one comes up), the new one rises and is readied
# within the rest of the 0.87 s window.
LOWERED = ((0.03, -0.14, -0.04), (35, -12, 25))
SPRINT = ((-0.03, 0.02, -0.01), (-4, -32, 20))


def r(v):
    return round(v, 4)


def clip(name, keys, target="Anim", length=None, loop=False, events=None, position=True):
    """keys: [(time, (x, y, z), (pitch, yaw, roll))]; a clip holds its last
    key once it has played."""
    channels = []
    if position:
        channels.append({"target": target, "property": "position",
                         "keys": [[r(t)] + [r(v) for v in p] for t, p, _ in keys]})
    channels.append({"target": target, "property": "rotation",
                     "keys": [[r(t)] + [r(v) for v in e] for t, _, e in keys]})
    c = {"name": name, "loop": loop, "channels": channels}
    if length is not None:
        c["length"] = r(length)
    if events:
        c["events"] = [{"time": r(t), "function": f} for t, f in events]
    return c


def key(t, pose):
    return (t, pose[0], pose[1])


def lerp_pose(a, b, u):
    return (tuple(x + (y - x) * u for x, y in zip(a[0], b[0])), tuple(x + (y - x) * u for x, y in zip(a[1], b[1])))


def common_clips(ready=True):
    """What every weapon in the hands does: rest, put away, come up, get
    readied, the sprint pose and back."""
    clips = [
        clip("Idle", [key(0, ID)], length=1, loop=True),
        clip("SwitchDown", [key(0, ID), key(0.08, lerp_pose(ID, LOWERED, 0.45)), key(0.2, LOWERED)]),
        clip("SwitchUp", [key(0, LOWERED), key(0.16, lerp_pose(LOWERED, ID, 0.85)),
                          (0.24, (0, 0.004, 0.002), (-3, 1, -2)), key(0.3, ID)]),
        clip("Sprint", [key(0, ID), key(0.12, lerp_pose(ID, SPRINT, 0.7)), key(0.25, SPRINT)]),
        clip("SprintReturn", [key(0, SPRINT), key(0.13, lerp_pose(SPRINT, ID, 0.7)), key(0.25, ID)]),
    ]
    if ready:
        # Working the action once the weapon is up: a tilt toward the hand,
        # the handle drawn back and let go.
        clips.append(clip("Ready", [key(0, ID), (0.08, (0, -0.004, -0.012), (-2, 0, 10)),
                                    (0.18, (0.004, 0.004, -0.03), (0, 3, 15)),
                                    (0.27, (0, 0, 0.006), (-1, 0, 4)), key(0.36, ID)]))
    return clips


def kick_keys(w, fire_rate):
    """A shot throws the weapon back and the muzzle up, more for the heavy
    kickers; it settles well inside the fire interval so automatic fire
    shakes rather than drifts."""
    f = w["fields"]
    up = min(9.0, 1.5 + f.get("kickUp", 1) * 2.2)
    back = min(0.06, 0.012 + f.get("kickUp", 1) * 0.012)
    roll = f.get("kickRoll", 5) * 0.25
    settle = max(0.05, min(0.22, fire_rate * 0.9))
    peak = min(0.03, settle * 0.35)
    return [key(0, ID), (peak, (0, 0.003, -back), (-up, 0, roll)),
            (peak + (settle - peak) * 0.5, (0, 0.001, -back * 0.3), (-up * 0.3, 0, roll * 0.3)), key(settle, ID)]


def fire_clip(w):
    f = w["fields"]
    rate = f["fireRate"]
    keys = kick_keys(w, rate)
    if f.get("projectileCount", 1) > 1:
        # The pump gun's fore-end goes back and forward before the next shot.
        t = keys[-1][0]
        pumped = ((0.0, -0.012, -0.05), (-4, 0, 6))
        keys += [key(t + 0.12, ((0, -0.004, -0.01), (-2, 0, 3))), key(t + 0.26, pumped),
                 key(t + 0.42, ((0, -0.002, 0.004), (-1, 0, 1))), key(min(rate * 0.9, t + 0.52), ID)]
    elif rate >= 1.0:
        # The bolt rifle: worked between shots, the sights back on target
        # before the next one may go.
        t = keys[-1][0]
        bolt = ((0.01, -0.01, -0.025), (-3, 6, 18))
        keys += [key(t + 0.18, lerp_pose(ID, bolt, 0.6)), key(t + 0.36, bolt),
                 key(t + 0.55, ((0.004, -0.004, 0.004), (-1, 2, 6))), key(min(rate * 0.85, t + 0.72), ID)]
    return clip("Fire", keys)


def magazine_reload_clip(w):
    """The weapon rolls toward the player, the empty magazine drops out, a
    full one goes in with a push and the action is worked; the clip lasts
    the weapon's reload time, so the weapon is back when it can fire."""
    t = w["fields"]["reloadTime"]
    # Brought in toward the middle of the view, muzzle up and canted, so
    # the magazine well faces the player.
    tilt = ((-0.05, 0.01, 0.02), (-12, -15, 35))
    out = ((-0.05, -0.015, 0.02), (-9, -15, 38))
    seat = ((-0.05, 0.02, 0.024), (-15, -15, 32))
    work = ((-0.01, -0.005, -0.014), (-6, -4, 14))
    return clip("Reload", [key(0, ID), key(0.15 * t, tilt), key(0.3 * t, out), key(0.55 * t, lerp_pose(tilt, out, 0.5)),
                           key(0.7 * t, seat), key(0.8 * t, tilt), key(0.9 * t, work), key(t, ID)])


SHELL_TILT = ((-0.03, -0.04, 0.0), (-10, 10, 28))


def shell_reload_clip(w):
    """One shell pushed into the tube: it starts and ends in the loading
    pose, so shell after shell reads as one motion; "Neutral" brings the
    weapon back once the last one is in."""
    t = w["fields"]["reloadTime"]
    push = ((-0.03, -0.036, 0.02), (-14, 10, 30))
    return clip("ReloadShell", [key(0, SHELL_TILT), key(0.25 * t, push), key(0.55 * t, SHELL_TILT), key(t, SHELL_TILT)])


def gun_clips(w):
    clips = common_clips() + [fire_clip(w)]
    if w["fields"]["bulletsToReload"] < w["fields"]["bulletsPerClip"]:
        clips.append(shell_reload_clip(w))
    else:
        clips.append(magazine_reload_clip(w))
    return clips


def knife_clips():
    def swing(name, side):
        wind = ((0.06 * side, 0.02, -0.04), (-10, 40 * side, -30 * side))
        cut = ((-0.1 * side, -0.02, 0.08), (10, -50 * side, 30 * side))
        return clip(name, [key(0, ID), key(0.08, wind), key(0.17, cut), key(0.34, ID)])
    return common_clips(ready=False) + [swing("MeleeSwingLeft", 1), swing("MeleeSwingRight", -1)]


def frag_clips():
    back = ((0.03, 0.02, -0.1), (-25, 0, 12))
    thrown = ((-0.02, -0.12, 0.12), (40, -10, -8))
    return common_clips(ready=False) + [
        clip("Pull", [key(0, ID), key(0.12, lerp_pose(ID, back, 0.6)), key(0.3, back)]),
        clip("Throw", [key(0, back), key(0.1, lerp_pose(back, thrown, 0.7)), key(0.25, thrown),
                       key(0.5, lerp_pose(thrown, ID, 0.5)), key(0.7, ID)]),
    ]


# --- controllers ----------------------------------------------------------------

def trigger(to, name=None, blend=0.1, self_=True):
    t = {"from": "*", "to": to, "blend": blend, "when": [[name or to]]}
    if self_:
        t["self"] = True
    return t


def exit_to(frm, to, blend=0.1, when=None):
    t = {"from": frm, "to": to, "blend": blend, "exitTime": 1.0}
    if when:
        t["when"] = [[when]]
    return t


WEAPON_TRIGGERS = ["Switch", "SwitchReverse", "SprintBack", "IdleForward", "Neutral", "Ready", "Reload", "Fire",
                   "Sprinting", "SprintingReverse", "Pull", "MeleeSwingLeft", "MeleeSwingRight"]


def weapon_controller(clips):
    names = [c["name"] for c in clips]
    states = [{"name": n, "clip": n} for n in names]
    tr = [trigger("SwitchDown", "Switch", 0.05), trigger("SwitchUp", "SwitchReverse", 0),
          trigger("Sprint", "SprintBack", 0.1), trigger("Idle", "IdleForward", 0)]
    if "Fire" in names:
        tr.append(trigger("Fire", blend=0))
    if "Throw" in names:
        tr.append(trigger("Throw", "Fire", 0.04))
    if "Reload" in names:
        tr.append(trigger("Reload", blend=0.12))
    if "ReloadShell" in names:
        tr.append(trigger("ReloadShell", "Reload", 0.1))
    if "Pull" in names:
        tr.append(trigger("Pull", blend=0.08))
    for swing in ("MeleeSwingLeft", "MeleeSwingRight"):
        if swing in names:
            tr.append(trigger(swing, blend=0.03))
    tr += [trigger("Sprint", "Sprinting", 0.1, self_=False), trigger("SprintReturn", "SprintingReverse", 0.05, self_=False)]
    # "Neutral" ends a reload or a pull at once, but lets the shell being
    # pushed in finish first.
    for n in names:
        if n == "ReloadShell":
            tr.append({"from": n, "to": "Idle", "blend": 0.25, "exitTime": 1.0, "when": [["Neutral"]]})
        else:
            tr.append({"from": n, "to": "Idle", "blend": 0.2, "when": [["Neutral"]]})
    if "Ready" in names:
        tr += [exit_to("SwitchUp", "Ready", 0.03, "Ready"), exit_to("SprintReturn", "Ready", 0.03, "Ready")]
    for n in names:
        if n in ("Idle", "Sprint", "Pull", "SwitchDown", "ReloadShell"):
            continue  # held until the next request
        tr.append(exit_to(n, "Idle", 0.08))
    return {"parameters": [{"name": t, "type": "trigger"} for t in WEAPON_TRIGGERS], "states": states,
            "default": "Idle", "transitions": tr}


# --- camera -------------------------------------------------------------------

# The view adds the camera animation's angles every frame while its own
# rotation eases back to rest at 4 per second, so a value held by a clip
# settles at value x 75 / 4 degrees. The clips below are written in the
# degrees the view should show and scaled down by that.
VIEW_GAIN = 75 / 4


def cam(t, pitch=0.0, yaw=0.0, roll=0.0):
    return (t, (0, 0, 0), (pitch / VIEW_GAIN, yaw / VIEW_GAIN, roll / VIEW_GAIN))


def camera_clips():
    def c(name, keys, loop=False, length=None):
        return clip(name, keys, target="", position=False, loop=loop, length=length)
    return [
        c("CamIdle", [cam(0)], loop=True, length=1),
        # A glance down at the hands as the weapons change.
        c("CamSwitch", [cam(0), cam(0.15, 2.5, 0, -1), cam(0.45, 1.5, 0, 0.5), cam(0.75, -0.3), cam(0.87)]),
        # Magazine changes: the view follows the weapon down and to the side,
        # and jolts when the magazine is slapped home.
        c("CamReloadMP5", [cam(0), cam(0.3, 2, -1, 2.5), cam(0.6, 3, -1.5, 3), cam(1.15, 2.5, -1, 2.5),
                           cam(1.25, 0.5, -0.5, 1), cam(1.5, 1, 0, 0.5), cam(1.75)]),
        c("CamReloadAK47", [cam(0), cam(0.25, 1.5, 1, -2), cam(0.55, 3, 1.5, -3.5), cam(1.0, 2.5, 1, -3),
                            cam(1.1, 0, 0.5, -1), cam(1.35, 0.8, 0, -0.5), cam(1.5)]),
        c("CamReloadPistol", [cam(0), cam(0.2, 1.5, 0, 1.5), cam(0.6, 2, 0, 2), cam(0.75, 0, 0, 0.5), cam(1.0)]),
        c("CamReloadSingle", [cam(0), cam(0.15, 1.2, 0, 1), cam(0.35, 0.6, 0, 0.6), cam(0.55)]),
        # Take-off lifts the view a little; the landing drops and rolls it.
        c("CamJump", [cam(0), cam(0.12, -1.5), cam(0.35, 0.8), cam(0.5)]),
        c("CamLand", [cam(0), cam(0.08, 3.5, 0, 1), cam(0.22, 1, 0, -0.5), cam(0.45)]),
        c("CamMeleeSwingLeft", [cam(0), cam(0.1, 0, 2, 2), cam(0.22, 0.5, -2.5, -2.5), cam(0.4)]),
        c("CamMeleeSwingRight", [cam(0), cam(0.1, 0, -2, -2), cam(0.22, 0.5, 2.5, 2.5), cam(0.4)]),
    ]


def camera_controller(clips):
    names = [c["name"] for c in clips]
    tr = [trigger(n, blend=0.2 if n == "CamIdle" else 0.05) for n in names]
    tr += [exit_to(n, "CamIdle", 0.1) for n in names if n != "CamIdle"]
    return {"parameters": [{"name": n, "type": "trigger"} for n in names],
            "states": [{"name": n, "clip": n} for n in names], "default": "CamIdle", "transitions": tr}


# --- head bob -------------------------------------------------------------------

# Strides per second walking and running: the eye draws a figure-eight, a
# foot comes down where it is lowest, twice a stride.
WALK_STRIDES, RUN_STRIDES = 1.8, 2.6
BOB_KEYS = 16


def bob_clip(name, strides, weight, moves=True):
    """One stride, looping: "Cam Bob" carries the eye's offset (position)
    and tilt (rotation), "Weapon Bob" the weapon's; the footfalls call
    FootstepSfx on the rig."""
    length = 1.0 / strides
    cam, weap = [], []
    for k in range(BOB_KEYS + 1):
        t = length * k / BOB_KEYS
        phase = 2 * math.pi * k / BOB_KEYS
        s, c = math.sin(phase), math.cos(2 * phase)
        w = weight if moves else 0.0
        cam.append((t, (s * 0.5 * w, c * 0.5 * w, 0), (s * 0.3 * w, c * 0.3 * w, s * 0.2 * w)))
        weap.append((t, (s * 0.5 * w, -abs(c) * 0.5 * w, 0), (s * 0.3 * w, c * 0.3 * w, s * 0.2 * w)))
    events = [(length * 0.25, "FootstepSfx"), (length * 0.75, "FootstepSfx")]
    a = clip(name, cam, target="Cam Bob", loop=True, length=length, events=events)
    b = clip(name, weap, target="Weapon Bob", loop=True, length=length)
    a["channels"] += b["channels"]
    return a


def bob_clips():
    still = clip("Still", [(0, (0, 0, 0), (0, 0, 0))], target="Cam Bob", loop=True, length=1)
    still["channels"] += clip("Still", [(0, (0, 0, 0), (0, 0, 0))], target="Weapon Bob")["channels"]
    return [still, bob_clip("Walk", WALK_STRIDES, 1.0), bob_clip("Run", RUN_STRIDES, 1.6),
            # Climbing a ladder or wading: steps without the bob.
            bob_clip("Step", WALK_STRIDES, 0.0, moves=False)]


def bob_controller():
    flags = ["Idle", "Walking", "Sprinting", "Stepping"]
    states = {"Idle": "Still", "Walking": "Walk", "Sprinting": "Run", "Stepping": "Step"}
    tr = [{"from": "*", "to": flag, "blend": 0.25, "when": [[flag]]} for flag in flags]
    return {"parameters": [{"name": f, "type": "bool", "default": f == "Idle"} for f in flags],
            "states": [{"name": f, "clip": states[f]} for f in flags], "default": "Idle", "transitions": tr}


# --- weapon pivot ---------------------------------------------------------------

def pivot_clips():
    """The whole weapon's dip on take-off and landing, in degrees added to
    its tilt (x pitch, y yaw, z roll): a small lag as the body leaves the
    ground, a harder knock and a bounce as it lands."""
    def c(name, keys):
        return clip(name, [(t, (0, 0, 0), e) for t, e in keys], target="Pivot Anim", position=False)
    return [
        c("PivotIdle", [(0, (0, 0, 0))]),
        c("WeaponJump", [(0, (0, 0, 0)), (0.1, (2.2, 0, 0.6)), (0.26, (-0.4, 0, -0.2)), (0.42, (0, 0, 0))]),
        c("WeaponLand", [(0, (0, 0, 0)), (0.07, (-3.2, 0, -1)), (0.2, (0.8, 0, 0.4)), (0.36, (0, 0, 0))]),
    ]


def pivot_controller(clips):
    names = [c["name"] for c in clips]
    tr = [trigger(n, blend=0.03) for n in names if n != "PivotIdle"]
    tr += [exit_to(n, "PivotIdle", 0.05) for n in names if n != "PivotIdle"]
    return {"parameters": [{"name": n, "type": "trigger"} for n in names if n != "PivotIdle"],
            "states": [{"name": n, "clip": n} for n in names], "default": "PivotIdle", "transitions": tr}


def write_json(rel, doc):
    genkit.write_json(os.path.join(CONTENT, rel), doc)


def write_set(rel, clips):
    write_json(rel + ".clips.json", {"clips": clips})
    write_json(rel + ".controller.json", weapon_controller(clips))


def main():
    for w in gen_weapons.WEAPONS:
        write_set(f"anim/weapons/{w['name']}", gun_clips(w))
    write_set("anim/weapons/Knife", knife_clips())
    write_set("anim/weapons/Frag", frag_clips())
    clips = camera_clips()
    write_json("anim/Camera.clips.json", {"clips": clips})
    write_json("anim/Camera.controller.json", camera_controller(clips))
    write_json("anim/CameraBob.clips.json", {"clips": bob_clips()})
    pivot = pivot_clips()
    write_json("anim/WeaponPivot.clips.json", {"clips": pivot})
    write_json("anim/WeaponPivot.controller.json", pivot_controller(pivot))
    write_json("anim/CameraBob.controller.json", bob_controller())


if __name__ == "__main__":
    main()
