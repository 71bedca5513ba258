#!/bin/sh
# jalv, the console LV2 host, on a private JACK server with the dummy driver: it runs
# Tarvello, takes a control from its prompt, and restores a state saved by lilv (jalv's
# console has no save command; lilv is what it saves and loads with).
# Usage: jalvState.sh BUNDLE STATE_TOOL
set -eu
bundle=$1
state_tool=$2
work=$(mktemp -d)
server="tarvello-test-$$"
jack_pid=""
cleanup() {
  [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "jalvState: $*" >&2; exit 1; }

mkdir "$work/lv2"
ln -s "$bundle" "$work/lv2/tarvello.lv2"
export LV2_PATH="$work/lv2"
export JACK_DEFAULT_SERVER="$server"
export JACK_NO_AUDIO_RESERVATION=1

jackd --no-realtime -n "$server" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jack_pid=$!
tries=0
until jack_lsp >/dev/null 2>&1; do
  tries=$((tries + 1))
  [ $tries -gt 100 ] && { cat "$work/jackd.log" >&2; fail "the JACK server did not start"; }
  kill -0 "$jack_pid" 2>/dev/null || { cat "$work/jackd.log" >&2; fail "jackd exited"; }
  sleep 0.1
done

# Runs jalv with the given options, feeding it prompt commands a little apart, and prints
# what it said.
run_jalv() {
  commands=$1
  shift
  { sleep 1; printf '%s\n' "$commands" | while IFS= read -r line; do
      printf '%s\n' "$line"; sleep 0.3; done; sleep 0.5; } |
    timeout 20 jalv -x -n tarvello-jalv "$@" urn:norvane:tarvello >"$work/jalv.out" 2>&1 || true
  cat "$work/jalv.out"
}

out=$(run_jalv "controls
gain = 12.5
controls")
echo "$out" | grep -q "Block length: 256 frames" || fail "jalv did not run on the server: $out"
echo "$out" | grep -q "^> gain = 12.500000" || echo "$out" | grep -q "gain = 12.500000" ||
  fail "the control was not set: $out"

"$state_tool" save "$work/saved" 63.2 59.87 8 || fail "lilv could not save the state"
grep -q "bankChunk" "$work/saved/state.ttl" || fail "the saved state holds no chunk"
out=$(run_jalv "controls" -l "$work/saved")
for expected in "gain = 63.200001" "frequency = 59.869999" "harmonics = 8.000000"; do
  echo "$out" | grep -q "$expected" || fail "jalv did not restore '$expected': $out"
done

# The chunk itself comes back whole: restored into a new instance and saved again, the
# state is the same.
"$state_tool" resave "$work/saved" "$work/again" || fail "lilv could not restore the state"
diff "$work/saved/state.ttl" "$work/again/state.ttl" >&2 || fail "the restored state differs"
echo "jalv ran Tarvello, set a control and restored its saved state"
