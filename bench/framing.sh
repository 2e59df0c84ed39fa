#!/usr/bin/env bash
# What F8 costs on surfaces of many vertices (bench/framing_mesh): machine
# instructions under callgrind, which the machine's load does not move, as
# a ratio to one normal frame of the same scene; and, run natively, the time
# from the key to the framed frame and the memory above the normal frame
# (peak and kept). Each run has a private Xvfb and a private shader cache.
#   bench/framing.sh [build folder]   (default build/, a build with symbols)
# FRAMING_COUNTED (default "10000 100000 1000000") are the vertex counts
# counted under callgrind; FRAMING_TIMED (default "1000000 6000000
# 19500000": 1M vertices, 2M and 6.5M triangles) those timed natively.
# Targets: F8 at most 2 normal frames; under a second and 256 MiB above the
# normal frame at 6.5M triangles, the memory given back.
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
exe=$build/bench/framing_mesh
counted=${FRAMING_COUNTED:-10000 100000 1000000}
timed=${FRAMING_TIMED:-1000000 6000000 19500000}
[ -x "$exe" ] || { echo "framing.sh: build $exe first" >&2; exit 1; }
command -v xdotool >/dev/null || { echo "framing.sh: needs xdotool" >&2; exit 1; }
out=$(mktemp -d /tmp/q4v-framing-XXXXXX)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1024x768x24 -dpi 96 -nolisten tcp -noreset >"$out/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 -u "$fd" number || { echo "framing.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number" Q4V_HIDE_CONTROLS=1 MESA_SHADER_CACHE_DIR="$out/cache"

# Waits (up to $3 seconds) until the log $1 holds the line $2 ($4 times).
wait_line() {
  local end=$((SECONDS + $3))
  local n
  until n=$(grep -cx "$2" "$1" 2>/dev/null); [ "${n:-0}" -ge "${4:-1}" ]; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.05
  done
}

now_ms() { date +%s%3N; }

kib() { awk -v f="$2:" '$1 == f { print $2 }' "/proc/$1/status"; }

# Starts the program (its command line after the first two arguments) with
# log $1, waits for its first frame and presses F8 ($2 times, Home between
# them), then writes to $1.fig the milliseconds from the first key to the
# framed frame and the peak and resident KiB before and after, and leaves
# the pid in $program.
frame_once() {
  local log=$1 presses=$2 t0 t1 w bp br
  shift 2
  "$@" >"$log" 2>"$log.err" &
  program=$!
  pids+=("$program")
  wait_line "$log" ready 600 || { echo "framing.sh: no first frame ($log)" >&2; exit 1; }
  w=$(xdotool search --sync --name '^framing_mesh$' | head -1)
  xdotool mousemove --window "$w" 300 200 2>/dev/null || true
  xdotool windowfocus --sync "$w" 2>/dev/null || true
  bp=$(kib "$program" VmHWM) br=$(kib "$program" VmRSS)
  t0=$(now_ms)
  xdotool key --window "$w" F8
  wait_line "$log" framed 1200 || { echo "framing.sh: F8 did not frame ($log)" >&2; exit 1; }
  t1=$(now_ms)
  echo "$((t1 - t0)) $bp $(kib "$program" VmHWM) $br $(kib "$program" VmRSS)" \
    "$(measured "$log")" >"$log.fig"
  if [ "$presses" -gt 1 ]; then
    # What the first F8 cost goes into a file of its own.
    callgrind_control -d "$program" >/dev/null 2>&1 || true
    xdotool key --window "$w" Home
    wait_line "$log" home 1200 || { echo "framing.sh: Home did not come back ($log)" >&2; exit 1; }
    xdotool key --window "$w" F8
    wait_line "$log" framed 1200 2 || { echo "framing.sh: F8 did not frame ($log)" >&2; exit 1; }
  fi
}

end_program() {
  kill -TERM "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
}

measured() { awk '$1 == "measured" { t += $2 } END { printf "%.0f", t }' "$1"; }

ir_total() { awk '/^(summary|totals):/ { print $2; exit }' "$1"; }

# A normal frame: the difference of a run of 4 frames and one of 12, after
# a run of 3 that fills the shader cache, over the 8 frames between.
echo "F8 in instructions (callgrind), a surface around the target; the first F8 also compiles"
echo "the measuring shader, the second is what every later one costs:"
printf '%-10s %14s %14s %14s %7s %7s %s\n' vertices "first F8" "later F8" "normal frame" \
  ratio target verdict
for v in $counted; do
  base=$out/callgrind.frame.$v
  for frames in 3 4 12; do
    Q4V_CONTINUOUS=1 Q4V_FRAMES=$frames Q4V_CAPTURE_DIR="$out" \
      valgrind --tool=callgrind --callgrind-out-file="$base.$frames" "$exe" "$v" \
      >"$out/frame.$v.$frames.log" 2>&1
  done
  frame=$((($(ir_total "$base.12") - $(ir_total "$base.4")) / 8))
  frame_once "$out/f8.$v.log" 2 valgrind --tool=callgrind --toggle-collect='q4v::framing_step()' \
    --callgrind-out-file="$out/callgrind.f8.$v" "$exe" "$v"
  end_program
  first=$(ir_total "$(ls "$out/callgrind.f8.$v".*1 | head -1)")
  later=$(ir_total "$out/callgrind.f8.$v")
  ratio=$(awk -v a="$later" -v b="$frame" 'BEGIN { printf "%.2f", a / b }')
  verdict=$(awk -v r="$ratio" 'BEGIN { print (r <= 2.0 ? "met" : "SHORT") }')
  printf '%-10s %14s %14s %14s %7s %7s %s\n' "$v" "$first" "$later" "$frame" "$ratio" "<= 2" \
    "$verdict"
done

echo
echo "F8 natively (the time is blurred by the machine's load):"
printf '%-10s %12s %12s %12s %12s %12s %12s %12s %s\n' vertices "first" "later" "key->frame" \
  "peak before" "peak F8" "kept before" "kept after" verdict
for v in $timed; do
  frame_once "$out/native.$v.log" 2 "$exe" "$v"
  end_program
  read -r ms bp ap br ar first <"$out/native.$v.log.fig"
  later=$(($(measured "$out/native.$v.log") - first))
  verdict=$(awk -v ms="$later" -v bp="$bp" -v ap="$ap" -v br="$br" -v ar="$ar" \
    'BEGIN { ok = ms < 1000 && ap - bp < 256 * 1024 && ar - br < 64 * 1024;
             print (ok ? "met" : "SHORT") }')
  printf '%-10s %9s ms %9s ms %9s ms %8s MiB %8s MiB %8s MiB %8s MiB %s\n' "$v" "$first" \
    "$later" "$ms" $((bp / 1024)) $((ap / 1024)) $((br / 1024)) $((ar / 1024)) "$verdict"
done
echo
echo "first, later: the draw function's runs under the measuring shader at the first F8 (the"
echo "shader compiled) and at a later one; key->frame: from the first F8 to the framed frame drawn,"
echo "a normal frame of the scene included; peak and kept: around the first F8"
echo "targets: F8 <= 2 normal frames; measuring under 1 s, < 256 MiB above the frame's peak, < 64 MiB kept"
echo "logs and callgrind files: $out"
