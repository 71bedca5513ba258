#include "tools/tarvello/audio/Quantiser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

namespace
{
// The conversion as a scalar loop in double arithmetic, one nearbyint per sample (silence,
// below 1/256 of a step, is zero without dither): the vectorised conversion must give exactly
// its integers, clip counts and dither sequence.
class ScalarQuantiser
{
public:
    ScalarQuantiser(int bits, bool dither)
        : scale_(std::ldexp(1.0, bits - 1)), highest_(scale_ - 1.0), lowest_(-scale_),
          shift_(32 - bits), dither_(dither)
    {
    }

    void convert(const float* in, int32_t* out, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
        {
            const double scaled = static_cast<double>(in[i]) * scale_;
            if (scaled >= highest_ + 0.5 || scaled < lowest_ - 0.5)
                clipped.add(in[i]);
            const double noise = dither_ ? triangular() : 0.0;
            const double step = std::nearbyint(std::fabs(scaled) < 0x1.0p-8 ? 0.0 : scaled + noise);
            const auto value = static_cast<int64_t>(std::clamp(step, lowest_, highest_));
            out[i] = static_cast<int32_t>(static_cast<uint32_t>(value) << shift_);
        }
    }

    ClipCount clipped;

private:
    double triangular()
    {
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

    double scale_, highest_, lowest_;
    int shift_;
    bool dither_;
    uint64_t random_ = 0x9E3779B97F4A7C15u;
};

// Full scale and just beyond it, the halfway points between steps near full scale and near
// zero at this word length, the edge of silence, signed zeros, denormals, the largest floats;
// then random values up to 1.5 times full scale, and quiet ones about the edge of silence.
std::vector<float> samplesFor(int bits)
{
    const float step = std::ldexp(1.0f, 1 - bits);
    std::vector<float> samples = {1.0f,
                                  -1.0f,
                                  std::nextafter(1.0f, 2.0f),
                                  std::nextafter(-1.0f, -2.0f),
                                  std::nextafter(1.0f, 0.0f),
                                  std::nextafter(-1.0f, 0.0f),
                                  1.0f - step / 2,
                                  1.0f - step * 1.5f,
                                  -1.0f - step / 2,
                                  -1.0f + step / 2,
                                  step / 2,
                                  -step / 2,
                                  step * 1.5f,
                                  -step * 1.5f,
                                  step * 2.5f,
                                  -step * 2.5f,
                                  0.0f,
                                  -0.0f,
                                  FLT_TRUE_MIN,
                                  -FLT_TRUE_MIN,
                                  FLT_MIN / 2,
                                  FLT_MAX,
                                  -FLT_MAX,
                                  1e30f,
                                  -1e30f,
                                  0.99f,
                                  -0.99f,
                                  std::nextafter(0.99f, 0.0f),
                                  step / 256,
                                  -step / 256,
                                  std::nextafter(step / 256, 0.0f),
                                  std::nextafter(-step / 256, 0.0f)};
    std::mt19937 random(static_cast<unsigned>(bits));
    std::uniform_real_distribution<float> anywhere(-1.5f, 1.5f);
    std::uniform_real_distribution<float> quiet(-step / 100, step / 100);
    for (int i = 0; i < 5000; ++i)
    {
        samples.push_back(anywhere(random));
        samples.push_back(quiet(random));
    }
    return samples;
}

TEST(Quantiser, GivesTheScalarConversionsIntegersClipCountsAndDither)
{
    for (const int bits : {8, 16, 20, 24, 32})
        for (const bool dither : {false, true})
        {
            SCOPED_TRACE(std::to_string(bits) + " bits" + (dither ? ", dithered" : ""));
            const std::vector<float> samples = samplesFor(bits);
            ScalarQuantiser reference(bits, dither);
            std::vector<int32_t> expected(samples.size());
            reference.convert(samples.data(), expected.data(), samples.size());

            // In uneven pieces, so that the dither sequence and the clip count carry on from
            // one call to the next.
            Quantiser quantiser(bits, dither);
            std::vector<int32_t> got(samples.size());
            for (std::size_t from = 0, piece = 1; from < samples.size(); piece = piece * 3 + 1)
            {
                const std::size_t count = std::min(piece, samples.size() - from);
                quantiser.convert(samples.data() + from, got.data() + from, count);
                from += count;
            }
            for (std::size_t i = 0; i < samples.size(); ++i)
                ASSERT_EQ(got[i], expected[i]) << "sample " << i << " = " << samples[i];
            EXPECT_EQ(quantiser.clipped().samples, reference.clipped.samples);
            EXPECT_EQ(quantiser.clipped().loudest, reference.clipped.loudest);
            EXPECT_GT(reference.clipped.samples, 0);
        }
}
} // namespace
