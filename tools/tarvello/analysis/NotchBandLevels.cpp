#include "tools/tarvello/analysis/NotchBandLevels.h"

#include "dsp/AdaptiveNotch.h"
#include "dsp/HarmonicNotchBank.h"
#include "tools/tarvello/analysis/ProgressReport.h"
#include "tools/tarvello/analysis/SampleSource.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// The notch's detector: the decay of its envelope, and the share of the band-pass signal it
// sees (half the band it removes, less the leak of the whole band).
constexpr double envelopeDecay = AdaptiveNotch::envelopeDecayPerSample;
constexpr double detectorGain = 1.0 - 2.0 * static_cast<double>(AdaptiveNotch::detectorLeakShare);
constexpr int samplingStep = 32; // the envelope moves slowly (143 samples); every 32nd will do
// Histogram of envelope levels in dB: 0.1 dB steps from -200 dB to +20 dB.
constexpr double histogramFloorDb = -200.0;
constexpr double histogramStepDb = 0.1;
constexpr int histogramSize = 2200;

// The band-pass that is what the notch removes: (1 - A(z)) / 2 for the notch's allpass A,
// a peak of 1 at the centre and -3 dB points one bandwidth apart.
class BandEnvelope
{
public:
    BandEnvelope(double centre, double bandwidth, int sampleRate)
    {
        const double t = std::tan(std::numbers::pi * bandwidth / sampleRate);
        k2_ = (1.0 - t) / (1.0 + t);
        k1_ = -std::cos(2.0 * std::numbers::pi * centre / sampleRate);
    }

    double next(double x)
    {
        // Allpass in direct form: y = k2 x + k1 (1 + k2) x1 + x2 - k1 (1 + k2) y1 - k2 y2.
        const double c = k1_ * (1.0 + k2_);
        const double allpass = k2_ * x + c * x1_ + x2_ - c * y1_ - k2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = allpass;
        const double band = 0.5 * (x - allpass);
        envelope_ =
            (1.0 - envelopeDecay) * std::fabs(detectorGain * band) + envelopeDecay * envelope_;
        return envelope_;
    }

private:
    double k1_ = 0.0, k2_ = 0.0;
    double x1_ = 0.0, x2_ = 0.0, y1_ = 0.0, y2_ = 0.0;
    double envelope_ = 0.0;
};
} // namespace

NotchBandLevels NotchBandLevels::measure(SampleSource& reader, double fundamental, int harmonics,
                                         ProgressReport& progress)
{
    const int channels = reader.channels();
    NotchBandLevels levels;
    std::vector<std::vector<BandEnvelope>> filters;
    for (int j = 1; j <= harmonics; ++j)
    {
        if (j * fundamental >= 0.5 * reader.sampleRate())
            break;
        filters.emplace_back(static_cast<std::size_t>(channels),
                             BandEnvelope(j * fundamental,
                                          HarmonicNotchBank::bandwidthOfHarmonic(j),
                                          reader.sampleRate()));
        levels.bands_.emplace_back(static_cast<std::size_t>(channels),
                                   Histogram{std::vector<double>(histogramSize, 0.0), 0.0});
    }

    progress.setTotal(reader.frames());
    reader.seek(0);
    constexpr int64_t blockFrames = 4096;
    std::vector<float> block(static_cast<std::size_t>(blockFrames * channels));
    int64_t done = 0;
    std::vector<double> envelopes(filters.size() * static_cast<std::size_t>(channels));
    while (const int64_t got = reader.read(block.data(), blockFrames))
    {
        // Sample by sample across all the filters, so that their recurrences run side by side.
        for (int64_t i = 0; i < got; ++i)
        {
            std::size_t e = 0;
            for (auto& band : filters)
                for (int c = 0; c < channels; ++c)
                    envelopes[e++] = band[static_cast<std::size_t>(c)].next(
                        block[static_cast<std::size_t>(i * channels + c)]);
            if ((done + i) % samplingStep != 0)
                continue;
            e = 0;
            for (auto& band : levels.bands_)
                for (Histogram& histogram : band)
                {
                    const double envelope = envelopes[e++];
                    const double db = envelope > 1e-20 ? 20.0 * std::log10(envelope) : -400.0;
                    const int slot = std::clamp(
                        static_cast<int>(std::floor((db - histogramFloorDb) / histogramStepDb)), 0,
                        histogramSize - 1);
                    histogram.counts[static_cast<std::size_t>(slot)] += 1.0;
                    histogram.total += 1.0;
                }
        }
        done += got;
        progress.update(done);
    }
    progress.finish();
    return levels;
}

double NotchBandLevels::envelopeAt(int number, double fraction) const
{
    double loudest = 0.0;
    for (const Histogram& histogram : bands_.at(static_cast<std::size_t>(number - 1)))
    {
        const double wanted = fraction * histogram.total;
        double seen = 0.0;
        int slot = 0;
        while (slot < histogramSize - 1 &&
               seen + histogram.counts[static_cast<std::size_t>(slot)] < wanted)
            seen += histogram.counts[static_cast<std::size_t>(slot++)];
        // The upper edge of the slot: the level is not exceeded there.
        loudest = std::max(
            loudest, std::pow(10.0, (histogramFloorDb + (slot + 1) * histogramStepDb) / 20.0));
    }
    return loudest;
}
