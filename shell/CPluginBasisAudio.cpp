// The audio entry of CPluginBasis, the handshake that keeps a rebuild away from a running
// block, and the settings that decide when the algorithm is built again: sample rate, block
// size and speaker arrangements.

#include "shell/CPluginBasis.h"

#include "platform/vst2/AEffEditor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <thread>

namespace
{
// The algorithm takes the rate in whole Hz, as an int32.
bool fitsWholeHz(float rate)
{
    return std::isfinite(rate) && rate < 2147483648.0f;
}

void copyArrangement(vst2::SpeakerArrangement* to, const vst2::SpeakerArrangement* from)
{
    // Hosts may allocate only as many speakers as the arrangement has channels.
    std::memset(to, 0, sizeof *to);
    std::memcpy(to, from,
                offsetof(vst2::SpeakerArrangement, speakers) +
                    static_cast<size_t>(from->numChannels) * sizeof(vst2::SpeakerProperties));
}
} // namespace

void CPluginBasis::processReplacing(float** inputs, float** outputs, int32_t frames)
{
    // Scanners may send a block without output buffers: there is nothing to write.
    if (frames < 0 || !outputs)
        return;
    int32_t processed = 0;
    blockInProgress.store(true);
    if (inputs && algorithmReady.load() && channelsPresent(inputs, outputs))
    {
        if (frames > readyBlockSize)
            recordLongerBlock(frames);
        processAudio(inputs, outputs, frames, 0);
        processed = readyOutputs;
    }
    blockInProgress.store(false);
    // Whatever the host left in its buffers must not go out as audio.
    silenceOutputs(outputs, processed, frames);
}

bool CPluginBasis::channelsPresent(float** inputs, float** outputs) const
{
    // A host may leave a channel it does not use without a buffer: the algorithm reads and
    // writes every channel it was built for, so such a block goes out as silence.
    for (int32_t c = 0; c < readyInputs; ++c)
        if (!inputs[c])
            return false;
    for (int32_t c = 0; c < readyOutputs; ++c)
        if (!outputs[c])
            return false;
    return true;
}

void CPluginBasis::silenceOutputs(float** outputs, int32_t from, int32_t frames) const
{
    for (int32_t c = from; c < cEffect.numOutputs; ++c)
    {
        if (outputs[c])
            std::memset(outputs[c], 0, static_cast<size_t>(frames) * sizeof(float));
    }
}

void CPluginBasis::recordLongerBlock(int32_t frames)
{
    // Lock-free on every platform we build for: the audio thread must not take a lock.
    static_assert(std::atomic<int32_t>::is_always_lock_free);
    const int32_t wanted = std::min(frames, kLongestWorkBlock);
    int32_t seen = longestBlock.load(std::memory_order_relaxed);
    while (wanted > seen &&
           !longestBlock.compare_exchange_weak(seen, wanted, std::memory_order_relaxed))
    {
    }
}

void CPluginBasis::adoptLongestBlock()
{
    const int32_t longest = longestBlock.exchange(0, std::memory_order_relaxed);
    if (longest > blockSize)
        changeBlockSize(longest);
}

void CPluginBasis::stopBlocks()
{
    // A block that found the algorithm ready finishes before this returns; a block that
    // starts now finds it not ready and goes out as silence.
    algorithmReady.store(false);
    while (blockInProgress.load())
        std::this_thread::yield();
}

void CPluginBasis::startBlocks(int32_t inputs, int32_t outputs, int32_t longestBlockFrames)
{
    readyInputs = std::min(inputs, cEffect.numInputs);
    readyOutputs = std::min(outputs, cEffect.numOutputs);
    readyBlockSize = longestBlockFrames;
    algorithmReady.store(true);
}

int32_t CPluginBasis::workBlockSize() const
{
    return std::min(blockSize, kLongestWorkBlock);
}

void CPluginBasis::setSampleRate(float rate)
{
    // A rate that is not a positive number of Hz would give NaN coefficients for ever, and
    // one below the algorithm's lowest rate filters that diverge.
    if (!fitsWholeHz(rate) || !(rate >= lowestSampleRate()))
        return;
    std::lock_guard<std::mutex> guard(configurationMutex);
    // The rate in force before this call, not the new one, on purpose: the algorithm built
    // below serves the blocks a host may send before it resumes (scanners process one right
    // after setting the rate), and the resume that starts playback then finds the rate
    // changed and builds again, so playback starts from cleared filter states with every
    // parameter delivered anew, whatever those blocks left behind.
    builtSampleRate = sampleRate;
    if (rate != sampleRate)
    {
        sampleRate = rate;
        adoptLongestBlock();
        rebuildAlgorithm();
    }
    if (editor)
        editor->onSampleRate(rate);
}

void CPluginBasis::setBlockSize(int32_t size)
{
    std::lock_guard<std::mutex> guard(configurationMutex);
    changeBlockSize(size);
}

void CPluginBasis::changeBlockSize(int32_t size)
{
    // An algorithm needs room for at least one sample per block.
    if (size < 1 || size == blockSize)
        return;
    builtBlockSize = blockSize;
    blockSize = size;
}

int32_t CPluginBasis::currentInputChannels()
{
    return inputArrangement ? inputArrangement->numChannels : 0;
}

int32_t CPluginBasis::currentOutputChannels()
{
    return outputArrangement ? outputArrangement->numChannels : 0;
}

bool CPluginBasis::configurationChanged()
{
    adoptLongestBlock();
    const int32_t inputs = currentInputChannels();
    const int32_t outputs = currentOutputChannels();
    const bool changed = inputs != inputChannels || outputs != outputChannels ||
                         !algorithmReady.load() || arrangementChanged ||
                         !(sampleRate == builtSampleRate) || builtBlockSize != blockSize;
    if (!changed)
        return false;
    arrangementChanged = false;
    inputChannels = inputs;
    outputChannels = outputs;
    builtSampleRate = sampleRate;
    builtBlockSize = blockSize;
    return true;
}

bool CPluginBasis::setSpeakerArrangement(vst2::SpeakerArrangement* in,
                                         vst2::SpeakerArrangement* out)
{
    if (!in || !out || !inputArrangement || !outputArrangement)
        return false;
    // Mono in and out, or stereo in and out. Any other pair is refused whole: the host then
    // keeps the arrangement it had, and so does the instance (taking the half that fits
    // would process fewer channels than the host sends and leave the others silent).
    if (in->numChannels < 1 || in->numChannels > cEffect.numInputs ||
        out->numChannels != in->numChannels || out->numChannels > cEffect.numOutputs)
        return false;
    std::lock_guard<std::mutex> guard(configurationMutex);
    copyArrangement(inputArrangement, in);
    copyArrangement(outputArrangement, out);
    inputChannels = inputArrangement->numChannels;
    outputChannels = outputArrangement->numChannels;
    arrangementChanged = true;
    return true;
}
