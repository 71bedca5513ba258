#!/bin/sh
# Ardour's VST2 scanner loads the plug-in and writes what it saw to its cache; the cache must
# name Tarvello by Norvane International with 2 inputs, 2 outputs and in-place processing.
set -eu
plugin=$1
scanner=/usr/lib/ardour7/ardour-vst-scanner
if [ ! -x "$scanner" ]; then
  echo "$scanner is missing: install the ardour package (scripts/test installs it)" >&2
  exit 1
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f "$plugin"
cache=$(find "$home/.cache/ardour7/vst" -name '*.v2i' 2>/dev/null | head -n 1)
if [ -z "$cache" ]; then
  echo "the scanner wrote no cache file for $plugin" >&2
  exit 1
fi
cat "$cache"
status=0
for attribute in 'id="1263949874"' 'name="Tarvello"' 'creator="Norvane International"' \
    'category="Effect"' 'n_inputs="2"' 'n_outputs="2"' 'can_process_replace="1"'; do
  if ! grep -q "<VST2Info [^>]*$attribute" "$cache"; then
    echo "the scanner's cache lacks $attribute" >&2
    status=1
  fi
done
exit $status
