#!/usr/bin/env bash
# tarvello process on an emulated x86-64 CPU with nothing beyond SSE2 writes the same file as
# on this machine: the plug-in loads there, takes the SSE2 kernels and gets the same bits.
# Usage: baseline-cpu-process.sh QEMU TARVELLO TARVELLO_DEMO
set -euo pipefail
qemu=$1
tarvello=$2
demo=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$demo" "$work/in.wav" --seconds 2
settings=(--frequency 50 --harmonics 16 --dither none --quiet)
"$tarvello" process "$work/in.wav" "$work/here.wav" "${settings[@]}"
"$qemu" -cpu qemu64 "$tarvello" process "$work/in.wav" "$work/baseline.wav" "${settings[@]}"
cmp "$work/here.wav" "$work/baseline.wav"
