#!/usr/bin/env python3
"""Writes content/prefabs/MapFeatures.json: what the mission map offers to
climb and to walk on, and the hazards beside the soldiers' posts.

- Ladders up the house and the warehouse to their roofs and up a watch tower
  in the south, each a trigger volume in front of the rungs (the rungs are
  drawn, not solid; the wall, or a board on the tower, is what the climber
  leans on).
- Ledges to pull oneself over: the concrete barrier by the square and the
  container, each with the activator a few metres back that arms it again.
- Ground by area, as the footsteps hear it: a grass field in the north-west
  (a terrain whose texture layers are grass with a dirt track across it), a
  concrete yard round the town square with a lawn beside it, wooden floors
  in the house and on the tower, metal stairs up to the container's roof.
- Explosive barrels and a weak crate beside the posts of the first two
  levels' soldiers, and mines along the quiet western side path.
- Breakable crates and windows (a glass pane in a short wall) that shatter
  into planks and shards, and the shatter pool those pieces come from: made
  with the map, so breaking things mid-mission creates nothing.

Everything keeps clear of the start points and patrol routes the mission
generator lays out (tools/gen_mission.py reads the boxes here into its
footprint too). Floor patches are 2 cm thick boxes laid on the ground, so
the player's feet and the down ray find them and nothing trips over them.
Deterministic, standard library only:

    python3 tools/gen_map_features.py [content_dir]"""
import json
import os
import sys

PATCH_TOP = 0.02  # floor patches stand this far above the ground
RUNG_STEP = 0.3
# Ledge volumes lift by this much per physics step: about 5 m/s^2, enough to
# clear a 2.6 m wall without throwing the climber far past it.
LEDGE_PULL = 0.1


from genkit import r3, renderer, vec  # noqa: E402


def solid(name, centre, size, material, tag, mesh="Box"):
    return {"name": name, "position": vec(*centre), "scale": vec(*size), "tag": tag,
            "components": [{"type": "BoxCollider"}, renderer(mesh, material)]}


def trigger(name, centre, size, component):
    # Layer 2: volumes that shots and sight lines pass through.
    return {"name": name, "layer": 2, "position": vec(*centre), "scale": vec(*size),
            "components": [{"type": "BoxCollider", "isTrigger": True}, component]}


def patch(name, x0, z0, x1, z1, material, tag):
    """A floor area: its top is the ground the player hears."""
    return solid(name, ((x0 + x1) / 2, PATCH_TOP - 0.5, (z0 + z1) / 2), (x1 - x0, 1, z1 - z0), material, tag)


def ladder(name, foot, top_y, facing, width=0.8):
    """A ladder whose rungs stand at `foot` (x, z) against a face; `facing` is
    the unit (x, z) direction from the face toward the climber. The volume
    reaches 0.6 m above the top, so the climber's feet clear the edge before
    the climb ends."""
    fx, fz = facing
    x, z = foot
    side = (-fz, fx)  # along the face
    depth = 0.8
    volume_top = top_y + 0.6
    centre = (x + fx * depth / 2, volume_top / 2, z + fz * depth / 2)
    size = (width + 0.2 if fz else depth, volume_top, depth if fz else width + 0.2)
    parts = []
    rail_h = top_y + 1.0
    for s in (-1, 1):
        rx, rz = x + side[0] * s * width / 2 + fx * 0.06, z + side[1] * s * width / 2 + fz * 0.06
        parts.append({"name": "Rail %s" % ("Left" if s < 0 else "Right"), "position": vec(rx, rail_h / 2, rz),
                      "scale": vec(0.06, rail_h, 0.06), "components": [renderer("Box", "Materials/Metal")]})
    n = int(top_y / RUNG_STEP)
    for i in range(1, n + 1):
        parts.append({"name": "Rung %d" % i, "position": vec(x + fx * 0.06, i * RUNG_STEP, z + fz * 0.06),
                      "scale": vec(width if fz else 0.04, 0.04, 0.04 if fz else width),
                      "components": [renderer("Box", "Materials/Metal", shadows=False)]})
    node = trigger(name, centre, size, {"type": "Ladder"})
    # The rungs hang under the volume's parent, not under the scaled volume.
    return [node, {"name": name + " Rungs", "children": parts}]


def ledge(name, centre, size, arm_centre):
    trig = trigger(name, centre, size, {"type": "EdgeClimbTrigger", "upwardPullForce": LEDGE_PULL})
    arm = trigger(name + " Arm", arm_centre, (4, 2, 1),
                  {"type": "EdgeClimbTriggerActivate", "triggerToActivate": "/Ledges/" + name})
    return [trig, arm]


def watch_tower(cx, cz, platform_top=5.2):
    """Four legs, a wooden platform with rails on three sides, the ladder on
    the open north side with a board behind its rungs."""
    half = 1.6
    nodes = []
    for i, (sx, sz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)], start=1):
        nodes.append(solid("Leg %d" % i, (cx + sx * 1.35, (platform_top - 0.2) / 2, cz + sz * 1.35),
                           (0.3, platform_top - 0.2, 0.3), "Materials/Wood", "Wood"))
    nodes.append(solid("Platform", (cx, platform_top - 0.1, cz), (2 * half, 0.2, 2 * half), "Materials/Wood", "Wood"))
    rail_y = platform_top + 0.5
    nodes.append(solid("Rail South", (cx, rail_y, cz - half + 0.05), (2 * half, 1.0, 0.1), "Materials/Wood", "Wood"))
    nodes.append(solid("Rail East", (cx + half - 0.05, rail_y, cz), (0.1, 1.0, 2 * half), "Materials/Wood", "Wood"))
    nodes.append(solid("Rail West", (cx - half + 0.05, rail_y, cz), (0.1, 1.0, 2 * half), "Materials/Wood", "Wood"))
    # The board stands just in front of the platform's edge, so a climber
    # leaning on it rises past the edge instead of under it.
    board_z = cz + half + 0.1
    nodes.append(solid("Ladder Board", (cx, (platform_top - 0.2) / 2, board_z), (1.0, platform_top - 0.2, 0.1),
                       "Materials/Wood", "Wood"))
    nodes += ladder("Tower Ladder", (cx, board_z + 0.05), platform_top, (0, 1))
    return {"name": "Watch Tower", "children": nodes}


def metal_stairs(x_face, cz, top, steps=10, run=0.3, width=1.2):
    """Steps rising toward -x onto a roof whose east face is at x_face."""
    nodes = []
    rise = top / steps
    for i in range(1, steps + 1):
        h = rise * i
        x = x_face + (steps - i + 0.5) * run
        nodes.append(solid("Step %d" % i, (x, h / 2, cz), (run, h, width), "Materials/Metal", "Metal"))
    return {"name": "Metal Stairs", "children": nodes}


def grass_field():
    """A 40 x 40 m terrain in the north-west: texture 0 grass, texture 1 the
    dirt track that crosses it from z = 71 to 76 (cells of 5 m)."""
    x0, z0, size, cells = -98.0, 56.0, 40.0, 8
    weights = []
    track_row = int((75.0 - z0) / size * cells)
    for z in range(cells):
        for x in range(cells):
            weights += [0.2, 0.8] if z == track_row else [1.0, 0.0]
    cell = size / cells
    track_z0 = z0 + track_row * cell
    return [
        {"name": "Grass Field", "position": vec(x0, PATCH_TOP - 1, z0), "tag": "Grass",
         "components": [
             {"type": "BoxCollider", "center": vec(size / 2, 0.5, size / 2), "size": vec(size, 1, size)},
             {"type": "Terrain", "size": vec(size, 0, size), "alphamapWidth": cells, "alphamapHeight": cells,
              "alphamapLayers": 2, "alphamaps": weights}],
         "children": [
             {"name": "Turf", "position": vec(size / 2, 0.5, size / 2), "scale": vec(size, 1, size),
              "components": [renderer("Box", "Materials/Ground")]},
             # Drawn a hair above the turf so the two never fight for a pixel.
             {"name": "Dirt Track", "position": vec(size / 2, 1.0, track_z0 - z0 + cell / 2),
              "scale": vec(size, 0.01, cell), "components": [renderer("Box", "Materials/Sand", shadows=False)]},
         ]},
    ]


def barrel(name, x, z):
    return {"name": name, "position": vec(x, 0.6, z), "scale": vec(0.8, 1.2, 0.8), "tag": "Metal",
            "components": [{"type": "BoxCollider"}, renderer("Cylinder", "Materials/Barrel_Red"),
                           {"type": "AudioSource", "clip": "Sounds/Explosion", "playOnAwake": False,
                            "spatialBlend": 1, "minDistance": 5},
                           {"type": "ExplosiveObject"}]}


def breakable(sound, burst, kind, hit_points, pieces):
    """The parts that make a node break: its breaking sound, the splinter
    burst (emission rate, lifetime, speed, spread, sizes, colours, most
    particles) and the BreakableObject throwing `pieces` of `kind`."""
    rate, life, speed, spread, size0, size1, col0, col1, most = burst
    return [{"type": "AudioSource", "clip": sound, "playOnAwake": False, "spatialBlend": 1},
            {"type": "ParticleEmitter", "playOnAwake": False, "looping": False, "emissionRate": rate,
             "lifetime": life, "startSpeed": speed, "spreadAngle": spread, "startSize": size0,
             "endSize": size1, "startColor": col0, "endColor": col1, "gravity": 9.8, "maxParticles": most},
            {"type": "BreakableObject", "hitPoints": hit_points, "pieceKind": kind, "pieceCount": pieces}]


def weak_crate(name, x, z):
    return {"name": name, "position": vec(x, 0.6, z), "scale": vec(1.2, 1.2, 1.2), "tag": "Wood",
            "components": [{"type": "BoxCollider"}, renderer("Box", "Materials/Crate")] + breakable(
                "Sounds/Break_Wood", (24, 2.5, 4, 80, 0.25, 0.2, [0.55, 0.4, 0.22, 1], [0.45, 0.32, 0.18, 1], 48),
                "Wood", 50, 8)}


def window_wall(name, x, z):
    """A 3 m wall along x with a 1.2 m x 1 m glass pane set in it, its sill
    at 1 m: the pane breaks into shards, the wall stands."""
    t, h, w = 0.2, 2.4, 3.0
    gap_w, sill, gap_h = 1.2, 1.0, 1.0
    post = (w - gap_w) / 2
    top = h - sill - gap_h
    return {"name": name, "children": [
        solid("Left", (x - w / 2 + post / 2, h / 2, z), (post, h, t), "Materials/Brick", "Stone"),
        solid("Right", (x + w / 2 - post / 2, h / 2, z), (post, h, t), "Materials/Brick", "Stone"),
        solid("Sill", (x, sill / 2, z), (gap_w, sill, t), "Materials/Brick", "Stone"),
        solid("Lintel", (x, h - top / 2, z), (gap_w, top, t), "Materials/Brick", "Stone"),
        {"name": "Pane", "position": vec(x, sill + gap_h / 2, z), "scale": vec(gap_w, gap_h, 0.02), "tag": "Glass",
         "components": [{"type": "BoxCollider"}, renderer("Box", "Materials/Glass", shadows=False)] + breakable(
             "Sounds/Break_Glass", (16, 1.5, 2, 70, 0.06, 0.04, [0.8, 0.9, 1.0, 0.8], [0.8, 0.9, 1.0, 0.3], 32),
             "Glass", 20, 12)},
    ]}


def shatter_pool():
    # Enough for three crates and two panes at once; a sixth break takes
    # over the oldest pieces.
    def stock(kind, stem, variants, size):
        return {"kind": kind, "prefabs": ["prefabs/debris/%s_%s.json" % (stem, v) for v in variants],
                "poolSize": size}
    return {"name": "Shatter Pool", "components": [{"type": "ShatterPool", "stocks": [
        stock("Wood", "Plank", "ABC", 24), stock("Glass", "Shard", "ABCD", 24)]}]}


def mine(name, x, z):
    return {"name": name, "position": vec(x, 0.3, z), "scale": [1, 1, 1], "tag": "Metal",
            "components": [{"type": "BoxCollider", "size": [0.5, 0.12, 0.5]},
                           renderer("Cylinder", "Materials/Gun_Olive"),
                           {"type": "AudioSource", "clip": "Sounds/Explosion", "playOnAwake": False,
                            "spatialBlend": 1, "minDistance": 5},
                           {"type": "MineExplosion"}],
            "children": [{"name": "Trigger", "layer": 2,
                          "components": [{"type": "SphereCollider", "isTrigger": True, "radius": 1.5},
                                         {"type": "MineExplosion", "isRadiusCollider": True}]}]}


def build():
    ladders = []
    # House (x -16..-8, z 4..12, roof top 3.3): on the north wall.
    ladders += ladder("House Ladder", (-12, 12.0), 3.3, (0, 1))
    # Warehouse (x 4..16, z 5..15, roof top 6.3): on the east wall.
    ladders += ladder("Warehouse Ladder", (16.0, 12.0), 6.3, (1, 0))
    ledges = []
    # Barrier 1 (x 31..39, z -15.25..-14.75, 2 m): from the south.
    ledges += ledge("Barrier Ledge", (35, 1.75, -15.55), (3, 0.7, 0.6), (35, 1, -19))
    # The container (x 69..75, z -1.25..1.25, 2.6 m): from the south.
    ledges += ledge("Container Ledge", (72, 2.2, -1.55), (3, 1.0, 0.6), (72, 1, -4.5))
    ground = grass_field() + [
        patch("Concrete Yard", -7, -23, 9, -7, "Materials/Concrete", "Stone"),
        # A lawn on the yard's south side: grass meets concrete along z = -23.
        patch("Square Lawn", -7, -35, 9, -23, "Materials/Ground", "Grass"),
        patch("House Floor", -15.85, 4.15, -8.15, 11.85, "Materials/Wood", "Wood"),
    ]
    hazards = [
        # Between the two posts of the first level's soldiers.
        barrel("Post Barrel 1", -35.0, -78.0),
        barrel("Post Barrel 2", -33.8, -78.7),
        # Beside the second level's posts.
        barrel("Post Barrel 3", -33.0, -38.0),
        weak_crate("Post Crate", -31.6, -37.3),
        # The quiet path along the west wall.
        mine("Path Mine 1", -90.0, -40.0),
        mine("Path Mine 2", -89.0, -46.0),
        mine("Path Mine 3", -91.0, -52.0),
        # South of the shed's hazards corner, and by the second level's posts.
        window_wall("Shed Window", -80.0, -76.0),
        window_wall("Post Window", -27.0, -34.0),
    ]
    return {"nodes": [{"name": "Map Features", "children": [
        {"name": "Ladders", "children": ladders},
        {"name": "Ledges", "children": ledges},
        {"name": "Ground Areas", "children": ground},
        watch_tower(54, -88),
        metal_stairs(75.0, 0.0, 2.6),
        {"name": "Post Hazards", "children": hazards},
        shatter_pool(),
    ]}]}


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "content")
    out = os.path.join(content, "prefabs", "MapFeatures.json")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w") as f:
        json.dump(build(), f, indent=1)
        f.write("\n")
    print("wrote %s" % out)


if __name__ == "__main__":
    main()
