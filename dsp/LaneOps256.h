#pragma once

// Eight float lanes in AVX2 registers. Unnamed namespace: see NotchWavefront.h.

#include <immintrin.h>

#include <cstdint>

namespace
{

struct LaneOps256
{
    static constexpr int width = 8;
    using Float = __m256;
    using Mask = __m256;

    static Float load(const float* p) { return _mm256_loadu_ps(p); }
    static void store(float* p, Float v) { _mm256_storeu_ps(p, v); }
    static Float broadcast(float v) { return _mm256_set1_ps(v); }

    static Float add(Float a, Float b) { return _mm256_add_ps(a, b); }
    static Float sub(Float a, Float b) { return _mm256_sub_ps(a, b); }
    static Float mul(Float a, Float b) { return _mm256_mul_ps(a, b); }
    static Float abs(Float v)
    {
        return _mm256_and_ps(v, _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff)));
    }

    static Mask less(Float a, Float b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
    static Mask lessEqual(Float a, Float b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
    static Mask both(Mask a, Mask b) { return _mm256_and_ps(a, b); }
    // b and not a.
    static Mask andNot(Mask a, Mask b) { return _mm256_andnot_ps(a, b); }
    static bool any(Mask m) { return _mm256_movemask_ps(m) != 0; }
    // a > b ? a : b; for equal lanes b, which has the same bits unless both are zeros.
    static Float max(Float a, Float b) { return _mm256_max_ps(a, b); }
    static Float select(Mask m, Float whenSet, Float otherwise)
    {
        return _mm256_blendv_ps(otherwise, whenSet, m);
    }

    // Each lane widened to double, `offset` subtracted there, rounded back to single.
#if defined(__AVX512F__)
    using Double = __m512d;
    static Double broadcastDouble(double v)
    {
        return _mm512_set1_pd(v);
    }
    static Float rampFrom(Float product, Double offset)
    {
        return _mm512_cvtpd_ps(_mm512_sub_pd(_mm512_cvtps_pd(product), offset));
    }
#else
    using Double = __m256d;
    static Double broadcastDouble(double v)
    {
        return _mm256_set1_pd(v);
    }
    static Float rampFrom(Float product, Double offset)
    {
        const __m128 low = _mm256_cvtpd_ps(
            _mm256_sub_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(product)), offset));
        const __m128 high = _mm256_cvtpd_ps(
            _mm256_sub_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(product, 1)), offset));
        return _mm256_set_m128(high, low);
    }
#endif

    // Lanes moved up by one; lane 0 takes the top lane of `carry`.
    static Float shiftIn(Float v, Float carry)
    {
        const __m256i up = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
        return _mm256_blend_ps(_mm256_permutevar8x32_ps(v, up), _mm256_permutevar8x32_ps(carry, up),
                               1);
    }

    static float top(Float v)
    {
        const __m128 high = _mm256_extractf128_ps(v, 1);
        return _mm_cvtss_f32(_mm_shuffle_ps(high, high, _MM_SHUFFLE(3, 3, 3, 3)));
    }

    // Lanes whose number firstLane + i lies in (low, high].
    static Mask lanesWithin(int32_t low, int32_t high, int32_t firstLane)
    {
        const __m256i lane = _mm256_add_epi32(_mm256_set1_epi32(firstLane),
                                              _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        return _mm256_castsi256_ps(
            _mm256_and_si256(_mm256_cmpgt_epi32(lane, _mm256_set1_epi32(low)),
                             _mm256_cmpgt_epi32(_mm256_set1_epi32(high + 1), lane)));
    }
};

// Two chains of four lanes in one AVX2 register, one in each 128-bit half: channel c in the
// low half, channel c + 1 in the high half, `stride` floats apart in the lane arrays.
struct TwoChainsOfFour : LaneOps256
{
    static constexpr int width = 4;
    static constexpr int chains = 2;

    static Float loadChains(const float* p, int32_t stride)
    {
        return _mm256_loadu2_m128(p + stride, p);
    }
    static void storeChains(float* p, int32_t stride, Float v)
    {
        _mm256_storeu2_m128(p + stride, p, v);
    }
    static Float samplesAt(const float* const* input, int64_t t)
    {
        return _mm256_set_m128(_mm_set1_ps(input[1][t]), _mm_set1_ps(input[0][t]));
    }
    static void writeLast(float* const* output, int64_t done, Float v)
    {
        output[0][done] = _mm_cvtss_f32(_mm_shuffle_ps(
            _mm256_castps256_ps128(v), _mm256_castps256_ps128(v), _MM_SHUFFLE(3, 3, 3, 3)));
        const __m128 high = _mm256_extractf128_ps(v, 1);
        output[1][done] = _mm_cvtss_f32(_mm_shuffle_ps(high, high, _MM_SHUFFLE(3, 3, 3, 3)));
    }

    // In each half, lanes moved up by one; lane 0 takes the top lane of that half of `carry`.
    static Float shiftIn(Float v, Float carry)
    {
        return _mm256_castsi256_ps(
            _mm256_alignr_epi8(_mm256_castps_si256(v), _mm256_castps_si256(carry), 12));
    }

    // Lanes whose harmonic firstLane + (i mod 4) lies in (low, high].
    static Mask lanesWithin(int32_t low, int32_t high, int32_t firstLane)
    {
        const __m256i lane = _mm256_add_epi32(_mm256_set1_epi32(firstLane),
                                              _mm256_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3));
        return _mm256_castsi256_ps(
            _mm256_and_si256(_mm256_cmpgt_epi32(lane, _mm256_set1_epi32(low)),
                             _mm256_cmpgt_epi32(_mm256_set1_epi32(high + 1), lane)));
    }
};

} // namespace
