#pragma once
// Lowers one channel's sample rate to a few kHz for the hum analysis: mains hum and its 40
// harmonics lie below `bandTop`, and everything above it only costs time. Halving stages
// while the rate is high, then one stage by the factor left; each a Kaiser-windowed low-pass
// that keeps 0..bandTop flat and rejects what would fold into it by 90 dB. Output sample m
// lies at input sample m x factor(): the filters are centred, not delayed.

#include <cstddef>
#include <vector>

class Decimator
{
public:
    static constexpr double bandTop = 2600.0; // Hz

    explicit Decimator(int sampleRate);

    double outputRate() const { return outputRate_; }
    int factor() const { return factor_; }
    // Appends to `output` what `count` more input samples (every `stride`-th float of `input`)
    // complete.
    void push(const float* input, std::size_t count, std::size_t stride,
              std::vector<float>& output);
    // Appends the last outputs, as if the input went on in silence.
    void finish(std::vector<float>& output);

private:
    struct Stage
    {
        std::vector<float> taps;
        int factor = 1;
        std::vector<float> pending; // inputs not yet consumed; pending[0] starts the next output
    };
    static void run(Stage& stage, std::vector<float>& output);

    std::vector<Stage> stages_;
    double outputRate_ = 0.0;
    int factor_ = 1;
};
