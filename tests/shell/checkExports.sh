#!/bin/sh
# Fails unless the plug-in library exports exactly the entry names hosts look up.
set -eu
plugin=$1
expected=$(printf '%s\n' MAIN VSTPluginMain main | LC_ALL=C sort)
actual=$(nm -D --defined-only "$plugin" | awk '{ print $NF }' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
  echo "$plugin exports symbols beyond the entry names:" >&2
  printf '%s\n' "$actual" | grep -vxF -e MAIN -e VSTPluginMain -e main >&2 || true
  exit 1
fi
echo "$plugin exports only: $(echo $actual)"
