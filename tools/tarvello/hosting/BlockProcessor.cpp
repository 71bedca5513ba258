#include "tools/tarvello/hosting/BlockProcessor.h"

#include "tools/tarvello/analysis/ProgressReport.h"
#include "tools/tarvello/analysis/Sensitivity.h"
#include "tools/tarvello/audio/AudioReader.h"
#include "tools/tarvello/audio/AudioWriter.h"
#include "tools/tarvello/audio/BlockEngine.h"
#include "tools/tarvello/audio/BlockPipeline.h"
#include "tools/tarvello/hosting/HostingError.h"
#include "tools/tarvello/hosting/PluginSession.h"

#include <algorithm>
#include <vector>

namespace
{
// Longer than the look-ahead of any real effect; a larger delay is a broken or hostile
// plug-in, whose compensation would feed it hours of silence (and hold as much input for the
// residual).
constexpr int64_t maxDelaySeconds = 10;

// Planar buffers for the effect's inputs and outputs, one block of the host's size each.
class BlockBuffers
{
public:
    BlockBuffers(int channels, int inputs, int outputs, int32_t blockSize) : blockSize_(blockSize)
    {
        const auto planes =
            [&](int count, std::vector<std::vector<float>>& store, std::vector<float*>& pointers)
        {
            store.assign(static_cast<std::size_t>(count), std::vector<float>(blockSize));
            for (auto& plane : store)
                pointers.push_back(plane.data());
        };
        planes(std::max(inputs, channels), inputStore_, inputs_);
        planes(std::max(outputs, channels), outputStore_, outputs_);
    }

    float** inputs() { return inputs_.data(); }
    float** outputs() { return outputs_.data(); }

    // `frames` interleaved frames -> effect inputs; a mono file feeds every input when the
    // effect processes more channels than the file has.
    void spread(const float* source, int channels, int inputs, int64_t frames, bool duplicateMono,
                float scale)
    {
        for (int c = 0; c < static_cast<int>(inputs_.size()); ++c)
        {
            float* plane = inputs_[c];
            const int channel = (c < channels) ? c : (duplicateMono && c < inputs ? 0 : -1);
            if (channel < 0)
                std::fill(plane, plane + frames, 0.0f);
            else
                for (int64_t i = 0; i < frames; ++i)
                    plane[i] = source[i * channels + channel] * scale;
            std::fill(plane + frames, plane + blockSize_, 0.0f);
        }
    }

    // Effect outputs -> `frames` interleaved frames.
    void gather(float* target, int channels, int64_t frames, float scale)
    {
        for (int c = 0; c < channels; ++c)
        {
            const float* plane = outputs_[c];
            for (int64_t i = 0; i < frames; ++i)
                target[i * channels + c] = plane[i] * scale;
        }
    }

private:
    int32_t blockSize_;
    std::vector<std::vector<float>> inputStore_;
    std::vector<std::vector<float>> outputStore_;
    std::vector<float*> inputs_;
    std::vector<float*> outputs_;
};

// The effect as a pipeline's engine: each block in the host's blocks, the level trimmed
// before the effect and restored after it. Playback starts on construction.
class EffectEngine : public BlockEngine
{
public:
    EffectEngine(PluginSession& session, int channels, int sampleRate, int32_t blockSize,
                 const Sensitivity& sensitivity)
        : session_(session), channels_(channels), inputs_(session.effect().numInputs),
          blockSize_(blockSize), inputScale_(sensitivity.inputScale()),
          outputScale_(sensitivity.outputScale()),
          buffers_(channels, inputs_, session.effect().numOutputs, blockSize)
    {
        const int outputs = session.effect().numOutputs;
        if (outputs < channels)
            throw HostingError(session.path() + " has " + std::to_string(outputs) +
                               " output(s); a file with " + std::to_string(channels) +
                               " channels needs as many");
        const bool exactChannels =
            session.start(static_cast<float>(sampleRate), blockSize, channels);
        duplicateMono_ = channels == 1 && !exactChannels;
        // A DAW compensates the delay the effect reports.
        latency_ = std::max(session.effect().initialDelay, 0);
        const int64_t longestDelay = maxDelaySeconds * int64_t{sampleRate};
        if (latency_ > longestDelay)
            throw HostingError(session.path() + " reports a delay of " + std::to_string(latency_) +
                               " frames (" + std::to_string(latency_ / sampleRate) + " s at " +
                               std::to_string(sampleRate) + " Hz); this host compensates at most " +
                               std::to_string(maxDelaySeconds) + " s");
    }

    int64_t latency() const override { return latency_; }

    void process(float* interleaved, int64_t frames) override
    {
        for (int64_t from = 0; from < frames; from += blockSize_)
        {
            const int64_t block = std::min<int64_t>(blockSize_, frames - from);
            float* const samples = interleaved + from * channels_;
            buffers_.spread(samples, channels_, inputs_, block, duplicateMono_, inputScale_);
            session_.process(buffers_.inputs(), buffers_.outputs(), static_cast<int32_t>(block));
            buffers_.gather(samples, channels_, block, outputScale_);
        }
    }

private:
    PluginSession& session_;
    int channels_;
    int inputs_;
    int32_t blockSize_;
    float inputScale_;
    float outputScale_;
    BlockBuffers buffers_;
    bool duplicateMono_ = false;
    int64_t latency_ = 0;
};
} // namespace

int64_t BlockProcessor::run(AudioReader& reader, AudioWriter& writer, PluginSession& session,
                            int32_t blockSize, const Sensitivity& sensitivity,
                            ProgressReport& progress, AudioWriter* residual)
{
    EffectEngine engine(session, reader.channels(), reader.sampleRate(), blockSize, sensitivity);
    // A whole number of the effect's blocks per pipeline block, so that the effect sees the
    // host's block size throughout.
    const int64_t blockFrames =
        std::max<int64_t>(BlockPipeline::defaultBlockFrames / blockSize, 1) * blockSize;
    const int64_t written =
        BlockPipeline::run(reader, writer, engine, progress, residual, blockFrames);
    session.stop();
    return written;
}
