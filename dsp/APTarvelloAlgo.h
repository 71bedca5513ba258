#pragma once

#include "dsp/CAlgoBasis.h"
#include "dsp/NotchPath.h"
#include "dsp/standardLib/CLimitSamples.h"

#include <cstdint>

class HarmonicNotchBank;

// The product's algorithm: a harmonic notch bank of 16 notches per output channel, run in
// chunks of at most the maximum block size. Defaults: fundamental 50 Hz, 4 harmonics, gain
// position 0.5 (notch depth 0.25), no latency.
// Construction and destruction run on the host's main thread while no block is processed;
// process and the three parameter entries run on the audio thread.
class APTarvelloAlgo : public CAlgoBasis, public standardLib::CLimitSamples<float>
{
public:
    APTarvelloAlgo(int32_t inputs, int32_t rateHz, int32_t outputs, int32_t blockSize);
    ~APTarvelloAlgo() override;

    using CAlgoBasis::process;
    using standardLib::CLimitSamples<float>::process;

    int32_t resume() override;
    int32_t suspend() override;
    int32_t setBypass(bool bypass) override;
    void processAlgorithm(float** input, float** output, int32_t count) override;
    void processChunk(float** input, float** output, int32_t count) override;

    // Audio thread. Gain as its position 0..1 within its range (not in dB).
    void setGain(float position);
    // Audio thread. Fundamental frequency in Hz.
    void setFrequency(float hz);
    // Audio thread. Harmonics selector 0, 1 or 2 for 4, 8 or 16 harmonics.
    void setHarmonics(float selector);

    // Lowest sample rate in whole Hz at which every notch is stable: above twice the widest
    // notch bandwidth.
    static int32_t lowestSampleRate();

    // Between blocks: the routine that runs the notches (see HarmonicNotchBank::setNotchPath).
    bool useNotchPath(NotchPath path);

    const HarmonicNotchBank& getBank() const { return *bank; }

private:
    HarmonicNotchBank* bank;
};
