#pragma once
// One file's harmonics demodulated along a hum track: per channel and harmonic, the sums of
// x(t) e^{-i k phi(t)} over blocks of whole periods of the fundamental, phi the track's phase
// carried through the file. Every other harmonic then falls on a null of a block's response
// instead of folding into the band around this one.

#include "tools/tarvello/analysis/Decimator.h"
#include "tools/tarvello/analysis/HumTrack.h"

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

class HarmonicDemodulator
{
public:
    using Complex = std::complex<double>;

    HarmonicDemodulator(int channels, int sampleRate, const HumTrack& track,
                        const std::vector<int>& numbers);

    void push(const float* interleaved, int64_t frames);
    void finish();

    // Block sums so far: [block][channel x harmonic].
    const std::vector<std::vector<Complex>>& blocks() const { return blocks_; }
    // Each block's mean square: [block][channel].
    const std::vector<std::vector<double>>& powers() const { return powers_; }
    // Blocks of nothing before the start and after the end, so that the first and last
    // windows reach past them; they weigh nothing.
    void pad(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
        {
            blocks_.emplace_back(accRe_.size(), Complex(0.0, 0.0));
            powers_.emplace_back(static_cast<std::size_t>(channels_), -1.0);
        }
    }
    void dropTail(std::size_t count)
    {
        blocks_.resize(blocks_.size() - count);
        powers_.resize(powers_.size() - count);
    }
    void dropBlocks(std::size_t count)
    {
        blocks_.erase(blocks_.begin(), blocks_.begin() + static_cast<std::ptrdiff_t>(count));
        powers_.erase(powers_.begin(), powers_.begin() + static_cast<std::ptrdiff_t>(count));
    }
    int64_t blockLength() const { return blockLength_; }
    double blockSeconds() const { return static_cast<double>(blockLength_) / rate_; }

private:
    void startBlock();

    void consume();

    const HumTrack& track_;
    std::vector<int> numbers_;
    int channels_;
    std::vector<Decimator> decimators_;
    double rate_ = 0.0;
    int64_t blockLength_ = 1;
    std::vector<std::vector<float>> decimated_;
    std::vector<float> re_, im_, stepRe_, stepIm_, accRe_, accIm_;
    std::vector<std::vector<Complex>> blocks_;
    std::vector<std::vector<double>> powers_;
    std::vector<double> energy_;
    double phase_ = 0.0; // of the fundamental, radians
    double blockPhaseStep_ = 0.0;
    int64_t sample_ = 0;
    int64_t inBlock_ = 0;
};
