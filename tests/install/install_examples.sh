#!/usr/bin/env bash
# Installs the built toolkit into a fresh prefix, checks what landed there,
# builds the examples against it with find_package and with pkg-config,
# and runs each build's programs under a private Xvfb until they save a frame.
set -euo pipefail

while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build=$2 ;;
    --config) config=$2 ;;
    --source-dir) src=$2 ;;
    --work-dir) work=$2 ;;
    --artifacts-dir) artifacts=$2 ;;
    --png-check) png_check=$2 ;;
    --c-compiler) cc=$2 ;;
    --cxx-compiler) cxx=$2 ;;
    --libdir) libdir_rel=$2 ;;
    --includedir) includedir_rel=$2 ;;
    *) echo "install_examples: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
step() { echo "--- $*"; }

rm -rf "$work"
mkdir -p "$work" "$artifacts"
prefix=$work/prefix
warn_flags="-Wall -Wextra -Werror"
# Flags the library was built with that its users need too (sanitizers).
extra_flags=${Q4V_EXAMPLE_FLAGS:-}

step "install into $prefix"
cmake --install "$build" --config "$config" --prefix "$prefix" >"$work/install.log"
cat "$work/install.log"

# What a user of the library finds under the prefix, in the folders that
# GNUInstallDirs chose when the build was configured.
case "$libdir_rel$includedir_rel" in
  /*) echo "install_examples: the install folders must be relative to the prefix" >&2; exit 2 ;;
esac
libdir=$prefix/$libdir_rel
for f in "$includedir_rel/q4v.h" "$libdir_rel/cmake/q4v/q4vConfig.cmake" \
    "$libdir_rel/cmake/q4v/q4vConfigVersion.cmake" "$libdir_rel/cmake/q4v/q4vTargets.cmake" \
    "$libdir_rel/pkgconfig/q4v.pc"; do
  [ -f "$prefix/$f" ] || fail "$f was not installed"
done
real=$(find "$libdir" -maxdepth 1 -name 'libq4v.so.*.*.*' -type f | head -n 1)
[ -n "$real" ] || fail "no versioned libq4v.so.X.Y.Z in $libdir"
soname=$(readelf -d "$real" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
[ "$soname" = libq4v.so.0 ] || fail "soname is '$soname', expected libq4v.so.0"
[ "$(readlink "$libdir/libq4v.so.0")" = "$(basename "$real")" ] ||
  fail "libq4v.so.0 does not point to $(basename "$real")"
[ "$(readlink "$libdir/libq4v.so")" = libq4v.so.0 ] || fail "libq4v.so does not point to libq4v.so.0"
# Installed files must not lead back to the tree they were built in.
if grep -rlF -e "$src/toolkit" -e "$src/cmake" -e "$build/toolkit" \
    "$libdir/cmake" "$libdir/pkgconfig" "$prefix/$includedir_rel"; then
  fail "installed files refer to the source or build folder"
fi
if readelf -d "$real" | grep -E 'RPATH|RUNPATH'; then
  fail "the installed library keeps a run path"
fi

# One private X server for every run; -displayfd picks a free display.
xvfb_log=$work/xvfb.log
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$xvfb_log" &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || { cat "$xvfb_log" >&2; echo "Xvfb did not start" >&2; exit 1; }
display=:$(head -n 1 "$work/display")

# run <label> <program> <rules...>: draws three frames, saves the last one
# and checks the picture, the exit status and the program's streams.
run() {
  local label=$1 exe=$2 name
  shift 2
  name=$(basename "$exe")
  local shots=$work/shots/$label out=$work/$label-$name.out err=$work/$label-$name.err
  mkdir -p "$shots"
  step "run $label/$name"
  local status=0
  DISPLAY=$display MESA_DEBUG=1 Q4V_FRAMES=3 Q4V_CAPTURE_DIR=$shots \
    timeout 20 "$exe" >"$out" 2>"$err" </dev/null || status=$?
  cat "$out" "$err"
  [ "$status" -eq 0 ] || fail "$label/$name ended with status $status"
  if grep -E 'GL_INVALID|Mesa: User error|OpenGL error|Sanitizer|runtime error' "$err"; then
    fail "$label/$name reported errors"
  fi
  local png=$shots/$name-0001.png
  if [ -f "$png" ]; then
    cp "$png" "$artifacts/install-$label-$name.png"
    "$png_check" "$png" 640x480 "$@" || fail "$label/$name: the saved frame is not the scene"
  else
    fail "$label/$name saved no frame"
  fi
  # The exit callback ran, once.
  if [ "$name" = ring ] && [ "$(grep -cE '^ring: animation steps: [0-9]+$' "$out")" -ne 1 ]; then
    fail "ring did not report its animation steps once on exit"
  fi
}
# The teapot is gold on a blue tile; the ring holds many hues. Of the
# ported scenes: six gears of six hues from display lists; an unlit colour
# cube and wheel on a light background; an orange torus over a blue mirror.
teapot_rules=(scene\>=0.15 hue:43\>=0.04 hue:230\>=0.04)
ring_rules=(scene\>=0.05 hues\>=8)
lists_rules=(scene\>=0.1 hues\>=6)
unlit_rules=(scene\>=0.2 hue:0\>=0.01 hue:120\>=0.01 hue:240\>=0.01 hues\>=10)
reflection_rules=(scene\>=0.2 hue:30\>=0.03 hue:225\>=0.1)
# The curve editor: its plane and its cyan curve.
curve_rules=(scene\>=0.3 hue:197\>=0.002)
programs=(teapot curve ring lists unlit reflection)

step "the README shows the example that is built here"
awk '/^```c$/ { inside = 1; next } /^```$/ { inside = 0 } inside' "$src/README.md" >"$work/readme.c"
diff -u "$src/examples/teapot.c" "$work/readme.c" ||
  fail "the C program in README.md differs from examples/teapot.c"

step "build with find_package"
cmake -S "$src/examples" -B "$work/cmake-build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_C_FLAGS="$warn_flags $extra_flags" -DCMAKE_CXX_FLAGS="$warn_flags $extra_flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$extra_flags" >"$work/cmake-configure.log" ||
  { cat "$work/cmake-configure.log"; fail "configuring the examples failed"; }
if cmake --build "$work/cmake-build"; then
  for exe in "${programs[@]}"; do
    # The programs must load the installed library, not the built one.
    ldd "$work/cmake-build/$exe" | grep -F "libq4v.so.0 => $libdir/" >/dev/null ||
      fail "cmake/$exe does not load libq4v from $libdir: $(ldd "$work/cmake-build/$exe" | grep q4v)"
    rules=${exe}_rules[@]
    run cmake "$work/cmake-build/$exe" "${!rules}"
  done
else
  fail "building the examples with find_package failed"
fi

step "build with pkg-config"
mkdir -p "$work/pc-build"
export PKG_CONFIG_PATH=$libdir/pkgconfig
echo "cflags: $(pkg-config --cflags q4v)"
echo "libs:   $(pkg-config --libs q4v)"
if make -C "$work/pc-build" -f "$src/examples/Makefile" CC="$cc" CXX="$cxx" \
    CFLAGS="-O2 $warn_flags $extra_flags" CXXFLAGS="-O2 $warn_flags $extra_flags" \
    LDFLAGS="$extra_flags"; then
  export LD_LIBRARY_PATH=$libdir
  for exe in "${programs[@]}"; do
    ldd "$work/pc-build/$exe" | grep -F "libq4v.so.0 => $libdir/" >/dev/null ||
      fail "pkg-config/$exe does not load libq4v from $libdir"
    rules=${exe}_rules[@]
    run pkg-config "$work/pc-build/$exe" "${!rules}"
  done
  unset LD_LIBRARY_PATH
else
  fail "building the examples with pkg-config failed"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installed, built and ran all ${#programs[@]} programs both ways"
