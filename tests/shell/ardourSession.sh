#!/bin/sh
# A session in a real host: Ardour's Lua session tool, on its Dummy audio backend, creates a
# session with Tarvello on a track, sets the three parameters and saves; a second process
# loads the session, must read the same three values, and saves again: both saves must hold
# the same chunk, whose current program carries the values set.
# For the VST 2 plug-in a third process switches to another of its programs and then
# restores a preset of the host's (a program chunk): after each, the values the session
# saves for the three parameters (the host's own copy, behind its generic view and its
# automation lanes) must be those the plug-in holds.
# Usage: ardourSession.sh vst Tarvello.so | ardourSession.sh lv2 tarvello.lv2
set -eu
format=$1
plugin=$2
lua=/usr/bin/ardour7-lua
scanner=/usr/lib/ardour7/ardour-vst-scanner
for tool in "$lua" "$scanner"; do
  if [ ! -x "$tool" ]; then
    echo "$tool is missing: install the ardour package (scripts/test installs it)" >&2
    exit 1
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"
session="$work/session"

case $format in
vst)
  mkdir "$work/vst"
  cp "$plugin" "$work/vst/Tarvello.so"
  # The Lua tool does not scan: it takes the scanner's cache, but only when the cache is
  # newer than the library, and the cache's time has whole seconds only.
  touch -d '1 minute ago' "$work/vst/Tarvello.so"
  LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f "$work/vst/Tarvello.so" >/dev/null
  export LXVST_PATH="$work/vst"
  name=Tarvello
  type=LXVST
  # VST 2 parameters are normalised.
  values="0.25, 0.6, 1.0"
  expected=3e8000003f19999a3f800000
  # The session file holds the chunk.
  chunk() { grep -o '<chunk[^>]*>[^<]*</chunk>' "$session/hum.ardour" | sed 's/<[^>]*>//g' || true; }
  # The third program holds the defaults; the host's preset is restored over other values.
  program=VST:1263949874:0002
  other="0.75, 0.1, 0.5"
  ;;
lv2)
  mkdir "$work/lv2"
  ln -s "$plugin" "$work/lv2/tarvello.lv2"
  export LV2_PATH="$work/lv2"
  name=urn:norvane:tarvello
  type=LV2
  # LV2 controls are in the parameters' units: 61.5 dB, 59.87 Hz and 8 harmonics are
  # 61.5 / 74, (59.87 - 40) / 30 and the middle selector position once normalised.
  values="61.5, 59.87, 8"
  expected=3f54c1bb3f298ead3f000000
  program=
  other=
  # Each save writes a new state folder of the plug-in; the chunk is in its state.ttl.
  chunk() {
    state=$(ls -td "$session"/plugins/*/state* 2>/dev/null | head -n 1)
    [ -n "$state" ] || return 0
    sed -n '/bankChunk/,/"""/p' "$state/state.ttl" | tr -d ' \t\n' |
      sed 's/.*"""\(.*\)""".*/\1/'
    echo
  }
  ;;
*)
  echo "usage: ardourSession.sh vst|lv2 PLUGIN" >&2
  exit 2
  ;;
esac

# The engine runs, so that the plug-in processes (LV2 instances take their controls' values
# when they run).
start_engine='AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:set_sample_rate(48000)
AudioEngine:start(false)'

cat >"$work/create.lua" <<EOF
$start_engine
local s = create_session("$session", "hum", 48000)
assert(s, "cannot create the session")
local track = s:new_audio_track(2, 2, nil, 1, "Hum", ARDOUR.PresentationInfo.max_order,
                                ARDOUR.TrackMode.Normal, true):front()
local p = ARDOUR.LuaAPI.new_plugin(s, "$name", ARDOUR.PluginType.$type, "")
assert(not p:isnil(), "the host does not know Tarvello")
assert(track:add_processor_by_index(p, 0, nil, true), "cannot put Tarvello on the track")
local values = {$values}
for i, v in ipairs(values) do
  assert(ARDOUR.LuaAPI.set_processor_param(p, i - 1, v), "cannot set parameter " .. (i - 1))
end
for i, v in ipairs(values) do
  local read = ARDOUR.LuaAPI.get_processor_param(p, i - 1, true)
  assert(math.abs(read - v) < 1e-5, "parameter " .. (i - 1) .. " reads " .. read)
  print(string.format("value %d %.9g", i - 1, read))
end
ARDOUR.LuaAPI.usleep(300000)
s:save_state("", false, false, false, false, false)
close_session()
EOF

cat >"$work/reload.lua" <<EOF
$start_engine
local s = load_session("$session", "hum")
assert(s, "cannot load the session")
local track = s:route_by_name("Hum")
assert(not track:isnil(), "the track is missing")
local p = track:nth_plugin(0)
assert(not p:isnil() and p:display_name() == "Tarvello", "Tarvello is missing from the track")
for i = 0, 2 do
  print(string.format("value %d %.9g", i, ARDOUR.LuaAPI.get_processor_param(p, i, true)))
end
ARDOUR.LuaAPI.usleep(300000)
s:save_state("", false, false, false, false, false)
close_session()
EOF

cat >"$work/switch.lua" <<EOF
$start_engine
local s = load_session("$session", "hum")
assert(s, "cannot load the session")
local p = s:route_by_name("Hum"):nth_plugin(0)
local plug = p:to_insert():plugin(0)
local function report(stage)
  for i = 0, 2 do
    print(string.format("%s %d %.9g", stage, i, ARDOUR.LuaAPI.get_processor_param(p, i, true)))
  end
  s:save_state(stage, false, false, false, false, false)
end
local program = plug:preset_by_uri("$program")
assert(program and program.valid and plug:load_preset(program), "cannot switch programs")
report("program")
local preset = plug:save_preset("Session test")
assert(preset.valid, "cannot save a preset")
for i, v in ipairs({$other}) do
  assert(ARDOUR.LuaAPI.set_processor_param(p, i - 1, v), "cannot set parameter " .. (i - 1))
end
assert(plug:load_preset(preset), "cannot restore the preset")
report("preset")
close_session()
EOF

# "index value" of the three parameters as the session snapshot $1 saved them.
saved_values() {
  grep -o '<Controllable [^>]* value="[^"]*" parameter="[0-2]"' "$session/$1.ardour" |
    sed 's/.* value="\([^"]*\)" parameter="\([0-2]\)"/\2 \1/'
}

"$lua" "$work/create.lua" >"$work/create.out" 2>&1 || { cat "$work/create.out" >&2; exit 1; }
grep '^value ' "$work/create.out" >"$work/created"
chunk >"$work/created.chunk"
"$lua" "$work/reload.lua" >"$work/reload.out" 2>&1 || { cat "$work/reload.out" >&2; exit 1; }
grep '^value ' "$work/reload.out" >"$work/reloaded"
chunk >"$work/reloaded.chunk"

status=0
if [ "$(wc -l <"$work/created")" -ne 3 ] || ! cmp -s "$work/created" "$work/reloaded"; then
  echo "the reloaded session reads other parameter values:" >&2
  diff "$work/created" "$work/reloaded" >&2 || true
  status=1
fi
if [ "$(grep -c . "$work/created.chunk")" -ne 1 ]; then
  echo "the saved session holds no single chunk of Tarvello" >&2
  status=1
elif ! cmp -s "$work/created.chunk" "$work/reloaded.chunk"; then
  echo "the session saved after reloading holds another chunk" >&2
  status=1
fi
# The bank's current program (0) starts with the three values as big-endian floats.
held=$(base64 -d <"$work/created.chunk" | od -An -tx1 -N12 | tr -d ' \n')
if [ "$held" != "$expected" ]; then
  echo "the chunk's current program holds $held, not $expected ($values)" >&2
  status=1
fi
if [ -n "$program" ]; then
  "$lua" "$work/switch.lua" >"$work/switch.out" 2>&1 || { cat "$work/switch.out" >&2; exit 1; }
  for stage in program preset; do
    grep "^$stage " "$work/switch.out" | cut -d' ' -f2- >"$work/$stage.plugin"
    saved_values "$stage" >"$work/$stage.saved"
    if [ "$(wc -l <"$work/$stage.plugin")" -ne 3 ] ||
       ! awk 'NR == FNR { held[$1] = $2; next }
              $1 in held && (held[$1] - $2)^2 < 1e-12 { matched++ }
              END { exit matched != 3 }' "$work/$stage.plugin" "$work/$stage.saved"; then
      echo "after the $stage change the session saved values other than the plug-in's:" >&2
      echo "plug-in:" >&2; cat "$work/$stage.plugin" >&2
      echo "session:" >&2; cat "$work/$stage.saved" >&2
      status=1
    fi
  done
fi
exit $status
