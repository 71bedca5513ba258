#!/bin/sh
# `cmake --install` as a user and as a system: the VST 2 plug-in, the LV2 bundle and the
# command line land where hosts and shells look, Debian's LV2 tools find a user install
# without LV2_PATH, and a prefix in the home folder without a user install is warned about.
# Usage: installTest.sh BUILD_DIR
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "installTest: $*" >&2; exit 1; }

expect() { [ -e "$1" ] || fail "$1 was not installed"; }

mkdir -p "$work/system/home"
HOME="$work/system/home" cmake -DCMAKE_INSTALL_PREFIX="$work/system/prefix" \
  -DTARVELLO_USER_INSTALL=OFF -P "$build/cmake_install.cmake" >/dev/null 2>"$work/system.err"
! grep -q TARVELLO_USER_INSTALL "$work/system.err" || fail "a system install was warned about"
for f in lib/vst/Tarvello.so lib/lv2/tarvello.lv2/manifest.ttl lib/lv2/tarvello.lv2/tarvello.so \
         lib/lv2/tarvello.lv2/tarvello_ui.so bin/tarvello; do
  expect "$work/system/prefix/$f"
done
[ -z "$(ls -A "$work/system/home")" ] || fail "a system install wrote into the home folder"

mkdir -p "$work/user/home"
HOME="$work/user/home" cmake -DCMAKE_INSTALL_PREFIX="$work/user/prefix" \
  -DTARVELLO_USER_INSTALL=ON -P "$build/cmake_install.cmake" >/dev/null
expect "$work/user/home/.vst/Tarvello.so"
expect "$work/user/home/.lv2/tarvello.lv2/tarvello.ttl"
expect "$work/user/prefix/bin/tarvello"
[ ! -e "$work/user/prefix/lib/vst" ] || fail "a user install wrote the plug-in into the prefix"

# LV2 hosts find the user install without being told: lilv's default path starts at ~/.lv2.
bundle=$(env -u LV2_PATH HOME="$work/user/home" lv2info urn:norvane:tarvello |
  sed -n 's/^[[:space:]]*Bundle:[[:space:]]*//p' | head -n 1)
[ "$bundle" = "file://$work/user/home/.lv2/tarvello.lv2/" ] ||
  fail "lv2info finds the user install's bundle at '$bundle'"

# A prefix in the home folder without a user install is said to be where no host looks.
mkdir -p "$work/mistaken/home"
HOME="$work/mistaken/home" cmake -DCMAKE_INSTALL_PREFIX="$work/mistaken/home/.local" \
  -P "$build/cmake_install.cmake" >/dev/null 2>"$work/mistaken.err"
grep -q 'where no host looks' "$work/mistaken.err" &&
  grep -q -- '-DTARVELLO_USER_INSTALL=ON' "$work/mistaken.err" ||
  fail "installing into a prefix in the home folder gave no warning: $(cat "$work/mistaken.err")"
echo "installed as a system and as a user"
