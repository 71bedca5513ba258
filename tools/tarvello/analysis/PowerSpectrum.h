#pragma once
// The long-term power spectrum of a file: segments of at least 4 s under a Kaiser window,
// zero-padded twice, overlapping by three quarters, averaged over the segments and the
// channels (Welch's method). The window's side lobes lie some 100 dB down and its main lobe
// is narrow enough to tell hum from a bass note 1 Hz away. Long files are sampled by at most
// `maxSegments` segments spread over their whole length.
//
// Below `steadyCeiling` the spectrum of every segment is kept as well, for the steady view:
// at each frequency, the mean of the quarter of the segments that are quietest around it.
// Hum is there all the time and keeps its level and its narrow line in it; notes and words,
// which come and go, mostly drop out, and what remains of them shows as wide peaks.

#include <cstddef>
#include <cstdint>
#include <vector>

class ProgressReport;
class SampleSource;

// Where the segments of a measurement lie in the file.
struct SegmentPlan
{
    int64_t length = 0; // frames per segment
    int64_t hop = 0;    // frames from one segment's start to the next
    int64_t count = 0;
    // The long stretches of the fine view, laid out the same way.
    int64_t fineLength = 0;
    int64_t fineHop = 0;
    int64_t fineCount = 0;

    static SegmentPlan forFile(int sampleRate, int64_t frames);
};

class PowerSpectrum
{
public:
    static constexpr int maxSegments = 96;
    static constexpr int maxStretches = 8;
    static constexpr double steadyCeiling = 1250.0; // Hz: 16 harmonics of 70 Hz and a margin

    // Throws AnalysisError when the audio is too short to analyse.
    // Throws AnalysisError for a source too short to find and measure hum in.
    static void requireLength(const SampleSource& reader);
    static PowerSpectrum measure(SampleSource& source, ProgressReport& progress);
    // The same segments as another measurement (so two files compare like with like); throws
    // AnalysisError when the audio is too short for them.
    static PowerSpectrum measure(SampleSource& source, ProgressReport& progress,
                                 const SegmentPlan& plan);

    const SegmentPlan& plan() const { return plan_; }
    int sampleRate() const { return sampleRate_; }
    std::size_t bins() const { return power_.size(); }
    double binWidth() const { return binWidth_; }     // Hz between (zero-padded) bins
    double resolution() const { return resolution_; } // Hz between bins of a bare segment
    // Half the width of a sine's main lobe: everything of a steady tone lies within it.
    double mainLobeHalfWidth() const;
    // How wide the peak of a steady sine is, at 6 dB below its top, in Hz.
    double steadyLineWidth() const { return steadyLineWidth_; }
    double frequencyOf(std::size_t bin) const { return static_cast<double>(bin) * binWidth_; }
    std::size_t binOf(double frequency) const; // nearest bin, clamped

    // The steady view (see above): the same queries, over the bins below `steadyCeiling`.
    PowerSpectrum steady() const;
    // The fine view: stretches of up to about 20 s, each in one transform, averaged (at most
    // `maxStretches`, spread over the file), below `steadyCeiling`: where a steady line is at
    // its narrowest and stands highest above programme that moves.
    PowerSpectrum fine() const;
    // The pause view: frames of about a quarter of a second, at each bin the mean of the
    // tenth of them that are quietest around it (25 Hz either side): the pauses of speech,
    // where hum stands alone. Wide lines; below `steadyCeiling`; for levels only.
    PowerSpectrum pauses() const;
    // One segment's peakPower at `bin` (below `steadyCeiling`; not in the steady view).
    double segmentPower(std::size_t segment, std::size_t bin) const
    {
        return segmentPowers_[bin * static_cast<std::size_t>(plan_.count) + segment];
    }

    // Power scaled so that a sine of amplitude A centred on a bin reads A^2: its dB value is
    // the sine's level in dBFS.
    double peakPower(std::size_t bin) const { return power_[bin]; }
    // The largest peakPower within [low, high] Hz.
    double maxPeakPower(double low, double high) const;
    // The bin of the strongest local maximum within [low, high] Hz, or none (-1) when the
    // spectrum only rises or falls there, as on the skirt of a loud neighbour.
    long strongestPeak(double low, double high) const;
    // The width of the peak at `bin`, 6 dB below its top, in Hz.
    double peakWidth(std::size_t bin) const;
    // Mean-square power of everything within [low, high] Hz: a sine of amplitude A gives A^2/2.
    double bandPower(double low, double high) const;
    // The median peakPower within +-halfWidth Hz of `frequency`: the noise floor there.
    double floorPower(double frequency, double halfWidth) const;
    // The frequency of the strongest peak within +-halfWidth of `frequency`, refined between
    // bins by a parabola through the log powers; `frequency` itself when there is no peak.
    double peakFrequency(double frequency, double halfWidth) const;

    // Converts a sum of peakPower values over bins into mean-square power.
    double bandScale() const { return bandScale_; }

private:
    // The three passes of a measurement over the source: the segments (the average and the
    // steady view), the short frames of the pause view, and the long stretches of the fine one.
    void measureSegments(SampleSource& source, ProgressReport& progress);
    void measurePauses(SampleSource& source);
    void measureFine(SampleSource& source);
    void finishPowers();
    // A spectrum of these powers on this one's segment plan.
    PowerSpectrum view(const std::vector<double>& power, double binWidth, double resolution,
                       double bandScale, double steadyLineWidth) const;

    SegmentPlan plan_;
    int sampleRate_ = 0;
    double binWidth_ = 0.0;
    double resolution_ = 0.0;
    double bandScale_ = 0.0;
    double steadyLineWidth_ = 0.0;
    std::vector<double> power_;
    std::vector<double> cumulative_;   // cumulative_[b] = sum of power_[0..b)
    std::vector<double> steadyPower_;  // bins below steadyCeiling
    std::vector<float> segmentPowers_; // [bin][segment], bins below steadyCeiling
    double pauseBinWidth_ = 0.0;
    std::vector<double> pausePower_;
    double fineBinWidth_ = 0.0;
    double fineLineWidth_ = 0.0;
    double fineResolution_ = 0.0;
    double fineBandScale_ = 0.0;
    std::vector<double> finePower_;
};

double powerToDb(double power); // 10 log10, with a floor at -200 dB
