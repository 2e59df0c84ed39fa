#!/usr/bin/env bash
# Builds the project and runs one program: scripts/run.sh [primer|bistro|showcase]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=${1:-showcase}
case "$program" in
  primer|bistro|showcase) ;;
  *) echo "usage: scripts/run.sh [primer|bistro|showcase]" >&2; exit 2 ;;
esac
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target "$program"
exec "$root/build/$program/$program"
