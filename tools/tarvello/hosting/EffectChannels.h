#pragma once
// One effect instance and the channels of a file it processes: a block of interleaved frames
// is spread into planar buffers as long as the block (the level trimmed on the way), run
// through the effect in the host's blocks, and gathered back into the block (the level
// restored). The buffers are kept for each of the pipeline's block slots, so the three steps
// can work on three blocks at a time; they are allocated on construction, which also starts
// playback.
// Thread: each step on a thread of its own, or all on one; run() on one thread throughout.
// Each slot is in one step at a time.

#include <cstdint>
#include <vector>

class PluginSession;
struct Sensitivity;

class EffectChannels
{
public:
    // The file's channels `first` to `first + count - 1` of `fileChannels`, in blocks of up
    // to `blockFrames` frames (a whole number of `hostBlock`s), with buffers for `slots`
    // blocks. Throws HostingError when the effect has too few outputs or reports a delay no
    // host compensates.
    EffectChannels(PluginSession& session, int fileChannels, int first, int count, int sampleRate,
                   int32_t hostBlock, int64_t blockFrames, int slots,
                   const Sensitivity& sensitivity);

    // Frames by which the effect's output lags its input, as it reports them.
    int64_t latency() const { return latency_; }

    void spread(int slot, const float* interleaved, int64_t frames);
    void run(int slot, int64_t frames);
    void gather(int slot, float* interleaved, int64_t frames) const;

private:
    PluginSession& session_;
    int fileChannels_;
    int first_;
    int count_;
    int32_t hostBlock_;
    float inputScale_;
    float outputScale_;
    // A mono file on every input of an effect that refused a mono arrangement.
    bool duplicateMono_ = false;
    int64_t latency_ = 0;
    using Planes = std::vector<std::vector<float>>;
    std::vector<Planes> inputs_;   // [slot]: one per effect input, at least one per channel
    std::vector<Planes> outputs_;  // [slot]: one per effect output, at least one per channel
    std::vector<float*> inputsAt_; // the effect's buffers at the host block being run
    std::vector<float*> outputsAt_;
};
