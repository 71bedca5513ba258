#!/usr/bin/env bash
# tarvello process on emulated older CPUs writes the same file as on this machine: on an
# x86-64 with nothing beyond SSE2 the plug-in loads and takes the SSE2 kernels, on a Haswell
# (AVX2, no AVX-512) the AVX2 ones, and both get the same bits.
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
for cpu in qemu64 Haswell; do
    "$qemu" -cpu "$cpu" "$tarvello" process "$work/in.wav" "$work/$cpu.wav" "${settings[@]}" \
        2> >(grep -v "TCG doesn't support requested feature" >&2)
    cmp "$work/here.wav" "$work/$cpu.wav"
done
