#!/usr/bin/env bash
# Builds the project and runs one program: scripts/run.sh [primer|bistro|showcase]
#
# On a desktop (X, or Wayland with Xwayland: DISPLAY is set) the program opens
# its window there. With no X display (a text console, ssh without X
# forwarding, a Wayland session without Xwayland) it starts a private Xvfb for
# the program, says so, and stops it when the program ends. The build folder is
# $Q4V_BUILD_DIR, or build/ by default.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${Q4V_BUILD_DIR:-$root/build}
program=${1:-showcase}
case "$program" in
  primer|bistro|showcase) ;;
  *) echo "usage: scripts/run.sh [primer|bistro|showcase]" >&2; exit 2 ;;
esac
"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target "$program"
exe=$build/$program/$program

if [ -n "${DISPLAY:-}" ]; then
  echo "run.sh: $program on display $DISPLAY"
  exec "$exe"
fi

# No X display: a private virtual one. Xvfb picks a free display number itself
# and writes it to the file named by -displayfd once it accepts connections.
tmp=$(mktemp -d)
xvfb=""
cleanup() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  grep -q . "$tmp/display" 2>/dev/null && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
number=$(tr -d '[:space:]' <"$tmp/display")
if [ -z "$number" ]; then
  echo "run.sh: no display, and Xvfb did not start:" >&2
  cat "$tmp/xvfb.log" >&2
  exit 1
fi
reason="DISPLAY is not set"
[ -z "${WAYLAND_DISPLAY:-}" ] || reason="this Wayland session has no Xwayland (DISPLAY is not set)"
echo "run.sh: $reason; started Xvfb (pid $xvfb) on display :$number for $program."
echo "run.sh: its window is not visible anywhere; Xvfb stops when $program ends."
status=0
DISPLAY=:$number "$exe" || status=$?
exit "$status"
