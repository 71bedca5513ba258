#pragma once
// The file engine: measures the hum a track describes and subtracts it. Two passes over the
// audio in order from its start, block by block in chunks of any size: analyse() every frame,
// finishAnalysis(), then subtract() every frame again. Its output does not depend on how the
// frames are split into chunks. Memory grows with the window fits and the model's knots
// (some 80 MB for an hour of stereo with 40 harmonics), never with the audio, of which only
// a quarter of a second at either end is kept.

#include "tools/tarvello/analysis/HumTrack.h"
#include "tools/tarvello/engine/EdgeGain.h"
#include "tools/tarvello/engine/FitGeometry.h"
#include "tools/tarvello/engine/HarmonicPhase.h"
#include "tools/tarvello/engine/HumModel.h"
#include "tools/tarvello/engine/OscillatorPath.h"
#include "tools/tarvello/engine/WindowFits.h"

#include <cstdint>
#include <memory>
#include <vector>

class HumSubtractor
{
public:
    static constexpr int maxHarmonics = 40;
    static constexpr int maxChannels = 2;

    // `harmonics`: how many to model, or 0 for every one up to maxHarmonics that lies well
    // below half the sample rate. track.found must be set and track.sampleRate given.
    HumSubtractor(const HumTrack& track, int channels, int harmonics,
                  OscillatorPath path = fastestOscillatorPath());

    int harmonics() const { return phase_.harmonics(); }
    int channels() const { return channels_; }

    void analyse(const float* interleaved, int64_t frames);
    void finishAnalysis();
    const HumModel& model() const { return model_; }

    // out = in - hum, frame after frame from the file's start; `in` and `out` may be the same.
    void subtract(const float* in, float* out, int64_t frames);

    // The harmonic ratios modelled: k, or the track's refined ratio for k.
    static std::vector<double> ratios(const HumTrack& track, int harmonics);
    // The stretches where the track has no hum.
    static std::vector<HumGap> gaps(const HumTrack& track);

private:
    void synthesiseBlock();
    // The model's first and last stretches, before its first knot and after its last, fitted
    // on the audio kept of them (EdgeGain).
    void fitEdges(int64_t frames);
    std::vector<EdgeBlock> edgeBlocks(int c, int64_t from, int64_t to);
    // edgeBlocks against `held` in channel c's place.
    std::vector<EdgeBlock> heldBlocks(int c, ChannelModel& held, int64_t from, int64_t to);
    float keptSample(int64_t frame, int c) const;

    FitGeometry geometry_;
    HarmonicPhase phase_;
    int channels_;
    OscillatorKernels kernels_;
    std::vector<HumGap> gaps_;
    std::vector<bool> tracked_; // per harmonic: the track found it
    std::unique_ptr<WindowFits> fits_;
    HumModel model_;
    // The audio of the file's first and last edgeFrames_, interleaved; the last as a ring.
    int64_t edgeFrames_;
    std::vector<float> head_, tail_;

    // The subtraction: the hum of the current block, planar, and where the pass is.
    int64_t position_ = 0;
    int64_t blockStart_ = -1;
    std::vector<std::vector<double>> hum_;
    std::vector<std::size_t> knot_;
    std::vector<double> scratch_;
    std::vector<LaneOscillator> oscillators_;
    int64_t oscillatorsFrom_ = -1; // the frame oscillators_ start at
    std::vector<LaneAmplitude> amplitudes_;
    std::vector<double> offsets_, offsetSteps_;
};
