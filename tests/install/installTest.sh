#!/bin/sh
# `cmake --install` as a user and as a system: the VST 2 plug-in, the LV2 bundle and the
# command line land where hosts and shells look, and Debian's LV2 tools find the bundle.
# Usage: installTest.sh BUILD_DIR
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "installTest: $*" >&2; exit 1; }

expect() { [ -e "$1" ] || fail "$1 was not installed"; }

mkdir -p "$work/system/home"
HOME="$work/system/home" cmake -DCMAKE_INSTALL_PREFIX="$work/system/prefix" \
  -DTARVELLO_USER_INSTALL=OFF -P "$build/cmake_install.cmake" >/dev/null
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

LV2_PATH="$work/user/home/.lv2" lv2ls | grep -qx 'urn:norvane:tarvello' ||
  fail "lv2ls does not find the installed bundle"
echo "installed as a system and as a user"
