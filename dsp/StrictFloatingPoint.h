#pragma once

// The notch recurrence feeds its own rounding errors back into its states, so its output is
// reproducible only when every single-precision operation is rounded as written. There is no
// macro for -ffp-contract; the project's compile options turn contraction off.
// __FP_FAST_FMAF is not tested: -march=native defines it on any machine with FMA, even when
// contraction is off.
#if defined(__FAST_MATH__)
#error "The notch filters need exact single-precision rounding: build dsp/ without -ffast-math"
#endif
