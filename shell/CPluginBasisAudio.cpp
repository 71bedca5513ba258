// The audio entry of CPluginBasis and the settings that decide when the algorithm is built
// again: sample rate, block size and speaker arrangements.

#include "shell/CPluginBasis.h"

#include "platform/vst2/AEffEditor.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
// The algorithm takes the rate in whole Hz: a rate must give at least 1 Hz and fit int32.
bool usableSampleRate(float rate)
{
    return std::isfinite(rate) && rate >= 1.0f && rate < 2147483648.0f;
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
    // Scanners may send a block without buffers: there is nothing to read or write.
    if (frames < 0 || !inputs || !outputs)
        return;
    // A block longer than announced: the algorithm's buffers are rebuilt for it first, the
    // one allocation the audio thread ever makes.
    if (blockSize < frames)
    {
        setBlockSize(frames);
        rebuildAlgorithm();
    }
    blockInProgress.store(true);
    if (algorithmReady.load())
        processAudio(inputs, outputs, frames, 0);
    blockInProgress.store(false);
}

void CPluginBasis::setSampleRate(float rate)
{
    // A rate that is not a positive number of Hz would give NaN coefficients for ever.
    if (!usableSampleRate(rate))
        return;
    builtSampleRate = sampleRate;
    if (rate != sampleRate)
    {
        sampleRate = rate;
        rebuildAlgorithm();
    }
    if (editor)
        editor->onSampleRate(rate);
}

void CPluginBasis::setBlockSize(int32_t size)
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
    bool accepted = false;
    if (in->numChannels >= 1 && in->numChannels <= cEffect.numInputs)
    {
        copyArrangement(inputArrangement, in);
        accepted = true;
    }
    if (out->numChannels == inputArrangement->numChannels && out->numChannels <= cEffect.numOutputs)
    {
        copyArrangement(outputArrangement, out);
    }
    else
    {
        std::memcpy(outputArrangement, inputArrangement, sizeof *outputArrangement);
        accepted = false;
    }
    inputChannels = inputArrangement->numChannels;
    outputChannels = outputArrangement->numChannels;
    arrangementChanged = true;
    return accepted;
}
