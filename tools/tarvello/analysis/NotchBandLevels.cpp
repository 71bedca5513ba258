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

// The band-passes that are what the notches remove: (1 - A(z)) / 2 for each notch's allpass A,
// a peak of 1 at the centre and -3 dB points one bandwidth apart. All the bands of one channel
// see the same sample at once, so their states lie side by side and the loop over them runs
// in vector lanes (each band's arithmetic is the same as on its own).
class BandEnvelopes
{
public:
    void add(double centre, double bandwidth, int sampleRate)
    {
        const double t = std::tan(std::numbers::pi * bandwidth / sampleRate);
        const double k2 = (1.0 - t) / (1.0 + t);
        const double k1 = -std::cos(2.0 * std::numbers::pi * centre / sampleRate);
        k2_.push_back(k2);
        c_.push_back(k1 * (1.0 + k2));
        for (std::vector<double>* state : {&x1_, &x2_, &y1_, &y2_, &envelope_})
            state->push_back(0.0);
    }

    void next(double x)
    {
        const std::size_t bands = k2_.size();
        for (std::size_t b = 0; b < bands; ++b)
        {
            // Allpass in direct form: y = k2 x + k1 (1 + k2) x1 + x2 - k1 (1 + k2) y1 - k2 y2.
            const double allpass =
                k2_[b] * x + c_[b] * x1_[b] + x2_[b] - c_[b] * y1_[b] - k2_[b] * y2_[b];
            x2_[b] = x1_[b];
            x1_[b] = x;
            y2_[b] = y1_[b];
            y1_[b] = allpass;
            const double band = 0.5 * (x - allpass);
            envelope_[b] = (1.0 - envelopeDecay) * std::fabs(detectorGain * band) +
                           envelopeDecay * envelope_[b];
        }
    }

    double envelope(std::size_t band) const { return envelope_[band]; }

private:
    std::vector<double> k2_, c_, x1_, x2_, y1_, y2_, envelope_;
};
} // namespace

NotchBandLevels NotchBandLevels::measure(SampleSource& reader, double fundamental, int harmonics,
                                         ProgressReport& progress)
{
    const int channels = reader.channels();
    NotchBandLevels levels;
    std::vector<BandEnvelopes> filters(static_cast<std::size_t>(channels)); // per channel
    for (int j = 1; j <= harmonics; ++j)
    {
        if (j * fundamental >= 0.5 * reader.sampleRate())
            break;
        for (BandEnvelopes& channel : filters)
            channel.add(j * fundamental, HarmonicNotchBank::bandwidthOfHarmonic(j),
                        reader.sampleRate());
        levels.bands_.emplace_back(static_cast<std::size_t>(channels),
                                   Histogram{std::vector<double>(histogramSize, 0.0), 0.0});
    }

    progress.setTotal(reader.frames());
    reader.seek(0);
    constexpr int64_t blockFrames = 4096;
    std::vector<float> block(static_cast<std::size_t>(blockFrames * channels));
    int64_t done = 0;
    while (const int64_t got = reader.read(block.data(), blockFrames))
    {
        for (int64_t i = 0; i < got; ++i)
        {
            for (int c = 0; c < channels; ++c)
                filters[static_cast<std::size_t>(c)].next(
                    block[static_cast<std::size_t>(i * channels + c)]);
            if ((done + i) % samplingStep != 0)
                continue;
            for (std::size_t band = 0; band < levels.bands_.size(); ++band)
                for (int c = 0; c < channels; ++c)
                {
                    Histogram& histogram = levels.bands_[band][static_cast<std::size_t>(c)];
                    const double envelope = filters[static_cast<std::size_t>(c)].envelope(band);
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
