#!/bin/sh
# Qtractor's plug-in scanner loads the plug-in, queries it and unloads it, then prints one
# descriptor line: type|name|audio in:out|MIDI in:out|controls in:out|features|path|index|id.
# Tarvello must show up as a VST effect with 2 in / 2 out, 3 controls, an editor (GUI), its
# state kept in chunks (EXT) and real-time processing (RT), under its own ID. No window
# system is needed (offscreen).
set -eu
plugin=$1
scanner=/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan
if [ ! -x "$scanner" ]; then
  echo "$scanner is missing: install the qtractor package (scripts/test installs it)" >&2
  exit 1
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# Twice in one run, as a rescan does: the second load must answer like the first.
output=$(printf 'VST2:%s\nVST2:%s\n' "$plugin" "$plugin" |
  HOME=$home QT_QPA_PLATFORM=offscreen "$scanner")
echo "$output"
expected="VST|Tarvello|2:2|0:0|3:0|GUI,EXT,RT|$plugin|0|0x4b565832"
lines=$(printf '%s\n' "$output" | grep -c -x -F "$expected" || true)
if [ "$lines" -ne 2 ]; then
  echo "expected the scanner to print twice: $expected" >&2
  exit 1
fi
