#!/usr/bin/env bash
# Plays the campaign headless with the autoplay bot: levels 1 to 24 in
# order from a fresh saved game, through the menu as a player would (the
# level selection's newest level, the shop), buying the shop's weapons in
# their order as the cash earned allows. Prints one row per level and the
# wall time of the whole run; exits 1 when a level is lost.
#
#   bash tools/campaign.sh [--levels 1,12,24] [--skill S] [--seed N]
#                          [--game PATH] [--build DIR] [--jobs N]
#
# --levels plays only those; a level left out counts as won with its least
# payout (its kills term x 500), so a later level starts with no more than
# the loadout a player would have by then. Without --game the script builds
# a release game in its own build folder (build-campaign/, --jobs 3).
set -euo pipefail
cd "$(dirname "$0")/.."

levels="all"
skill="0.7"
seed="1"
game=""
build="build-campaign"
jobs="${LONGSHOT_JOBS:-3}"
while [ $# -gt 0 ]; do
  case "$1" in
    --levels) levels="$2"; shift 2 ;;
    --skill) skill="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --game) game="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    *) echo "campaign.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

if [ -z "$game" ]; then
  mkdir -p "$build"
  if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DLONGSHOT_TESTS=OFF -DLONGSHOT_BENCH=OFF &&
         cmake --build "$build" -j"$jobs" --target longshot; } >"$build/campaign-build.log" 2>&1; then
    tail -30 "$build/campaign-build.log"
    echo "campaign.sh: the build failed (see $build/campaign-build.log)" >&2
    exit 2
  fi
  game="$build/longshot"
fi

# The shop's weapons in its order, with their prices, and each level's kills
# term (the game's level table).
names=(SCRifle AMRifle CQ16 SMG SMG3 Slugger)
prices=(10000 20000 30000 40000 50000 60000)
kills=(2 3 3 3 4 4 4 5 5 6 6 7 7 8 8 9 10 11 12 13 14 15 16 16)

wanted() {
  [ "$levels" = "all" ] && return 0
  case ",$levels," in *",$1,"*) return 0 ;; esac
  return 1
}

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
fresh="--fresh-data"
owned=1  # weapon 1 comes with the first start
cash=0
lost=0
start=$(date +%s%N)
printf '%-5s %-6s %-6s %-6s %-7s %-9s %-6s %-5s %s\n' level result time limit kills headshots health stars cash
for level in $(seq 1 24); do
  if ! wanted "$level"; then
    cash=$((cash + kills[level - 1] * 500))
    continue
  fi
  script="$data/level$level.lsc"
  {
    echo "load 0"
    echo "frames 2"
    echo "pref int Cash $cash"
    echo "pref int UnlockedLevels $level"
    echo "frames 1"
    # The shop, as a player spends: the next weapon in its order while the
    # cash covers it.
    shop=""
    while [ "$owned" -lt 6 ] && [ "$cash" -ge "${prices[owned]}" ]; do
      shop="$shop click ${names[owned]}; click Buy;"
      cash=$((cash - prices[owned]))
      owned=$((owned + 1))
    done
    if [ -n "$shop" ]; then
      echo "click Weapons"
      echo "frames 1"
      echo "$shop" | tr ';' '\n' | sed 's/^ *//' | grep -v '^$'
      echo "click Back"
      echo "frames 1"
    fi
    echo "click Play"
    echo "frames 1"
    echo "click Play"
    echo "autoplay on"
    echo "frames 3"
    echo "playout"
    echo "autoplay report"
  } > "$script"
  out="$("$game" --headless --no-ads $fresh --data-dir "$data/save" --seed "$seed" --bot-skill "$skill" \
         --exec "$script" 2>&1)" || { echo "$out" | tail -20; echo "campaign.sh: level $level: the run failed" >&2; exit 1; }
  fresh=""
  row="$(echo "$out" | grep '^level ' | tail -1)"
  # level N RESULT time T limit L kills K/T headshots H health X stars S cash C
  read -r _ n result _ used _ limit _ k _ hs _ health _ stars _ cash <<< "$row"
  printf '%-5s %-6s %-6s %-6s %-7s %-9s %-6s %-5s %s\n' "$n" "$result" "$used" "$limit" "$k" "$hs" "$health%" \
    "$stars" "$cash"
  [ "$result" = "won" ] || lost=$((lost + 1))
done
end=$(date +%s%N)
ms=$(((end - start) / 1000000))
printf 'campaign wall time: %d.%03d s\n' $((ms / 1000)) $((ms % 1000))
if [ "$lost" -gt 0 ]; then
  echo "campaign.sh: $lost level(s) lost at skill $skill" >&2
  exit 1
fi
