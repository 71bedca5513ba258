#include "tools/tarvello/hosting/BlockProcessor.h"

#include "tools/tarvello/analysis/ProgressReport.h"
#include "tools/tarvello/analysis/Sensitivity.h"
#include "tools/tarvello/audio/AudioReader.h"
#include "tools/tarvello/audio/AudioWriter.h"
#include "tools/tarvello/hosting/HostingError.h"
#include "tools/tarvello/hosting/PluginSession.h"

#include <algorithm>
#include <vector>

namespace
{
// Frames read and written per file access: large enough that the file's reading and
// writing cost next to nothing beside the effect, small enough to stay in the cache.
constexpr int64_t fileChunkFrames = 1 << 16;

// Longer than the look-ahead of any real effect; a larger delay is a broken or hostile
// plug-in, whose compensation would feed it hours of silence (and hold as much input for the
// residual).
constexpr int64_t maxDelaySeconds = 10;

// Planar buffers for the effect's inputs and outputs plus the interleaved file chunk, which
// holds a whole number of the effect's blocks.
class BlockBuffers
{
public:
    BlockBuffers(int channels, int inputs, int outputs, int32_t blockSize)
        : blockSize_(blockSize),
          chunkFrames_(std::max<int64_t>(fileChunkFrames / blockSize, 1) * blockSize),
          interleaved_(static_cast<std::size_t>(chunkFrames_) * channels)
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

    int64_t chunkFrames() const { return chunkFrames_; }
    float* interleaved() { return interleaved_.data(); }
    float** inputs() { return inputs_.data(); }
    float** outputs() { return outputs_.data(); }

    // `frames` frames of the chunk from frame `from` on -> effect inputs; a mono file feeds
    // every input when the effect processes more channels than the file has.
    void spread(int channels, int inputs, int64_t from, int64_t frames, bool duplicateMono,
                float scale)
    {
        const float* source = interleaved_.data() + from * channels;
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

    // Effect outputs from `offset` on -> the chunk from frame `to` on.
    void gather(int channels, int64_t offset, int64_t to, int64_t frames, float scale)
    {
        float* target = interleaved_.data() + to * channels;
        for (int c = 0; c < channels; ++c)
        {
            const float* plane = outputs_[c] + offset;
            for (int64_t i = 0; i < frames; ++i)
                target[i * channels + c] = plane[i] * scale;
        }
    }

private:
    int32_t blockSize_;
    int64_t chunkFrames_;
    std::vector<float> interleaved_;
    std::vector<std::vector<float>> inputStore_;
    std::vector<std::vector<float>> outputStore_;
    std::vector<float*> inputs_;
    std::vector<float*> outputs_;
};
} // namespace

int64_t BlockProcessor::run(AudioReader& reader, AudioWriter& writer, PluginSession& session,
                            int32_t blockSize, const Sensitivity& sensitivity,
                            ProgressReport& progress, AudioWriter* residual)
{
    const int channels = reader.channels();
    const int inputs = session.effect().numInputs;
    const int outputs = session.effect().numOutputs;
    if (outputs < channels)
        throw HostingError(session.path() + " has " + std::to_string(outputs) +
                           " output(s); a file with " + std::to_string(channels) +
                           " channels needs as many");
    const bool exactChannels =
        session.start(static_cast<float>(reader.sampleRate()), blockSize, channels);
    const bool duplicateMono = channels == 1 && !exactChannels;

    BlockBuffers buffers(channels, inputs, outputs, blockSize);
    float* const chunk = buffers.interleaved();
    // A DAW compensates the delay the effect reports: drop that many frames from the start
    // and feed as many silent frames after the end.
    int64_t delayToDrop = std::max(session.effect().initialDelay, 0);
    const int64_t longestDelay = maxDelaySeconds * int64_t{reader.sampleRate()};
    if (delayToDrop > longestDelay)
        throw HostingError(session.path() + " reports a delay of " + std::to_string(delayToDrop) +
                           " frames (" + std::to_string(delayToDrop / reader.sampleRate()) +
                           " s at " + std::to_string(reader.sampleRate()) +
                           " Hz); this host compensates at most " +
                           std::to_string(maxDelaySeconds) + " s");
    int64_t silenceToFeed = delayToDrop;
    const int64_t total = reader.frames();
    std::vector<float> pendingInput; // residual: interleaved input not yet matched by output
    int64_t written = 0;
    bool inputEnded = false;
    while (!inputEnded || silenceToFeed > 0)
    {
        int64_t frames = inputEnded ? 0 : reader.read(chunk, buffers.chunkFrames());
        if (frames == 0)
        {
            inputEnded = true;
            frames = std::min(silenceToFeed, buffers.chunkFrames());
            silenceToFeed -= frames;
            std::fill(chunk, chunk + frames * channels, 0.0f);
            if (frames == 0)
                break;
        }
        if (residual)
            pendingInput.insert(pendingInput.end(), chunk, chunk + frames * channels);
        // The chunk in the effect's blocks; the output goes back into the chunk behind the
        // input still to be read (the dropped delay only moves it further behind).
        int64_t kept = 0;
        for (int64_t from = 0; from < frames; from += blockSize)
        {
            const int64_t block = std::min<int64_t>(blockSize, frames - from);
            buffers.spread(channels, inputs, from, block, duplicateMono, sensitivity.inputScale());
            session.process(buffers.inputs(), buffers.outputs(), static_cast<int32_t>(block));
            const int64_t skipped = std::min(delayToDrop, block);
            delayToDrop -= skipped;
            buffers.gather(channels, skipped, kept, block - skipped, sensitivity.outputScale());
            kept += block - skipped;
        }
        writer.write(chunk, kept);
        if (residual)
        {
            // The input frames that these output frames line up with are the oldest pending.
            const auto samples = static_cast<std::ptrdiff_t>(kept * channels);
            for (std::ptrdiff_t i = 0; i < samples; ++i)
                pendingInput[static_cast<std::size_t>(i)] -= chunk[i];
            residual->write(pendingInput.data(), kept);
            pendingInput.erase(pendingInput.begin(), pendingInput.begin() + samples);
        }
        written += kept;
        progress.update(written);
    }
    session.stop();
    progress.finish();
    if (written != total && total > 0)
        throw HostingError(reader.path() + ": read " + std::to_string(written) + " of " +
                           std::to_string(total) + " frames; the file is truncated");
    return written;
}
