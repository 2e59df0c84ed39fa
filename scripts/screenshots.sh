#!/usr/bin/env bash
# Renders the pictures in docs/ from the real programs, headless:
#   scripts/screenshots.sh [build folder]     (default: build/)
# Each program runs under its own virtual X server, draws a number of frames
# (the animation stepped once per frame) and saves the last one with its
# controls.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-${Q4V_BUILD_DIR:-$root/build}}
docs=$root/docs

"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target q4v primer bistro showcase

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$docs"

# shot <program> <frames> <camera line, or "" for the program's own> [executable]
shot() {
  local program=$1 frames=$2 camera=$3 exe=${4:-$build/$1/$1}
  mkdir -p "$tmp/$program"
  env Q4V_FRAMES="$frames" Q4V_FRAMES_CONTROLS=1 Q4V_SCALE=1 Q4V_CAPTURE_DIR="$tmp/$program" \
    ${camera:+Q4V_CAMERA="$camera"} \
    xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$exe" \
    >/dev/null
  mv "$tmp/$program/$program-0001.png" "$docs/$program.png"
  echo "docs/$program.png"
}

shot primer 3 ""
shot bistro 3 "camera target=0,0,-0.5 theta=-0.5 phi=0.8 d=16.5 fovy=40"
shot showcase 40 ""

# The C example of the README, built the way a user builds it: against the
# toolkit installed into a prefix of its own.
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
cmake -S "$root/examples" -B "$tmp/examples" -DCMAKE_PREFIX_PATH="$tmp/prefix" >/dev/null
cmake --build "$tmp/examples" --target teapot surface >/dev/null
shot teapot 3 "" "$tmp/examples/teapot"
shot surface 3 "" "$tmp/examples/surface"

# Labels in Greek, with a sign and an arrow, on the windowed tests' own probe.
cmake --build "$build" --target labels_probe >/dev/null
shot_args() {
  local name=$1
  shift
  mkdir -p "$tmp/$name"
  env Q4V_FRAMES=3 Q4V_FRAMES_CONTROLS=1 Q4V_SCALE=1 Q4V_CAPTURE_DIR="$tmp/$name" \
    xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$build/tests/labels/labels_probe" "$@" \
    >/dev/null
  mv "$tmp/$name"/labels_probe-0001.png "$docs/$name.png"
  echo "docs/$name.png"
}
shot_args greek "help=angle autour de la cible" "scrollv=θ" "scrollv=φ" \
  "help=rayon de la sphère" "scrollh=r → ∞" "help=" "switch=Δ visible" "switch=λ ≥ 0"
