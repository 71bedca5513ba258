#pragma once

// Four float lanes in SSE2 registers; in a file built for AVX, with the shorter forms that
// AVX allows. Unnamed namespace: see NotchWavefront.h.

#include <immintrin.h>

#include <cstdint>

namespace
{

struct LaneOps128
{
    static constexpr int width = 4;
    using Float = __m128;
    using Mask = __m128;

    static Float load(const float* p) { return _mm_loadu_ps(p); }
    static void store(float* p, Float v) { _mm_storeu_ps(p, v); }
    static Float broadcast(float v) { return _mm_set1_ps(v); }

    static Float add(Float a, Float b) { return _mm_add_ps(a, b); }
    static Float sub(Float a, Float b) { return _mm_sub_ps(a, b); }
    static Float mul(Float a, Float b) { return _mm_mul_ps(a, b); }
    static Float abs(Float v)
    {
        return _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
    }

    static Mask less(Float a, Float b) { return _mm_cmplt_ps(a, b); }
    static Mask lessEqual(Float a, Float b) { return _mm_cmple_ps(a, b); }
    static Mask both(Mask a, Mask b) { return _mm_and_ps(a, b); }
    // b and not a.
    static Mask andNot(Mask a, Mask b) { return _mm_andnot_ps(a, b); }
    static bool any(Mask m) { return _mm_movemask_ps(m) != 0; }
    // a > b ? a : b; for equal lanes b, which has the same bits unless both are zeros.
    static Float max(Float a, Float b) { return _mm_max_ps(a, b); }
    static Float select(Mask m, Float whenSet, Float otherwise)
    {
#if defined(__AVX__)
        return _mm_blendv_ps(otherwise, whenSet, m);
#else
        return _mm_or_ps(_mm_and_ps(m, whenSet), _mm_andnot_ps(m, otherwise));
#endif
    }

    // Each lane widened to double, `offset` subtracted there, rounded back to single.
#if defined(__AVX__)
    using Double = __m256d;
    static Double broadcastDouble(double v)
    {
        return _mm256_set1_pd(v);
    }
    static Float rampFrom(Float product, Double offset)
    {
        return _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_cvtps_pd(product), offset));
    }
#else
    using Double = __m128d;
    static Double broadcastDouble(double v)
    {
        return _mm_set1_pd(v);
    }
    static Float rampFrom(Float product, Double offset)
    {
        const __m128 low = _mm_cvtpd_ps(_mm_sub_pd(_mm_cvtps_pd(product), offset));
        const __m128 high =
            _mm_cvtpd_ps(_mm_sub_pd(_mm_cvtps_pd(_mm_movehl_ps(product, product)), offset));
        return _mm_movelh_ps(low, high);
    }
#endif

    // Lanes moved up by one; lane 0 takes the top lane of `carry`.
    static Float shiftIn(Float v, Float carry)
    {
#if defined(__AVX__)
        return _mm_castsi128_ps(_mm_alignr_epi8(_mm_castps_si128(v), _mm_castps_si128(carry), 12));
#else
        const __m128 pair = _mm_shuffle_ps(carry, v, _MM_SHUFFLE(0, 0, 3, 3));
        return _mm_shuffle_ps(pair, v, _MM_SHUFFLE(2, 1, 2, 0));
#endif
    }

    static float top(Float v)
    {
        return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3)));
    }

    // Lanes whose number firstLane + i lies in (low, high].
    static Mask lanesWithin(int32_t low, int32_t high, int32_t firstLane)
    {
        const __m128i lane = _mm_add_epi32(_mm_set1_epi32(firstLane), _mm_setr_epi32(0, 1, 2, 3));
        return _mm_castsi128_ps(_mm_and_si128(_mm_cmpgt_epi32(lane, _mm_set1_epi32(low)),
                                              _mm_cmpgt_epi32(_mm_set1_epi32(high + 1), lane)));
    }
};

} // namespace
