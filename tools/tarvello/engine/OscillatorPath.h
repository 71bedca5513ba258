#pragma once
// Which build of the oscillator kernels runs: the fastest this CPU has, chosen at run time the
// way the notch bank chooses its kernels, or one named (to compare the paths).

#include "tools/tarvello/engine/OscillatorKernels.h"

#include <optional>
#include <string>

enum class OscillatorPath
{
    sse2,
    avx2,
    avx512
};

bool oscillatorPathAvailable(OscillatorPath path);
OscillatorPath fastestOscillatorPath();
const char* oscillatorPathName(OscillatorPath path);

struct OscillatorKernels
{
    DemodulateKernel demodulate;
    SynthesiseKernel synthesise;

    // Call only for a path that oscillatorPathAvailable allows.
    static OscillatorKernels of(OscillatorPath path);
};
