#!/usr/bin/env bash
# Saves the third frame of each program (controls hidden) and of its bare
# baseline under a private Xvfb and compares them pixel by pixel:
#   bench/frames.sh [build folder]     (default build-bench/, as run.sh builds it)
# The pictures stay in the folder printed at the end. Exits 1 if any pair differs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-${Q4V_BENCH_BUILD:-$root/build-bench}}
out=$(mktemp -d /tmp/q4v-frames-XXXXXX)

exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 768x512x24 -dpi 96 -nolisten tcp -noreset >"$out/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true' EXIT
read -r -t 10 -u "$fd" number || { echo "frames.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"

status=0
for scene in primer bistro showcase; do
  for prog in "$build/$scene/$scene" "$build/bench/bare_$scene"; do
    Q4V_FRAMES=3 Q4V_HIDE_CONTROLS=1 Q4V_CAPTURE_DIR="$out" "$prog" >"$out/$(basename "$prog").log" 2>&1
  done
  printf '%-9s ' "$scene"
  "$build/bench/framediff" "$out/$scene-0001.png" "$out/bare_$scene-0001.png" || status=1
done
echo "pictures in $out"
exit $status
