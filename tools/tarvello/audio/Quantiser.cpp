#include "tools/tarvello/audio/Quantiser.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{
constexpr double silence = 0x1.0p-8; // in steps: below it, a sample is digital silence

bool silent(double scaled)
{
    return std::fabs(scaled) < silence;
}

// Adding 1.5 * 2^52 to a double of magnitude below 2^51 and taking it away again rounds it to
// the nearest integer, ties to even, as nearbyint does in the default rounding mode; without
// a call per sample the loop is vectorised.
constexpr double roundingBias = 0x1.8p52;

// Whether a sample may lie beyond full scale at any word length (8 bits: 1 - 2^-8 and up):
// an integer test on its magnitude's bits, which the compiler vectorises where it leaves a
// comparison of floats as it stands.
constexpr float nearFullScaleMagnitude = 0.99f;

uint32_t nearFullScale(float sample)
{
    return (std::bit_cast<uint32_t>(sample) & 0x7FFFFFFFu) >=
           std::bit_cast<uint32_t>(nearFullScaleMagnitude);
}
} // namespace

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

template <bool dithered>
void Quantiser::convertStretch(const float* in, int32_t* out, std::size_t count,
                               const double* noise)
{
    // Locals, so that the stores to `out` are not taken to change them.
    const double scale = scale_;
    const double lowest = lowest_;
    const double highest = highest_;
    const int shift = shift_;
    uint32_t over = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const double scaled = static_cast<double>(in[i]) * scale;
        over |= nearFullScale(in[i]);
        // Silence is zero (its noise is zero too).
        const double level = silent(scaled) ? 0.0 : scaled;
        const double sound = dithered ? level + noise[i] : level;
        // Clamping to the integer range before rounding gives what rounding and then
        // clamping would, and keeps the value where the bias rounds it.
        const double held = std::min(std::max(sound, lowest), highest);
        const double step = (held + roundingBias) - roundingBias;
        out[i] = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(step)) << shift);
    }
    if (over) // rare: count exactly
        for (std::size_t i = 0; i < count; ++i)
        {
            const double scaled = static_cast<double>(in[i]) * scale;
            if (scaled >= highest + 0.5 || scaled < lowest - 0.5)
                clipped_.add(in[i]);
        }
}

void Quantiser::convert(const float* in, int32_t* out, std::size_t count)
{
    double noise[stretchSamples];
    for (std::size_t from = 0; from < count; from += stretchSamples)
    {
        const std::size_t samples = std::min(stretchSamples, count - from);
        if (dither_)
        {
            // Drawn for every sample, so that silence leaves the sequence in step.
            for (std::size_t i = 0; i < samples; ++i)
            {
                const double drawn = triangular();
                noise[i] = silent(static_cast<double>(in[from + i]) * scale_) ? 0.0 : drawn;
            }
            convertStretch<true>(in + from, out + from, samples, noise);
        }
        else
            convertStretch<false>(in + from, out + from, samples, nullptr);
    }
}
