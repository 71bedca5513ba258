/*
 * Asks the CPU which kernels it can run and picks the default path from the answer.
 */
#include "dsp/NotchPath.h"

bool notchPathAvailable(NotchPath path)
{
    // Fills in the data that __builtin_cpu_supports reads, needed if this runs before the
    // runtime's own constructors have.
    __builtin_cpu_init();
    switch (path)
    {
    case NotchPath::reference:
    case NotchPath::sse2:
        return true;
    case NotchPath::avx2:
        return __builtin_cpu_supports("avx2");
    case NotchPath::avx512:
        return __builtin_cpu_supports("avx512f");
    }
    return false;
}

NotchPath defaultNotchPath()
{
#if defined(TARVELLO_REFERENCE_NOTCHES)
    return NotchPath::reference;
#else
    // Tried from widest to narrowest; sse2 needs no test, being part of every x86-64 CPU.
    if (notchPathAvailable(NotchPath::avx512))
    {
        return NotchPath::avx512;
    }
    return notchPathAvailable(NotchPath::avx2) ? NotchPath::avx2 : NotchPath::sse2;
#endif
}

const char* notchPathName(NotchPath path)
{
    switch (path)
    {
    case NotchPath::reference:
        return "reference";
    case NotchPath::sse2:
        return "sse2";
    case NotchPath::avx2:
        return "avx2";
    case NotchPath::avx512:
        return "avx512";
    }
    return "unknown";
}
