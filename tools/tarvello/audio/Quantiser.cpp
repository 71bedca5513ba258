#include "tools/tarvello/audio/Quantiser.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double silence = 0x1.0p-8; // in steps: below it, a sample is digital silence
}

void ClipCount::add(float sample)
{
    ++samples;
    loudest = std::max(loudest, std::fabs(sample));
}

Quantiser::Quantiser(int bits, bool dither)
    : scale_(std::ldexp(1.0, bits - 1)), highest_(scale_ - 1.0), lowest_(-scale_),
      shift_(32 - bits), dither_(dither)
{
}

double Quantiser::triangular()
{
    // xorshift64*: plenty for dither, and the same sequence on every machine.
    const auto uniform = [this]
    {
        random_ ^= random_ >> 12;
        random_ ^= random_ << 25;
        random_ ^= random_ >> 27;
        return static_cast<double>((random_ * 0x2545F4914F6CDD1Du) >> 11) * 0x1.0p-53;
    };
    const double first = uniform();
    return first - uniform();
}

void Quantiser::convert(const float* in, int32_t* out, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        const double scaled = static_cast<double>(in[i]) * scale_;
        if (scaled >= highest_ + 0.5 || scaled < lowest_ - 0.5)
            clipped_.add(in[i]);
        // The noise is drawn for every sample, so that silence leaves the sequence in step.
        const double noise = dither_ ? triangular() : 0.0;
        const double step = std::nearbyint(std::fabs(scaled) < silence ? 0.0 : scaled + noise);
        const auto value = static_cast<int64_t>(std::clamp(step, lowest_, highest_));
        out[i] = static_cast<int32_t>(static_cast<uint32_t>(value) << shift_);
    }
}
