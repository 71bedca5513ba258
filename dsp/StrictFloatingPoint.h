#pragma once

// The notch recurrence feeds its own rounding errors back into its states, so its output is
// reproducible only when every single-precision operation is rounded as written.
#if defined(__FAST_MATH__)
#error                                                                                             \
    "dsp/ needs exact single-precision rounding: build it without -ffast-math (and with -ffp-contract=off)"
#endif
