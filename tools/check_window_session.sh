#!/usr/bin/env bash
# Records a window session and replays it headless and in a window: the game
# runs on an X display (Xvfb), xdotool plays it with the keyboard and mouse
# and types a console line, the console's `quit` ends it; then the recording
# is replayed headless and under Xvfb, and every run must print the same
# world hash.
#   Xvfb :94 -screen 0 1280x720x24 &
#   DISPLAY=:94 bash tools/check_window_session.sh BUILD/longshot WORK_DIR
set -euo pipefail
game="$1"
work="$2"
mkdir -p "$work"
rec="$work/window.lsrec"
export SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null LP_NUM_THREADS="${LP_NUM_THREADS:-2}"

"$game" --record "$rec" --scene 1 --no-vsync --data-dir "$work/data" --fresh-data >"$work/record.out" 2>&1 &
pid=$!
sleep 8  # the window opens and the mission loads
key() { xdotool key "$@"; sleep 0.3; }
xdotool keydown w
sleep 1.5
xdotool mousemove_relative -- 120 0
sleep 0.5
xdotool click 1
sleep 1
xdotool keyup w
key space
xdotool keydown a
sleep 1
xdotool keyup a
key r
xdotool mousemove_relative -- -60 20
sleep 1
key p  # the pause panel, then closed again
sleep 1
key p
sleep 1
key grave
xdotool type --delay 30 "timescale 0.5"
key Return grave
xdotool keydown s
sleep 1.5
xdotool keyup s
key grave
xdotool type --delay 30 "quit"
key Return
wait "$pid"
recorded=$(grep -o 'worldhash [0-9a-f]* frame [0-9]*' "$work/record.out")
echo "window recording: $recorded"

SDL_VIDEODRIVER=offscreen "$game" --headless --replay "$rec" >"$work/headless.out" 2>&1
headless=$(grep -o 'worldhash [0-9a-f]* frame [0-9]*' "$work/headless.out")
echo "headless replay:  $headless"
"$game" --replay "$rec" --no-vsync >"$work/window.out" 2>&1
window=$(grep -o 'worldhash [0-9a-f]* frame [0-9]*' "$work/window.out")
echo "window replay:    $window"
[[ "$recorded" == "$headless" && "$recorded" == "$window" ]] || { echo "the hashes differ" >&2; exit 1; }
grep -q "replay matches the recording" "$work/headless.out"
echo "all three end in the same world"
