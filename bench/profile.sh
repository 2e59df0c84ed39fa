#!/usr/bin/env bash
# Where a frame's time goes: runs a program (showcase unless
# $PROFILE_PROGRAM names another, with $PROFILE_ARGS) under callgrind,
# redrawing continuously, with its controls shown, with them hidden, and its
# bare baseline, each on a private Xvfb with a private Mesa shader cache, and
# prints instructions per frame by library and for the functions that make
# up a frame.
#   bench/profile.sh [build folder]   (default build/, a build with symbols)
#   PROFILE_PROGRAM=manycontrols PROFILE_ARGS=1000 bench/profile.sh
# Each side runs three times: 3 frames to fill its shader cache, then
# $PROFILE_SHORT (default 100) and $PROFILE_LONG (default 400) frames; a
# frame's cost is the difference of the last two over the frames between
# them, so start-up, shader compilation and the saved picture drop out. The
# second column is what the first 100 frames cost (start-up included), per
# frame. The callgrind.out files stay in the folder printed at the end.
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
short=${PROFILE_SHORT:-100}
long=${PROFILE_LONG:-400}
program=${PROFILE_PROGRAM:-showcase}
read -r -a args <<<"${PROFILE_ARGS:-}"
if [ "$program" = manycontrols ]; then path=$build/bench/$program; else path=$build/$program/$program; fi
out=$(mktemp -d /tmp/q4v-profile-XXXXXX)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

side() {  # name program hide
  local name=$1 exe=$2 hide=$3 fd number xvfb frames
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 768x512x24 -dpi 96 -nolisten tcp -noreset >"$out/xvfb-$name.log" 2>&1 &
  xvfb=$!
  read -r -t 10 -u "$fd" number || { echo "profile.sh: Xvfb did not start" >&2; exit 1; }
  for frames in 3 "$short" "$long"; do
    DISPLAY=":$number" Q4V_CONTINUOUS=1 Q4V_FRAMES="$frames" Q4V_HIDE_CONTROLS="$hide" \
      Q4V_CAPTURE_DIR="$out" MESA_SHADER_CACHE_DIR="$out/cache-$name" \
      valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.out.$name.$frames" \
      "$exe" "${args[@]}" >"$out/$name.$frames.log" 2>&1
  done
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null || true
}

side shown "$path" 0 &
pids+=($!)
side hidden "$path" 1 &
pids+=($!)
side bare "$build/bench/bare_$program" 0 &
pids+=($!)
wait "${pids[@]}"
pids=()

# "<count> <key>" for every function; JIT code has no name and is one key.
costs() {  # file inclusive(yes|no)
  callgrind_annotate --auto=no --threshold=100 --inclusive="$2" "$1" 2>/dev/null |
    awk '/^ *[0-9,]+ \(/ && !/PROGRAM TOTALS/ {
           n = $1; gsub(",", "", n); key = $0; sub(/^ *[0-9,]+ \([^)]*\) +/, "", key)
           if (key ~ /^[?][?][?]:0x[0-9a-f]+ [[][?][?][?][]]$/) key = "llvmpipe JIT code (rasteriser and vertex shaders)"
           sum[key] += n }
         /PROGRAM TOTALS/ { n = $1; gsub(",", "", n); sum["TOTAL"] = n }
         END { for (k in sum) print sum[k] "\t" k }'
}

# Per frame: (long - short) / (long - short frames), and short / short frames.
per_frame() {  # name inclusive
  join -t $'\t' -a 2 -e 0 -o 0,1.2,2.2 \
    <(costs "$out/callgrind.out.$1.$short" "$2" | awk -F'\t' '{print $2 "\t" $1}' | sort -t $'\t' -k1,1) \
    <(costs "$out/callgrind.out.$1.$long" "$2" | awk -F'\t' '{print $2 "\t" $1}' | sort -t $'\t' -k1,1) |
    awk -F'\t' -v s="$short" -v l="$long" '{ printf "%12.1f %12.1f  %s\n", ($3 - $2) / (l - s) / 1000, $2 / s / 1000, $1 }'
}

frame_parts='TOTAL|start_thread|on_display|Dessin|ui_frame|ui_render|panels_frame|ImGui::NewFrame|ImGui::Render\(|ImGui::EndFrame|ImGui_ImplOpenGL2_RenderDrawData|ImGui_ImplGLUT_NewFrame|q4v::apply_light|q4v::apply_view|q4v_Material|glutSwapBuffers|events_apply|note_frame_time|malloc\.c:(malloc|calloc|free) |\?\?\?:operator new\(unsigned long\) |glGetIntegerv|glGetFloatv|glPushAttrib|glPopAttrib|glutMainLoopEvent |glClear |glutSolid|Draw\(\)'
for name in shown hidden bare; do
  echo "=== $program ${args[*]}, $name: thousands of instructions per frame (steady, then the first $short frames)"
  echo "  -- by library, own cost"
  per_frame "$name" no | sed 's/\(.*\)  .*\[\(.*\)\]$/\1  \2/' |
    awk '{ k = $3; for (i = 4; i <= NF; ++i) k = k " " $i; a[k] += $1; b[k] += $2 }
         END { for (k in a) printf "%12.1f %12.1f  %s\n", a[k], b[k], k }' | sort -rn | sed -n 1,8p
  echo "  -- the parts of a frame, inclusive"
  per_frame "$name" yes | grep -E "$frame_parts" | grep -v ' /usr/include/' | sed 's/ \[[^]]*\]$//' | sort -rn | sed -n 1,30p
done
echo "profiles in $out"
