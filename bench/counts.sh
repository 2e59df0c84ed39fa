#!/usr/bin/env bash
# What input, recording, framing and start-up cost, counted in machine
# instructions under callgrind (which the machine's load does not move), as
# ratios to the bare baseline (bench/bare.cpp) or to the same program not
# doing it, each beside its time measured natively, with its target and a
# verdict. Every run has a private Xvfb and a private Mesa shader cache.
#   bench/counts.sh [build folder]   (default build/, a build with symbols)
# A frame's cost is the difference of a run of $COUNTS_SHORT (default 10)
# frames and one of $COUNTS_LONG (default 40), over the frames between, after
# two runs as long as the short one that fill the shader cache (so that no
# pipeline is compiled in one counted run and found in the other: under
# valgrind, Mesa's cache may not write a pipeline compiled shortly before
# the program ends, which the second run then compiles and writes):
# start-up and the saved picture drop out. Input is given by xdotool while the program runs: a drag
# moves the pointer with the left button held, back and forth over the
# scene; a pointer moving does the same with no button. The time beside a
# frame is the median interval between frames of a native run of
# $COUNTS_TIMED (default 300) frames with the same input (blurred by the
# machine's load); beside a first frame, the whole run to it and out.
# F8 comes from bench/framing.sh (its first table, and the memory of one F8
# on 1M vertices run natively). $COUNTS_JOBS (default half the cores, 2 to
# 8) run at once, about 8 minutes in all with 7; each case says on stderr
# when it is done. $COUNTS_PARTS (default "frames first framing") chooses
# the parts to run. The callgrind files and logs stay in the folder printed
# at the end; with COUNTS_OUT=<that folder> and COUNTS_PARTS="" the table is
# printed again from it, nothing run. A case whose run failed has no figure
# and the verdict FAILED; the last line counts the targets met.
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
short=${COUNTS_SHORT:-10}
long=${COUNTS_LONG:-40}
timed=${COUNTS_TIMED:-300}
cores=$(nproc)
jobs=${COUNTS_JOBS:-$((cores / 2 < 2 ? 2 : cores / 2 > 8 ? 8 : cores / 2))}
parts=" ${COUNTS_PARTS-frames first framing} "
[[ $parts =~ [a-z] ]] && for exe in showcase/showcase primer/primer bench/manycontrols bench/bare_showcase \
  bench/bare_primer bench/framing_mesh; do
  [ -x "$build/$exe" ] || { echo "counts.sh: build $build/$exe first" >&2; exit 1; }
done
command -v xdotool >/dev/null || { echo "counts.sh: needs xdotool" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "counts.sh: needs ffmpeg (the recording case)" >&2; exit 1; }
out=${COUNTS_OUT:-$(mktemp -d /tmp/q4v-counts-XXXXXX)}
started=$SECONDS
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

ir_total() { awk '/^(summary|totals):/ { print $2; exit }' "$1"; }

# Starts an Xvfb of its own; its display number goes to the variable named $1
# and its pid to the one named $2.
start_x() {
  local fd n
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 768x512x24 -dpi 96 -nolisten tcp -noreset \
    >"$out/xvfb-$BASHPID.log" 2>&1 &
  printf -v "$2" '%s' $!
  read -r -t 30 -u "$fd" n || { echo "counts.sh: Xvfb did not start" >&2; exit 1; }
  printf -v "$1" '%s' "$n"
}

# The input while a program runs (on DISPLAY): none, "drag" or "move",
# around the window pixel x,y, until killed. One xdotool chain of many steps
# moves the pointer about 250 times a second, faster than a frame natively.
drive() {  # kind window-name x y
  local kind=$1 w steps=()
  [ "$kind" = none ] && return 0
  w=$(xdotool search --sync --name "^$2\$" | head -1)
  xdotool mousemove --window "$w" "$3" "$4"
  [ "$kind" = drag ] && xdotool mousedown 1
  for _ in $(seq 1 200); do
    steps+=(mousemove_relative -- 3 1 sleep 0.004 mousemove_relative -- -3 -1 sleep 0.004)
  done
  while :; do xdotool "${steps[@]}" 2>/dev/null || sleep 0.1; done
}

# One run of a program under the input asked for; what it runs under
# ($wrap, e.g. valgrind) comes first.
run_with() {  # log kind name x y command...
  local log=$1 kind=$2 name=$3 x=$4 y=$5 driver status=0
  shift 5
  "$@" >"$log" 2>&1 &
  local program=$!
  drive "$kind" "$name" "$x" "$y" &
  driver=$!
  wait "$program" || status=$?
  kill "$driver" 2>/dev/null || true
  wait "$driver" 2>/dev/null || true
  [ "$kind" = drag ] && xdotool mouseup 1 2>/dev/null || true
  return "$status"
}

# Instructions per frame and the native median frame time of one side:
# writes "<instructions> <ms>" to $out/<key>.res.
frame_side() {  # key kind name x y exe args... (environment: extra settings)
  local key=$1 kind=$2 name=$3 x=$4 y=$5 number xvfb frames cache failed=0
  shift 5
  start_x number xvfb
  cache=$out/cache-$key
  mkdir -p "$out/$key"
  for frames in "$short" "$short" "$short" "$long"; do
    DISPLAY=":$number" Q4V_CONTINUOUS=1 Q4V_FRAMES="$frames" Q4V_CAPTURE_DIR="$out/$key" \
      MESA_SHADER_CACHE_DIR="$cache" \
      run_with "$out/$key.$frames.log" "$kind" "$name" "$x" "$y" \
      valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.$key.$frames" "$@" ||
      { echo "counts.sh: $key ($frames frames) failed, see $out/$key.$frames.log" >&2; failed=1; }
  done
  DISPLAY=":$number" Q4V_CONTINUOUS=1 Q4V_FRAMES="$timed" Q4V_CAPTURE_DIR="$out/$key" \
    MESA_SHADER_CACHE_DIR="$cache" Q4V_STATS_FILE="$out/$key.stats" \
    run_with "$out/$key.native.log" "$kind" "$name" "$x" "$y" "$@" || true
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null || true
  local a b ms
  a=$(ir_total "$out/callgrind.$key.$short")
  b=$(ir_total "$out/callgrind.$key.$long")
  ms=$(awk '$1 == "intervals_ms" { for (i = 2; i <= NF; ++i) print $i }' "$out/$key.stats" \
    2>/dev/null | sort -g | awk '{ v[NR] = $1 } END { if (NR) printf "%.2f", v[int((NR + 1) / 2)] }' ||
    true)
  if [ "$failed" = 1 ] || [ -z "$a" ] || [ -z "$b" ]; then
    echo "failed ${ms:-?}" >"$out/$key.res"
  else
    echo "$(((b - a) / (long - short))) ${ms:-?}" >"$out/$key.res"
  fi
}

# The instructions of a whole run to the first frame and out, and its time
# natively: a warm side fills its cache first, a cold one starts from none.
# The picture that Q4V_FRAMES saves is written by the same code on both
# sides (libpng, about 170 M): its compression is not counted.
first_side() {  # key warm|cold exe
  local key=$1 temp=$2 exe=$3 number xvfb cache t0 t1 status=0
  start_x number xvfb
  cache=$out/cache-$key
  mkdir -p "$out/$key"
  # Under valgrind the processor shows other features, which llvmpipe's
  # cache keys its code by: the counted run's cache is filled under
  # valgrind too, the timed run's natively.
  if [ "$temp" = warm ]; then
    for _ in 1 2; do
      DISPLAY=":$number" Q4V_FRAMES=1 Q4V_CAPTURE_DIR="$out/$key" MESA_SHADER_CACHE_DIR="$cache" \
        valgrind --tool=none "$exe" >"$out/$key.fill.log" 2>&1 || true
    done
  fi
  DISPLAY=":$number" Q4V_FRAMES=1 Q4V_CAPTURE_DIR="$out/$key" MESA_SHADER_CACHE_DIR="$cache" \
    valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.$key" "$exe" \
    >"$out/$key.log" 2>&1 || status=$?
  rm -rf "$cache"
  if [ "$temp" = warm ]; then
    DISPLAY=":$number" Q4V_FRAMES=1 Q4V_CAPTURE_DIR="$out/$key" MESA_SHADER_CACHE_DIR="$cache" \
      "$exe" >"$out/$key.fill.log" 2>&1 || true
  fi
  t0=$(date +%s%N)
  DISPLAY=":$number" Q4V_FRAMES=1 Q4V_CAPTURE_DIR="$out/$key" MESA_SHADER_CACHE_DIR="$cache" \
    "$exe" >"$out/$key.native.log" 2>&1 || true
  t1=$(date +%s%N)
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null || true
  local png
  png=$(callgrind_annotate --inclusive=yes --threshold=100 "$out/callgrind.$key" 2>/dev/null |
    awk '/^ *[0-9,]+ \(/ && /:[^ ]*write_png\(/ && !n { n = $1; gsub(",", "", n) }
         END { print n + 0 }' || true)
  local total
  total=$(ir_total "$out/callgrind.$key" 2>/dev/null || true)
  if [ "$status" != 0 ] || [ -z "$total" ]; then
    echo "counts.sh: $key failed, see $out/$key.log" >&2
    echo "failed $(((t1 - t0) / 1000000))" >"$out/$key.res"
  else
    echo "$((total - ${png:-0})) $(((t1 - t0) / 1000000))" >"$out/$key.res"
  fi
}

# At most $jobs sides at once; each says when it is done.
later() {
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  {
    local t0=$SECONDS
    "$@"
    echo "counts.sh: $2 done in $((SECONDS - t0)) s ($((SECONDS - started)) s since the start)" >&2
  } &
}

s=$build/showcase/showcase p=$build/primer/primer m=$build/bench/manycontrols
# F8's own table, with 1M vertices alone timed natively: the longest part,
# so it starts first.
framing() { FRAMING_TIMED=1000000 "$root/bench/framing.sh" "$build" >"$out/framing.txt" 2>&1; }
[[ $parts == *" framing "* ]] && later framing framing
if [[ $parts == *" frames "* ]]; then
# The pointer's place: over the scene, clear of every panel.
later frame_side bare_showcase none - 0 0 "$build/bench/bare_showcase"
later frame_side shown none - 0 0 "$s"
Q4V_HIDE_CONTROLS=1 later frame_side hidden none - 0 0 "$s"
later frame_side drag drag showcase 384 200 "$s"
later frame_side many_still none - 0 0 "$m" 100
later frame_side many_moving move manycontrols 620 400 "$m" 100
Q4V_RECORD=mp4 later frame_side recording none - 0 0 "$s"
fi
if [[ $parts == *" first "* ]]; then
later first_side first_warm_primer warm "$p"
later first_side first_warm_bare_primer warm "$build/bench/bare_primer"
later first_side first_warm_showcase warm "$s"
later first_side first_warm_bare_showcase warm "$build/bench/bare_showcase"
later first_side first_cold_primer cold "$p"
later first_side first_cold_bare_primer cold "$build/bench/bare_primer"
fi
wait

res() { cat "$out/$1.res" 2>/dev/null || echo "failed ?"; }
# One line of the table: the case, both sides' instructions (millions)
# and times, the ratio, the target and the verdict; a side without a
# figure makes it FAILED, never met.
line() {  # case key reference-key target unit
  local a at b bt
  [ -f "$out/$2.res" ] || [ -f "$out/$3.res" ] || return 0
  read -r a at <<<"$(res "$2")"
  read -r b bt <<<"$(res "$3")"
  awk -v c="$1" -v a="$a" -v b="$b" -v at="$at" -v bt="$bt" -v t="$4" -v u="$5" 'BEGIN {
    ok = a ~ /^[0-9]+$/ && b ~ /^[0-9]+$/ && b > 0
    r = ok ? a / b : 0
    printf "%-46s %9s M %9s M %6s %7s %-7s %9s %9s\n", c, a ~ /^[0-9]+$/ ? sprintf("%.1f", a / 1e6) : "-",
      b ~ /^[0-9]+$/ ? sprintf("%.1f", b / 1e6) : "-", ok ? sprintf("%.2f", r) : "-", "<= " t,
      !ok ? "FAILED" : r <= t + 1e-9 ? "met" : "SHORT", at u, bt u }'
}

table() {
  echo "Instructions (callgrind) per frame, or to the first frame and out; time natively"
  printf '%-46s %11s %11s %6s %7s %-7s %9s %9s\n' case toolkit reference ratio target verdict \
    "time" "ref time"
  line "still frame, controls shown / bare" shown bare_showcase 1.16 ms
  line "still frame, controls hidden / bare" hidden bare_showcase 1.02 ms
  line "camera dragged, controls shown / bare still" drag bare_showcase 1.20 ms
  line "100 controls, pointer moving / their still" many_moving many_still 1.20 ms
  line "recording an mp4 / not recording" recording shown 1.20 ms
  line "first frame, warm cache, primer / bare" first_warm_primer first_warm_bare_primer 1.10 ms
  line "first frame, warm cache, showcase / bare" first_warm_showcase first_warm_bare_showcase 1.10 ms
  line "first frame, cold cache, primer / bare" first_cold_primer first_cold_bare_primer 1.30 ms
  # F8: later F8 over one normal frame, as bench/framing.sh counts it.
  if [ -f "$out/framing.txt" ]; then
    awk '$1 ~ /^[0-9]+$/ && NF == 8 { ++n
         printf "%-46s %9.1f M %9.1f M %6.2f %7s %-7s\n", "F8 at " $1 " vertices / one normal frame",
           $3 / 1e6, $4 / 1e6, $5, "<= 2", $8 }
       $1 == 1000000 && /MiB/ { ++m
         peak = $10 - $8
         printf "%-46s %9d MiB %20s %7s %-7s %6d ms\n", "F8 at 1M vertices, peak above a frame", peak,
           "", "<= 64", peak <= 64 ? "met" : "SHORT", $6 }
       END {
         if (!n) printf "%-46s %35s %-7s\n", "F8 / one normal frame", "<= 2", "FAILED"
         if (!m) printf "%-46s %35s %-7s\n", "F8 at 1M vertices, peak above a frame", "<= 64", "FAILED" }' \
      "$out/framing.txt"
  fi
}

table >"$out/table.txt"
cat "$out/table.txt"
awk '/ (met|SHORT|FAILED) / { ++all; if (/ met /) ++met }
     END { printf "targets met: %d of %d\n", met, all }' "$out/table.txt"
echo "reference: the bare baseline, or the same program not doing it; a frame is the median"
echo "interval natively; a first frame is the whole run to it and out"
echo "logs, callgrind files and the framing table: $out ($((SECONDS - started)) s)"
