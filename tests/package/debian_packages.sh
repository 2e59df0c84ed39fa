#!/usr/bin/env bash
# Builds the three Debian packages from the source tree in a fresh build folder and
# fails on any lintian error or warning that the packages do not override
# (their overrides files give each reason), and on what lintian leaves alone:
# maintainer scripts, the shlibs version constraint, the changelog's version.
set -euo pipefail

while [ $# -gt 0 ]; do
  case "$1" in
    --source-dir) src=$2 ;;
    --work-dir) work=$2 ;;
    --version) version=$2 ;;
    --c-compiler) cc=$2 ;;
    --cxx-compiler) cxx=$2 ;;
    *) echo "debian_packages: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
step() { echo "--- $*"; }

rm -rf "$work"
mkdir -p "$work"
build=$work/build

step "build the packages in $build"
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DQ4V_BUILD_TESTS=OFF -DQ4V_BUILD_BENCH=OFF \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; exit 1; }
# A configure warning here is a packaging fault (e.g. a changelog behind the version).
if grep -q "CMake Warning" "$work/configure.log"; then
  cat "$work/configure.log"
  fail "configuring warned"
fi
cmake --build "$build" -j4 >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log"; exit 1; }
(cd "$build" && cpack -G DEB) >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
if grep -qi "warning" "$work/cpack.log"; then
  cat "$work/cpack.log"
  fail "cpack warned"
fi

arch=$(dpkg --print-architecture)
runtime=$build/libq4v0_${version}-1_${arch}.deb
dev=$build/libq4v-dev_${version}-1_${arch}.deb
python=$build/python3-q4v_${version}-1_all.deb
for deb in "$runtime" "$dev" "$python"; do
  [ -f "$deb" ] || { ls "$build"/*.deb >&2 || true; fail "$(basename "$deb") was not made"; }
done
[ "$failures" -eq 0 ] || exit 1

step "lintian"
# Errors and warnings fail; the packages' own overrides files say why a tag
# does not apply. Informational tags are printed for a reader but pass. (With
# --show-overrides lintian counts the overridden tags too, so the verdict
# comes from a run without it.)
lintian --show-overrides "$runtime" "$dev" "$python" 2>&1 || true
lintian --fail-on error,warning "$runtime" "$dev" "$python" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; fail "lintian found errors or warnings"; }

field() { dpkg-deb -f "$1" "$2"; }

step "control files"
for deb in "$runtime" "$dev" "$python"; do
  name=$(basename "$deb")
  ctl=$work/control-${name%%_*}
  dpkg-deb -e "$deb" "$ctl"
  # The loader's cache is refreshed by the ldconfig trigger; nothing else needs
  # to run when the packages are installed or removed.
  for script in preinst postinst prerm postrm; do
    [ ! -e "$ctl/$script" ] || fail "$name has a $script script"
  done
  [ "$(field "$deb" Source)" = q4v ] || fail "$name: Source is '$(field "$deb" Source)', expected q4v"
  [ "$(field "$deb" Version)" = "${version}-1" ] || fail "$name: Version is $(field "$deb" Version)"
  # The latest changelog entry is the version being packaged.
  doc=$(field "$deb" Package)
  top=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/doc/$doc/changelog.Debian.gz" |
    gzip -dc | head -n 1 || true)
  case "$top" in
    "q4v (${version}-1) "*) ;;
    *) fail "$name: changelog starts with '$top'" ;;
  esac
done

ctl=$work/control-libq4v0
[ "$(cat "$ctl/triggers")" = "activate-noawait ldconfig" ] ||
  fail "libq4v0 triggers: '$(cat "$ctl/triggers" 2>/dev/null)'"
# Programs built against this version run with any later one of the same
# soname, so the shlibs entry asks for this version or later, not exactly it.
expected_shlibs="libq4v 0 libq4v0 (>= ${version})"
[ "$(cat "$ctl/shlibs")" = "$expected_shlibs" ] ||
  fail "libq4v0 shlibs is '$(cat "$ctl/shlibs" 2>/dev/null)', expected '$expected_shlibs'"
# The runtime dependencies are read from the library: it is linked with GLUT.
field "$runtime" Depends | grep -q 'libglut' ||
  fail "libq4v0 does not depend on GLUT: $(field "$runtime" Depends)"
field "$dev" Depends | grep -qF "libq4v0 (= ${version}-1)" ||
  fail "libq4v-dev does not depend on libq4v0 of its own version: $(field "$dev" Depends)"

# The Python package: the module where Debian's python3 reads packages, the
# installed library named by its full path, no byte code, and the library of
# this version or later asked for.
field "$python" Depends | grep -qF "libq4v0 (>= ${version})" ||
  fail "python3-q4v does not depend on libq4v0 (>= ${version}): $(field "$python" Depends)"
field "$python" Depends | grep -q 'python3-opengl' ||
  fail "python3-q4v does not depend on python3-opengl: $(field "$python" Depends)"
files=$(dpkg-deb -c "$python" | awk '{print $6}')
for f in __init__.py _docs.py _location.py py.typed; do
  echo "$files" | grep -qx "./usr/lib/python3/dist-packages/q4v/$f" ||
    fail "python3-q4v lacks /usr/lib/python3/dist-packages/q4v/$f"
done
! echo "$files" | grep -q '\.pyc$' || fail "python3-q4v ships byte code"
location=$(dpkg-deb --fsys-tarfile "$python" | tar -xO ./usr/lib/python3/dist-packages/q4v/_location.py)
echo "$location" | grep -qx "LIBRARY = \"/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/libq4v.so.0\"" ||
  fail "python3-q4v's _location.py: $location"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all three packages pass"
