#pragma once
// Turns float samples into the integers of an output's word length: full scale is
// 2^(bits-1), as libsndfile reads such files back, so an unchanged sample comes out as the
// same integer. Each sample is rounded to the nearest step, with TPDF dither (two uniform
// variables, +-1 step at most) when asked, and held within the range; the samples that lay
// beyond full scale are counted. Digital silence stays silent: a sample within 1/256 of a
// step of zero (48 dB below the smallest step, where dither carries nothing audible: an exact
// zero, the tiny values a plug-in adds against denormal numbers, a filter's last ringing) is
// written as zero, without dither. The dither sequence is fixed, so a run repeats exactly.

#include <cstddef>
#include <cstdint>

// Samples that lay beyond full scale and were clipped to it.
struct ClipCount
{
    int64_t samples = 0;
    float loudest = 0.0f; // magnitude, 1 is full scale

    void add(float sample);
};

class Quantiser
{
public:
    Quantiser(int bits, bool dither);

    // `out` takes left-justified 32-bit integers, as libsndfile's int functions do.
    void convert(const float* in, int32_t* out, std::size_t count);

    const ClipCount& clipped() const { return clipped_; }

private:
    // Samples converted at a time: the dither noise for them is drawn first, in order.
    static constexpr std::size_t stretchSamples = 256;

    double triangular(); // TPDF noise in steps, -1 to 1
    // One stretch, in a loop the compiler vectorises; `noise` holds a value per sample when
    // dithered (zero where the sample is silence).
    template <bool dithered>
    void convertStretch(const float* in, int32_t* out, std::size_t count, const double* noise);

    double scale_;
    double highest_;
    double lowest_;
    int shift_;
    bool dither_;
    uint64_t random_ = 0x9E3779B97F4A7C15u;
    ClipCount clipped_;
};
