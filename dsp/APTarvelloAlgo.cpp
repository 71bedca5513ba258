#include "dsp/APTarvelloAlgo.h"

#include "dsp/HarmonicNotchBank.h"

namespace
{
constexpr int32_t harmonicCapacity = 16;
constexpr float defaultFundamental = 50.0f;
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
    standardLib::CLimitSamples<float>::process(input, output, count);
}

void APTarvelloAlgo::processChunk(float** input, float** output, int32_t count)
{
    bank->process(input, output, count);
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
