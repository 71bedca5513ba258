#include "dsp/APTarvelloAlgo.h"

#include "dsp/HarmonicNotchBank.h"
#include "dsp/SampleLimit.h"

#include <cmath>

namespace
{
constexpr int32_t harmonicCapacity = 16;
constexpr float defaultFundamental = 50.0f;
// Whether every sample of the chunk can be filtered. A branch-free test of the whole chunk,
// so that clean audio pays one comparison per sample and nothing else.
bool allFilterable(float** input, int32_t channels, int32_t count)
{
    bool clean = true;
    for (int32_t c = 0; c < channels; ++c)
    {
        const float* samples = input[c];
        for (int32_t i = 0; i < count; ++i)
            clean &= isAudioSample(samples[i]);
    }
    return clean;
}
} // namespace

APTarvelloAlgo::APTarvelloAlgo(int32_t inputs, int32_t rateHz, int32_t outputs, int32_t blockSize)
    : CAlgoBasis(inputs, rateHz, outputs, blockSize), standardLib::CLimitSamples<float>(
                                                          CAlgoBasis::inputCount, blockSize,
                                                          CAlgoBasis::outputCount),
      bank(new HarmonicNotchBank(CAlgoBasis::outputCount, harmonicCapacity,
                                 static_cast<float>(rateHz)))
{
    bank->setFundamental(defaultFundamental);
    bank->applyBandwidths();
}

APTarvelloAlgo::~APTarvelloAlgo()
{
    delete bank;
}

int32_t APTarvelloAlgo::lowestSampleRate()
{
    return static_cast<int32_t>(2.0f * HarmonicNotchBank::widestBandwidth(harmonicCapacity)) + 1;
}

int32_t APTarvelloAlgo::resume()
{
    CAlgoBasis::resume();
    return 0;
}

int32_t APTarvelloAlgo::suspend()
{
    CAlgoBasis::suspend();
    return 0;
}

int32_t APTarvelloAlgo::setBypass(bool bypass)
{
    CAlgoBasis::setBypass(bypass);
    return 0;
}

void APTarvelloAlgo::processAlgorithm(float** input, float** output, int32_t count)
{
    // The block is cut twice on its way here, because of the class structure rather than
    // any need: CAlgoBasis::process has already cut the host's block into parts of at most
    // the block size this object was built for (it owns the work buffers), and
    // CLimitSamples, the sample-processing base, cuts each part again into chunks of the same
    // limit, so each part passes through as one chunk.
    standardLib::CLimitSamples<float>::process(input, output, count);
}

void APTarvelloAlgo::processChunk(float** input, float** output, int32_t count)
{
    const int32_t channels = bank->getChannelCount();
    if (allFilterable(input, channels, count))
    {
        bank->process(input, output, count);
        return;
    }
    // A NaN, an infinity or an absurdly large sample (a dropout of a broken decoder, a
    // faulty plug-in before this one) would turn every later sample of the chunk non-finite
    // as it runs through the recurrences, and a host or the next plug-in would pass that
    // on. It is filtered as a 0 sample instead, as a dropout: the output stays finite and
    // the notches go on through it from their states, so the samples before it come out as
    // they would have and those after it differ only by the dropout's ringing.
    for (int32_t c = 0; c < channels; ++c)
    {
        const float* samples = input[c];
        float* cleaned = output[c];
        for (int32_t i = 0; i < count; ++i)
            cleaned[i] = isAudioSample(samples[i]) ? samples[i] : 0.0f;
    }
    bank->process(output, output, count);
}

void APTarvelloAlgo::setGain(float position)
{
    bank->setGainPosition(position);
}

void APTarvelloAlgo::setFrequency(float hz)
{
    bank->setFundamental(hz);
}

void APTarvelloAlgo::setHarmonics(float selector)
{
    bank->setHarmonicCount(selector);
}

bool APTarvelloAlgo::useNotchPath(NotchPath path)
{
    return bank->setNotchPath(path);
}
