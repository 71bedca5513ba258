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

# Waits (up to 20 s) until jalv has shown its prompt "> " COUNT times: it shows it once it
# is running and again after each command it has carried out.
wait_for_prompts() {
  tries=0
  until [ "$(grep -c '^> ' "$work/jalv.out")" -ge "$1" ]; do
    tries=$((tries + 1))
    [ $tries -le 400 ] && kill -0 "$jalv_pid" 2>/dev/null || return 1
    sleep 0.05
  done
}

# Runs jalv with the given options, gives it the prompt commands one at a time, each once it
# is ready for it, and prints what it said. Its output is unbuffered so that its prompts show
# as they come.
run_jalv() {
  commands=$1
  shift
  rm -f "$work/jalv.in"
  mkfifo "$work/jalv.in"
  : >"$work/jalv.out"
  timeout 60 stdbuf -o0 jalv -x -n tarvello-jalv "$@" urn:norvane:tarvello \
    <"$work/jalv.in" >"$work/jalv.out" 2>&1 &
  jalv_pid=$!
  exec 3>"$work/jalv.in"
  prompts=1
  if wait_for_prompts $prompts; then
    while IFS= read -r line; do
      printf '%s\n' "$line" >&3
      prompts=$((prompts + 1))
      wait_for_prompts $prompts || break
    done <<EOF
$commands
EOF
  fi
  # The end of its input makes jalv quit.
  exec 3>&-
  wait "$jalv_pid" || true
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
