#!/usr/bin/env bash
# Lists every C and C++ file of the source tree that does not follow the
# house style, with what clang-format would change, and fails if there is one.
#   format_check.sh <clang-format> <source folder>
set -uo pipefail
format=$1
root=$2
cd "$root" || exit 2
# The files git knows, when the tree is a clone; otherwise every such file
# outside build folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard -- \
        '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
else
    mapfile -t files < <(find . \( -name 'build*' -o -name '.*' \) -prune -o -type f \
        \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) \
        -print | sed 's|^\./||' | sort)
fi
if [ "${#files[@]}" -eq 0 ]; then
    echo "no C or C++ files under $root"
    exit 1
fi
bad=()
for f in "${files[@]}"; do
    [ -f "$f" ] || continue
    if ! "$format" --style=file "$f" | cmp -s - "$f"; then
        bad+=("$f")
        "$format" --style=file "$f" | diff -u "$f" - | head -n 20
    fi
done
if [ "${#bad[@]}" -gt 0 ]; then
    echo "${#bad[@]} of ${#files[@]} files do not follow .clang-format (clang-format -i FILE):"
    printf '  %s\n' "${bad[@]}"
    exit 1
fi
echo "${#files[@]} files follow .clang-format"
