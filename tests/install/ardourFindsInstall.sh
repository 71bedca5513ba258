#!/bin/sh
# Ardour finds an install without being told where: after a user install into an empty home
# folder, Ardour's Lua session tool (neither LV2_PATH nor LXVST_PATH set) puts the LV2
# plug-in on a track; and its default VST 2 path holds the folders of a system install under
# /usr and /usr/local (it holds no folder in a home, so a user install reaches Ardour as LV2).
# Usage: ardourFindsInstall.sh BUILD_DIR
set -eu
build=$1
lua=/usr/bin/ardour7-lua
if [ ! -x "$lua" ]; then
  echo "$lua is missing: install the ardour package (scripts/test installs it)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"
unset LV2_PATH LXVST_PATH
cmake -DCMAKE_INSTALL_PREFIX="$work/prefix" -DTARVELLO_USER_INSTALL=ON \
  -P "$build/cmake_install.cmake" >/dev/null

cat >"$work/find.lua" <<LUA
AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:start(false)
print("vst path " .. ARDOUR.config():get_plugin_path_lxvst())
local s = create_session("$work/session", "find", 48000)
assert(s, "cannot create the session")
local track = s:new_audio_track(2, 2, nil, 1, "Hum", ARDOUR.PresentationInfo.max_order,
                                ARDOUR.TrackMode.Normal, true):front()
local p = ARDOUR.LuaAPI.new_plugin(s, "urn:norvane:tarvello", ARDOUR.PluginType.LV2, "")
assert(not p:isnil(), "Ardour does not find the user install's LV2 plug-in")
assert(track:add_processor_by_index(p, 0, nil, true), "cannot put Tarvello on the track")
print("found " .. p:display_name())
close_session()
LUA
"$lua" "$work/find.lua" >"$work/find.out" 2>&1 || { cat "$work/find.out" >&2; exit 1; }
grep -qx 'found Tarvello' "$work/find.out" || { cat "$work/find.out" >&2; exit 1; }
path=$(sed -n 's/^vst path //p' "$work/find.out")
for folder in /usr/lib/vst /usr/local/lib/vst; do
  case ":$path:" in
  *":$folder:"*) ;;
  *) echo "Ardour's VST 2 path ($path) lacks $folder, where a system install goes" >&2; exit 1 ;;
  esac
done
echo "Ardour finds the user install's LV2 plug-in; its VST 2 path holds the system folders"
