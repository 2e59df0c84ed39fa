#!/usr/bin/env bash
# Runs scripts/run.sh primer, with Q4V_FRAMES so that primer saves a frame and
# ends by itself:
#  - with no display: run.sh must start an Xvfb of its own, say which, run
#    primer on it and stop it afterwards;
#  - with a display (a private Xvfb standing in for a desktop): run.sh must
#    start no server and run primer on that display.
set -euo pipefail

while [ $# -gt 0 ]; do
  case "$1" in
    --source-dir) src=$2 ;;
    --work-dir) work=$2 ;;
    --png-check) png_check=$2 ;;
    *) echo "run_script: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
step() { echo "--- $*"; }

rm -rf "$work"
mkdir -p "$work"
export Q4V_BUILD_DIR=$work/build
export Q4V_FRAMES=3

# run_primer <label> [env assignments...]: runs run.sh with the extra
# environment; its output lands in $work/<label>.log and its frame in
# $work/<label>/primer-0001.png.
run_primer() {
  local label=$1 status=0 started=$SECONDS
  shift
  mkdir -p "$work/$label"
  env "$@" Q4V_CAPTURE_DIR="$work/$label" \
    timeout 600 bash "$src/scripts/run.sh" primer >"$work/$label.log" 2>&1 </dev/null || status=$?
  cat "$work/$label.log"
  echo "$label: run.sh took $((SECONDS - started)) s"
  [ "$status" -eq 0 ] || fail "$label: run.sh ended with status $status"
  local png=$work/$label/primer-0001.png
  if [ -f "$png" ]; then
    "$png_check" "$png" 768x512 "scene>=0.05" "hue:0>=0.05" || fail "$label: the frame is not primer's"
  else
    fail "$label: primer saved no frame"
  fi
}

step "no display"
run_primer headless -u DISPLAY -u WAYLAND_DISPLAY
line=$(grep -E '^run.sh: .*started Xvfb \(pid [0-9]+\) on display :[0-9]+' "$work/headless.log" || true)
if [ -z "$line" ]; then
  fail "run.sh did not say which Xvfb it started"
else
  pid=$(sed -E 's/.*\(pid ([0-9]+)\).*/\1/' <<<"$line")
  number=$(sed -E 's/.*on display :([0-9]+).*/\1/' <<<"$line")
  # Gone once run.sh has returned: neither the process nor its socket is left.
  if [ -e "/proc/$pid" ] && grep -q Xvfb "/proc/$pid/comm" 2>/dev/null; then
    fail "Xvfb $pid still runs after run.sh ended"
  fi
  # The number may be another test's server already, once run.sh's has freed
  # it: the lock file names the server that holds it.
  if [ -e "/tmp/.X11-unix/X$number" ]; then
    holder=$(tr -d '[:space:]' <"/tmp/.X$number-lock" 2>/dev/null || true)
    if [ -z "$holder" ] || [ "$holder" = "$pid" ]; then
      fail "display :$number is still there after run.sh ended"
    else
      echo "display :$number is another server's now (pid $holder)"
    fi
  fi
fi

step "with a display"
# The stand-in desktop, on a free display that -displayfd picks.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
desktop=$!
trap 'kill "$desktop" 2>/dev/null || true' EXIT
# A ceiling that only a server that never comes up reaches.
for _ in $(seq 1200); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
display=:$(head -n 1 "$work/display")
# Any Xvfb that run.sh would start now is this one, which only leaves a mark.
mkdir -p "$work/bin"
printf '#!/bin/sh\ntouch "%s"\nexit 1\n' "$work/xvfb-was-started" >"$work/bin/Xvfb"
chmod +x "$work/bin/Xvfb"
run_primer desktop DISPLAY="$display" PATH="$work/bin:$PATH"
[ ! -e "$work/xvfb-was-started" ] || fail "run.sh started an Xvfb although $display was there"
grep -qx "run.sh: primer on display $display" "$work/desktop.log" ||
  fail "run.sh did not say that primer runs on $display"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "run.sh works with and without a display"
