#!/usr/bin/env bash
# Where a frame of showcase's goes: runs it under callgrind, redrawing
# continuously for a fixed number of frames, once with its controls shown and
# once hidden, each on a private Xvfb, and prints the costliest functions.
#   bench/profile.sh [build folder] [frames]   (default build/, 300 frames)
# Use a build with symbols (RelWithDebInfo). The callgrind.out files stay in
# the folder printed at the end, for callgrind_annotate or kcachegrind.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
frames=${2:-300}
program=${PROFILE_PROGRAM:-showcase}
out=$(mktemp -d /tmp/q4v-profile-XXXXXX)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

run() {  # side hide
  local side=$1 hide=$2 fd number xvfb
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 768x512x24 -dpi 96 -nolisten tcp -noreset >"$out/xvfb-$side.log" 2>&1 &
  xvfb=$!
  pids+=("$xvfb")
  read -r -t 10 -u "$fd" number || { echo "profile.sh: Xvfb did not start" >&2; exit 1; }
  DISPLAY=":$number" Q4V_CONTINUOUS=1 Q4V_FRAMES="$frames" Q4V_HIDE_CONTROLS="$hide" \
    Q4V_CAPTURE_DIR="$out" valgrind --tool=callgrind --separate-threads=no \
    --callgrind-out-file="$out/callgrind.out.$side" "$build/$program/$program" \
    >"$out/$side.log" 2>&1
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null || true
}

run shown 0 &
a=$!
run hidden 1 &
b=$!
wait $a $b
for side in shown hidden; do
  echo "=== $program, controls $side, $frames frames: inclusive cost"
  callgrind_annotate --inclusive=yes "$out/callgrind.out.$side" 2>/dev/null | sed -n '1,60p'
done
echo "profiles in $out"
