#pragma once

// The routines that can run a harmonic notch bank: the plain per-notch reference, and the
// wavefront kernels for each x86 instruction set, all of them bit for bit the same.
enum class NotchPath
{
    reference,
    sse2,
    avx2,
    avx512
};

// Whether this CPU (and the system's saving of its vector registers) runs `path`.
bool notchPathAvailable(NotchPath path);

// The path a new bank takes: the fastest this CPU runs, or the reference in a build with
// TARVELLO_REFERENCE_NOTCHES. Call it off the audio thread; the answer never changes.
NotchPath defaultNotchPath();

const char* notchPathName(NotchPath path);
