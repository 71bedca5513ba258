#!/usr/bin/env bash
# The demo's work on a built tree: makes the demo recording (or takes the given file), finds
# the hum, cleans the file and draws the before/after report.
# usage: tools/demo/pipeline.sh BUILD_DIR OUT_DIR [FILE] [--seconds S]
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_DIR OUT_DIR [FILE] [--seconds S]" >&2
  exit 2
fi
build=$1
out=$2
shift 2
seconds=20
input=""
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    *) input=$1; shift ;;
  esac
done

mkdir -p "$out"
if [ -z "$input" ]; then
  input="$out/demo-hum.wav"
  "$build/tarvello_demo" "$input" --seconds "$seconds"
  echo "Demo recording: $input"
  echo "  ($seconds s of plucked strings over drifting 50 Hz mains hum with 15 harmonics, -40 dBFS)"
fi

name=$(basename "$input")
stem=${name%.*}
extension=${name##*.}
[ "$extension" = "$name" ] && extension=wav
cleaned="$out/$stem-clean.$extension"
picture="$out/report.png"

echo
echo "== tarvello detect"
"$build/tarvello" detect "$input" --quiet
echo
echo "== tarvello process (settings from the detection)"
"$build/tarvello" process "$input" "$cleaned" --frequency auto --harmonics auto --gain auto --quiet
echo
echo "== tarvello report"
report=$("$build/tarvello" report "$input" "$cleaned" -o "$picture" --quiet)
echo "$report"

removed=$(sed -n 's/^Hum, all harmonics: .*: \(at least \)\{0,1\}\(-\{0,1\}[0-9.]*\) dB removed$/\2/p' <<<"$report")
echo
echo "cleaned file: $cleaned"
echo "report picture: $picture"
echo "hum removed: $removed dB"
