#pragma once
// The spectra the hum is measured in: one window of `spanSeconds` around each point (one
// every `hopSeconds` from the start), over the decimated channels, each sample weighted by
// the inverse of the power around it. That is the least-squares estimate of a steady sine in
// noise whose level changes: hum stays at its level, while speech and music come and go, so
// the pauses of the programme carry the measurement and the loud parts hardly count. The
// weights change smoothly (over a sixteenth of a second, never rising into a loud block), so
// that they spread no loud programme into the lines.
//
// Samples stream in channel by channel; a point's spectrum is made as soon as its window is
// complete, and what no later window needs is dropped.

#include "tools/tarvello/analysis/RealFft.h"

#include <complex>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class PauseWeightedWindows
{
public:
    static constexpr double spanSeconds = 4.0;
    static constexpr int blocksPerSecond = 16;

    // `power[b]`: A^2 for a sine of amplitude A at b x binWidth(), the mean over the channels.
    using Sink = std::function<void(std::size_t point, const std::vector<float>& power)>;

    // One channel's complex spectrum of a point's window, before `Sink` has that point: bin b
    // holds A e^{i phi} x e^{-2 pi i b centreSample() / fftSize()} for a sine of amplitude A at
    // b x binWidth() and phase phi at the window's centre.
    using ChannelSink =
        std::function<void(std::size_t point, int channel, const std::complex<float>* bins)>;

    PauseWeightedWindows(int channels, double rate, double hopSeconds, Sink sink);
    void onChannelSpectrum(ChannelSink sink) { channelSink_ = std::move(sink); }

    double binWidth() const { return rate_ / static_cast<double>(fft_.size()); }
    std::size_t fftSize() const { return fft_.size(); }
    // Where a point's window has its centre: samples from the window's start, and the time.
    double centreSample() const { return static_cast<double>(half_) - 0.5; }
    double centreSeconds(std::size_t point) const;
    std::size_t points(int64_t samples) const;

    // Decimated samples of every channel, `count` of each.
    void append(const std::vector<std::vector<float>>& channels, std::size_t count);
    // Makes the windows that are left; the input has ended.
    void finish();

private:
    struct Channel
    {
        std::vector<float> samples;     // from sample `base_` on
        std::vector<float> blockWeight; // every block of the file so far
    };
    void addBlockWeights(bool atEnd);
    void makeReady(bool atEnd);
    void makePoint(std::size_t point);
    // The weights of the window from `start` on, into weights_.
    void sampleWeights(const Channel& channel, int64_t start);

    double rate_;
    double hop_;
    int64_t half_;
    int64_t block_;
    int64_t base_ = 0;
    int64_t received_ = 0;
    std::size_t nextPoint_ = 0;
    std::vector<Channel> channels_;
    std::vector<float> taper_;
    std::vector<float> blockTaper_;
    std::vector<float> guarded_;
    std::vector<double> weights_;
    std::vector<float> power_;
    RealFft fft_;
    Sink sink_;
    ChannelSink channelSink_;
};
