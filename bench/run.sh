#!/usr/bin/env bash
# Builds the programs in release mode and prints the benchmark's table:
#   bench/run.sh [rounds]       (default 3 rounds, about 5 minutes)
# The build goes to build-bench/ (or $Q4V_BENCH_BUILD).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${Q4V_BENCH_BUILD:-$root/build-bench}
"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQ4V_BUILD_TESTS=OFF -DQ4V_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target primer bistro showcase manycontrols q4v_bench \
  bare_primer bare_bistro bare_showcase bare_manycontrols framediff >/dev/null
exec "$build/bench/q4v_bench" "$build" "$@"
