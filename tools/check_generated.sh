#!/usr/bin/env bash
# Regenerates every generated piece of content (the map's features, scenes,
# pictures, textures, the buildings' dressing, the props,
# scenery, weapons, the soldier) into a temporary folder and
# compares it, file by file, with what is committed: a generator changed
# without its output (or output edited by hand) fails here. Each generator
# takes the content folder to write into as its one argument.
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
generators=(gen_debris.py gen_map_features.py gen_controller_scene.py gen_ally_scene.py gen_mission.py gen_menu.py gen_pictures.py gen_menu_pictures.py gen_textures.py gen_scenery.py gen_buildings.py gen_props.py gen_weapons.py gen_soldier.py)
# The weapons' and the camera's clips (they read the weapon data).
generators+=(gen_weapon_anims.py)
for g in "${generators[@]}"; do
  python3 "tools/$g" "$out" >/dev/null
done
written=0
stale=0
while IFS= read -r -d '' f; do
  rel="${f#"$out"/}"
  written=$((written + 1))
  if ! cmp -s "$f" "content/$rel"; then
    echo "content/$rel differs from what its generator writes now"
    stale=$((stale + 1))
  fi
done < <(find "$out" -type f -print0)
if [ "$written" -eq 0 ]; then
  echo "the generators wrote nothing"
  exit 1
fi
echo "$written generated files checked, $stale differ"
[ "$stale" -eq 0 ]
