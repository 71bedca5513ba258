#!/bin/sh
# The libraries each plug-in library names as NEEDED: the LV2 DSP library loads in a host
# without any GUI library (a headless host, a server), while the VST 2 library and the LV2 UI
# library carry the editor and so the GUI kit's libraries.
# Usage: linkedLibraries.sh VST2_LIBRARY LV2_DSP_LIBRARY LV2_UI_LIBRARY
set -eu
fail() { echo "linkedLibraries: $*" >&2; exit 1; }

needed() {
  readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'
}

gui='^lib(cairo|xcb|X11|Xext|Xrender|png|fontconfig|freetype|pixman)'
# What the DSP library may need: the C and C++ runtimes, expat and Crypto++ for the UI
# description, and a sanitizer's runtime in a sanitized build.
runtime='^lib(c|m|stdc\+\+|gcc_s|expat|crypto\+\+|asan|ubsan|tsan)\.so'

dsp=$(needed "$2")
[ -n "$dsp" ] || fail "readelf found no NEEDED entry in $2"
echo "$dsp" | grep -Eq "$gui" && fail "the LV2 DSP library needs GUI libraries: $(echo $dsp)"
unexpected=$(echo "$dsp" | grep -Ev "$runtime" || true)
[ -z "$unexpected" ] || fail "the LV2 DSP library needs more than its runtime: $(echo $unexpected)"

for library in "$1" "$3"; do
  list=$(needed "$library")
  for expected in libcairo libxcb.so libpng; do
    echo "$list" | grep -q "^$expected" || fail "$library does not need $expected: $(echo $list)"
  done
done
echo "LV2 DSP library: $(echo $dsp)"
