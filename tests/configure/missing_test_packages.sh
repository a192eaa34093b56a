#!/usr/bin/env bash
# Configures the source tree as on a machine without the tests' libraries,
# each hidden in turn: libvterm from pkg-config (a pkg-config folder that
# holds ncurses' files alone) and GoogleTest from find_package. Each time the
# configure step must stop with the one message that names both Debian
# packages and -DSUITE_BUILD_TESTS=OFF, and the library that is missing;
# with both hidden and -DSUITE_BUILD_TESTS=OFF it must succeed.
#
#   missing_test_packages.sh SOURCE_DIR CXX_COMPILER
set -euo pipefail
source_dir=$1
compiler=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

mkdir "$work/pkgconfig"
for module in tinfo ncurses ncursesw; do
  folder=$(pkg-config --variable=pcfiledir "$module" 2>/dev/null) || continue
  cp "$folder/$module.pc" "$work/pkgconfig/"
done
[[ -f $work/pkgconfig/tinfo.pc ]] || fail "pkg-config finds no tinfo.pc to keep"
! PKG_CONFIG_LIBDIR=$work/pkgconfig pkg-config --exists vterm || fail "libvterm is still visible"

configure() {
  local name=$1
  shift
  PKG_CONFIG_LIBDIR=$work/pkgconfig cmake -S "$source_dir" -B "$work/$name" \
    -DCMAKE_CXX_COMPILER="$compiler" "$@" >"$work/$name.log" 2>&1
}

# A configuration that must stop, and what its message must say.
expect_stop() {
  local name=$1 missing=$2
  shift 2
  if configure "$name" "$@"; then
    cat "$work/$name.log" >&2
    fail "$name: the configuration went on without $missing"
  fi
  local text
  text=$(tr -s ' \n' '  ' <"$work/$name.log")
  for wanted in "$missing" "apt-get install libgtest-dev libvterm-dev" "-DSUITE_BUILD_TESTS=OFF"; do
    [[ $text == *"$wanted"* ]] || { cat "$work/$name.log" >&2; fail "$name: the message does not say '$wanted'"; }
  done
  echo "$name: stops and says what to install"
}

expect_stop no-vterm "libvterm (libvterm-dev)"
expect_stop no-gtest "GoogleTest (libgtest-dev)" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
configure programs-alone -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DSUITE_BUILD_TESTS=OFF ||
  { cat "$work/programs-alone.log" >&2; fail "-DSUITE_BUILD_TESTS=OFF does not configure without them"; }
echo "programs-alone: configures with -DSUITE_BUILD_TESTS=OFF"
