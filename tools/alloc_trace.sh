#!/usr/bin/env bash
# Names the allocations a benchmark made in frames that should make none:
#   bash tools/alloc_trace.sh build-bench/bench/bench_soldiers_frame [benchmark args]
# runs it with LONGSHOT_ALLOC_TRACE set and prints each distinct call stack
# once, most frequent first, with functions and source lines.
set -euo pipefail
bin="$1"
shift
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
LONGSHOT_ALLOC_TRACE=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null \
  "$bin" "$@" 2>"$log" >/dev/null || true
python3 - "$log" <<'PY'
import collections, re, subprocess, sys
stacks, cur = [], []
for line in open(sys.argv[1], errors="replace"):
    line = line.strip()
    if line == "--":
        stacks.append(tuple(cur)); cur = []
    elif "[0x" in line:
        cur.append(line)
names = {}
def name(frame):
    if frame in names: return names[frame]
    m = re.match(r"(.*)\((.*)\) ?\[(0x[0-9a-f]+)\]", frame)
    text = frame
    if m:
        path, sym = m.group(1), m.group(2)
        if sym.startswith("+"):
            out = subprocess.run(["addr2line", "-f", "-C", "-i", "-e", path, sym[1:]],
                                 capture_output=True, text=True).stdout.split("\n")
            text = " <- ".join(f"{out[i]} {out[i+1].split('/')[-1]}" for i in range(0, len(out) - 1, 2))
        else:
            text = f"{path.split('/')[-1]}({sym})"
    names[frame] = text
    return text
for stack, count in collections.Counter(stacks).most_common():
    print(f"== {count} allocation(s)")
    for f in stack[2:16]:
        print("   ", name(f))
PY
