#pragma once

// Sixteen float lanes in AVX-512 registers. Unnamed namespace: see NotchWavefront.h.

#include <immintrin.h>

#include <cstdint>

namespace
{

struct LaneOps512
{
    static constexpr int width = 16;
    using Float = __m512;
    using Mask = __mmask16;
    using Double = __m512d;

    static Float load(const float* p) { return _mm512_loadu_ps(p); }
    static void store(float* p, Float v) { _mm512_storeu_ps(p, v); }
    static Float broadcast(float v) { return _mm512_set1_ps(v); }
    static Double broadcastDouble(double v) { return _mm512_set1_pd(v); }

    static Float add(Float a, Float b) { return _mm512_add_ps(a, b); }
    static Float sub(Float a, Float b) { return _mm512_sub_ps(a, b); }
    static Float mul(Float a, Float b) { return _mm512_mul_ps(a, b); }
    static Float abs(Float v)
    {
        return _mm512_castsi512_ps(
            _mm512_and_si512(_mm512_castps_si512(v), _mm512_set1_epi32(0x7fffffff)));
    }

    static Mask less(Float a, Float b) { return _mm512_cmp_ps_mask(a, b, _CMP_LT_OQ); }
    static Mask lessEqual(Float a, Float b) { return _mm512_cmp_ps_mask(a, b, _CMP_LE_OQ); }
    static Mask both(Mask a, Mask b) { return _mm512_kand(a, b); }
    // b and not a.
    static Mask andNot(Mask a, Mask b) { return _mm512_kandn(a, b); }
    static bool any(Mask m) { return m != 0; }
    // a > b ? a : b; for equal lanes b, which has the same bits unless both are zeros.
    static Float max(Float a, Float b) { return _mm512_max_ps(a, b); }
    static Float select(Mask m, Float whenSet, Float otherwise)
    {
        return _mm512_mask_blend_ps(m, otherwise, whenSet);
    }

    // Each lane widened to double, `offset` subtracted there, rounded back to single.
    static Float rampFrom(Float product, Double offset)
    {
        const __m256 low = _mm512_cvtpd_ps(
            _mm512_sub_pd(_mm512_cvtps_pd(_mm512_castps512_ps256(product)), offset));
        const __m256 highInput =
            _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(product), 1));
        const __m256 high = _mm512_cvtpd_ps(_mm512_sub_pd(_mm512_cvtps_pd(highInput), offset));
        return _mm512_castpd_ps(_mm512_insertf64x4(_mm512_castps_pd(_mm512_castps256_ps512(low)),
                                                   _mm256_castps_pd(high), 1));
    }

    // Lanes moved up by one; lane 0 takes the top lane of `carry`.
    static Float shiftIn(Float v, Float carry)
    {
        return _mm512_castsi512_ps(
            _mm512_alignr_epi32(_mm512_castps_si512(v), _mm512_castps_si512(carry), 15));
    }

    static float top(Float v)
    {
        const __m128 high = _mm512_extractf32x4_ps(v, 3);
        return _mm_cvtss_f32(_mm_shuffle_ps(high, high, _MM_SHUFFLE(3, 3, 3, 3)));
    }

    // Lanes whose number firstLane + i lies in (low, high].
    static Mask lanesWithin(int32_t low, int32_t high, int32_t firstLane)
    {
        const __m512i lane = _mm512_add_epi32(
            _mm512_set1_epi32(firstLane),
            _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
        return _mm512_kand(_mm512_cmpgt_epi32_mask(lane, _mm512_set1_epi32(low)),
                           _mm512_cmpgt_epi32_mask(_mm512_set1_epi32(high + 1), lane));
    }
};

// Two chains of eight lanes in one AVX-512 register, one in each 256-bit half: channel c in
// the low half, channel c + 1 in the high half, `stride` floats apart in the lane arrays.
struct TwoChainsOfEight : LaneOps512
{
    static constexpr int width = 8;
    static constexpr int chains = 2;

    static Float halves(__m256 low, __m256 high)
    {
        return _mm512_shuffle_f32x4(_mm512_castps256_ps512(low), _mm512_castps256_ps512(high),
                                    _MM_SHUFFLE(1, 0, 1, 0));
    }
    static Float loadChains(const float* p, int32_t stride)
    {
        return halves(_mm256_loadu_ps(p), _mm256_loadu_ps(p + stride));
    }
    static void storeChains(float* p, int32_t stride, Float v)
    {
        _mm256_storeu_ps(p, _mm512_castps512_ps256(v));
        _mm256_storeu_ps(p + stride,
                         _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(v), 1)));
    }
    static Float samplesAt(const float* const* input, int64_t t)
    {
        return halves(_mm256_set1_ps(input[0][t]), _mm256_set1_ps(input[1][t]));
    }
    static void writeLast(float* const* output, int64_t done, Float v)
    {
        const __m128 low = _mm512_extractf32x4_ps(v, 1);
        const __m128 high = _mm512_extractf32x4_ps(v, 3);
        output[0][done] = _mm_cvtss_f32(_mm_shuffle_ps(low, low, _MM_SHUFFLE(3, 3, 3, 3)));
        output[1][done] = _mm_cvtss_f32(_mm_shuffle_ps(high, high, _MM_SHUFFLE(3, 3, 3, 3)));
    }

    // In each half, lanes moved up by one; lane 0 takes the top lane of that half of `carry`.
    static Float shiftIn(Float v, Float carry)
    {
        const __m512i up = _mm512_setr_epi32(23, 0, 1, 2, 3, 4, 5, 6, 31, 8, 9, 10, 11, 12, 13, 14);
        return _mm512_permutex2var_ps(v, up, carry);
    }

    // Lanes whose harmonic firstLane + (i mod 8) lies in (low, high].
    static Mask lanesWithin(int32_t low, int32_t high, int32_t firstLane)
    {
        const __m512i lane =
            _mm512_add_epi32(_mm512_set1_epi32(firstLane),
                             _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7));
        return _mm512_kand(_mm512_cmpgt_epi32_mask(lane, _mm512_set1_epi32(low)),
                           _mm512_cmpgt_epi32_mask(_mm512_set1_epi32(high + 1), lane));
    }
};

} // namespace
