#!/usr/bin/env bash
# The verdicts of bench/counts.sh's table, from the results of a made-up
# run: a case within its target is met, one past it SHORT, and one whose
# side failed or left no figure FAILED, never met; the last line counts
# the targets met among all the lines shown.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=$(mktemp -d /tmp/q4v-counts-test-XXXXXX)
trap 'rm -rf "$dir"' EXIT
echo "25000000 4.8" >"$dir/shown.res"
echo "25300000 6.4" >"$dir/bare_showcase.res"
echo "failed 6.5" >"$dir/hidden.res"                 # its counted run failed
echo "30600000 10.6" >"$dir/recording.res"          # 1.22 of shown: past 1.20
echo "236000000 239" >"$dir/first_warm_bare_primer.res"  # the primer side left nothing
printf '%s\n' "10000 2 6700000 11500000 0.58 <= 2 met" >"$dir/framing.txt"
table=$(COUNTS_PARTS="" COUNTS_OUT="$dir" bash "$root/bench/counts.sh" "$dir/no-build")
echo "$table"
fail=0
expect() {  # pattern of the case, verdict
  local got
  got=$(grep -E "^$1 " <<<"$table" | grep -oE ' (met|SHORT|FAILED) ' | tr -d ' ' || true)
  if [ "$got" != "$2" ]; then
    echo "FAIL: \"$1\" has verdict \"$got\", not \"$2\""
    fail=1
  fi
}
expect "still frame, controls shown" met
expect "still frame, controls hidden" FAILED
expect "camera dragged, controls shown" FAILED  # no side of its own at all
expect "recording an mp4" SHORT
expect "first frame, warm cache, primer" FAILED
expect "F8 at 10000 vertices" met
expect "F8 at 1M vertices, peak" FAILED
grep -qx "targets met: 2 of 7" <<<"$table" || { echo "FAIL: the count of targets met"; fail=1; }
[ "$fail" = 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit "$fail"
