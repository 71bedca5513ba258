#include "tools/tarvello/hosting/BlockProcessor.h"

#include "tools/tarvello/audio/AudioReader.h"
#include "tools/tarvello/audio/BlockEngine.h"
#include "tools/tarvello/audio/BlockPipeline.h"
#include "tools/tarvello/hosting/EffectChannels.h"
#include "tools/tarvello/hosting/PluginSession.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace
{
// The effect as a pipeline's engine, a share per instance: each block spread into every
// instance's channels on the reader's thread, run through each instance on its share's, and
// gathered from them all on the finisher's (instances writing their channels of one block on
// threads of their own would take its cache lines from one another at every sample), so the
// shares do nothing but run the effect. Playback starts on construction.
class EffectEngine : public SharedBlockEngine
{
public:
    EffectEngine(const std::vector<PluginSession*>& sessions, int channels, int sampleRate,
                 int32_t hostBlock, int64_t blockFrames, const Sensitivity& sensitivity)
    {
        const bool perChannel = sessions.size() > 1;
        if (perChannel && sessions.size() != static_cast<std::size_t>(channels))
            throw std::logic_error("one effect instance for all channels or one per channel");
        for (std::size_t i = 0; i < sessions.size(); ++i)
            parts_.push_back(std::make_unique<EffectChannels>(
                *sessions[i], channels, static_cast<int>(i), perChannel ? 1 : channels, sampleRate,
                hostBlock, blockFrames, BlockPipeline::blocksInFlight, sensitivity));
    }

    int64_t latency() const override { return parts_.front()->latency(); }
    int shares() const override { return static_cast<int>(parts_.size()); }

    void prepare(int slot, const float* interleaved, int64_t frames) override
    {
        for (const auto& part : parts_)
            part->spread(slot, interleaved, frames);
    }

    void processShare(int share, int slot, const float*, int64_t frames) override
    {
        parts_[static_cast<std::size_t>(share)]->run(slot, frames);
    }

    void finish(int slot, float* interleaved, int64_t frames) override
    {
        for (const auto& part : parts_)
            part->gather(slot, interleaved, frames);
    }

private:
    std::vector<std::unique_ptr<EffectChannels>> parts_;
};
} // namespace

int64_t BlockProcessor::run(AudioReader& reader, AudioWriter& writer,
                            const std::vector<PluginSession*>& sessions, int32_t blockSize,
                            const Sensitivity& sensitivity, ProgressReport& progress,
                            AudioWriter* residual)
{
    // A whole number of the effect's blocks per pipeline block, so that the effect sees the
    // host's block size throughout.
    const int64_t blockFrames =
        std::max<int64_t>(BlockPipeline::defaultBlockFrames / blockSize, 1) * blockSize;
    EffectEngine engine(sessions, reader.channels(), reader.sampleRate(), blockSize, blockFrames,
                        sensitivity);
    const int64_t written =
        BlockPipeline::run(reader, writer, engine, progress, residual, blockFrames);
    for (PluginSession* session : sessions)
        session->stop();
    return written;
}
