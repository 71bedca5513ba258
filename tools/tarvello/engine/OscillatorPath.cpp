/*
 * Ties each oscillator path to its kernels and to the notch bank's check of what the CPU can run.
 * The fastest path is found by asking that check from the widest set down, and its result can then
 * go to OscillatorKernels::of().
 */
#include "tools/tarvello/engine/OscillatorPath.h"

#include "dsp/NotchPath.h"

bool oscillatorPathAvailable(OscillatorPath path)
{
    switch (path)
    {
    case OscillatorPath::sse2:
        return notchPathAvailable(NotchPath::sse2);
    case OscillatorPath::avx2:
        return notchPathAvailable(NotchPath::avx2);
    case OscillatorPath::avx512:
        return notchPathAvailable(NotchPath::avx512);
    }
    return false;
}

OscillatorPath fastestOscillatorPath()
{
    // Widest first, since the first match wins; SSE2 is returned without a check as the last
    // resort.
    if (oscillatorPathAvailable(OscillatorPath::avx512))
        return OscillatorPath::avx512;
    return oscillatorPathAvailable(OscillatorPath::avx2) ? OscillatorPath::avx2
                                                         : OscillatorPath::sse2;
}

const char* oscillatorPathName(OscillatorPath path)
{
    switch (path)
    {
    case OscillatorPath::sse2:
        return "sse2";
    case OscillatorPath::avx2:
        return "avx2";
    case OscillatorPath::avx512:
        return "avx512";
    }
    return "unknown";
}

OscillatorKernels OscillatorKernels::of(OscillatorPath path)
{
    switch (path)
    {
    case OscillatorPath::avx2:
        return {demodulateAvx2, synthesiseAvx2};
    case OscillatorPath::avx512:
        return {demodulateAvx512, synthesiseAvx512};
    // Shares the return below with values outside the enum, so both pointers are always set.
    case OscillatorPath::sse2:
        break;
    }
    return {demodulateSse2, synthesiseSse2};
}
