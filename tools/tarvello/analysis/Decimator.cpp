/*
 * Designs a chain of low-pass filters for the input rate, then runs samples through them block by
 * block. Each stage keeps its unconsumed inputs between calls, so the output doesn't depend on how
 * the input is split into blocks. Samples pass from stage to stage within one push, and finish
 * must come once, after the last push, to flush the tails.
 */
#include "tools/tarvello/analysis/Decimator.h"

#include "tools/tarvello/analysis/KaiserWindow.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace
{
constexpr double rejectionDb = 90.0;
constexpr double lowestOutputRate = 6000.0; // keeps bandTop clear of the folding edge

// A low-pass for `inputRate` that passes bandTop and stops from outputRate - bandTop, with
// unity gain at 0 Hz.
std::vector<float> lowPass(double inputRate, double outputRate)
{
    // The band from bandTop to outputRate - bandTop may alias, since it folds to above bandTop.
    // Going from 12000 to 6000 Hz leaves 2600 to 3400 Hz and takes 87 taps; 48000 to 24000 Hz
    // needs only 17.
    const double transition =
        2.0 * std::numbers::pi * (outputRate - 2.0 * Decimator::bandTop) / inputRate;
    int length = static_cast<int>(std::ceil((rejectionDb - 7.95) / (2.285 * transition))) + 1;
    // An odd length puts a tap exactly on the middle, so t reaches 0 and the centring by (length -
    // 1) / 2 is whole.
    length |= 1;
    const double beta = 0.1102 * (rejectionDb - 8.7);
    const double cutoff = 0.5 * outputRate / inputRate; // cycles per sample
    std::vector<double> taps(static_cast<std::size_t>(length));
    const double middle = 0.5 * (length - 1);
    double sum = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const double t = i - middle;
        const double sinc =
            t == 0.0 ? 2.0 * cutoff
                     : std::sin(2.0 * std::numbers::pi * cutoff * t) / (std::numbers::pi * t);
        const double r = t / middle;
        const double window = KaiserWindow::at(r, beta);
        taps[static_cast<std::size_t>(i)] = sinc * window;
        sum += sinc * window;
    }
    std::vector<float> result(taps.size());
    for (std::size_t i = 0; i < taps.size(); ++i)
        result[i] = static_cast<float>(taps[i] / sum);
    return result;
}

// Partial sums in vector registers, four lanes at a time (GCC and Clang vector types).
using Lanes = float __attribute__((vector_size(16)));

Lanes load(const float* from)
{
    Lanes lanes;
    // Copied because `from` may lie at any float, not just on a 16-byte boundary.
    std::memcpy(&lanes, from, sizeof(lanes));
    return lanes;
}

// The taps are symmetric, so they needn't be reversed for the convolution.
float dot(const float* taps, const float* samples, std::size_t length)
{
    Lanes first = {0.0f, 0.0f, 0.0f, 0.0f};
    Lanes second = first;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8)
    {
        first += load(taps + i) * load(samples + i);
        second += load(taps + i + 4) * load(samples + i + 4);
    }
    const Lanes both = first + second;
    float sum = (both[0] + both[1]) + (both[2] + both[3]);
    for (; i < length; ++i)
        sum += taps[i] * samples[i];
    return sum;
}
} // namespace

Decimator::Decimator(int sampleRate)
{
    double rate = sampleRate;
    // Halving is cheap while the transition band is wide.
    while (rate / 2.0 >= 2.0 * lowestOutputRate)
    {
        stages_.push_back({lowPass(rate, rate / 2.0), 2, {}});
        rate /= 2.0;
        factor_ *= 2;
    }
    // Rounded down so the rate stays at or above lowestOutputRate: 44100 Hz halves once to 22050,
    // then 3.675 becomes 3, giving 7350 Hz and a factor of 6.
    const int last = std::max(1, static_cast<int>(rate / lowestOutputRate));
    if (last > 1)
    {
        stages_.push_back({lowPass(rate, rate / last), last, {}});
        rate /= last;
        factor_ *= last;
    }
    outputRate_ = rate;
    // Centre every filter: its first output lies on the first input.
    for (Stage& stage : stages_)
        stage.pending.assign((stage.taps.size() - 1) / 2, 0.0f);
}

void Decimator::run(Stage& stage, std::vector<float>& output)
{
    const std::size_t length = stage.taps.size();
    std::size_t start = 0;
    for (; start + length <= stage.pending.size(); start += static_cast<std::size_t>(stage.factor))
        output.push_back(dot(stage.taps.data(), stage.pending.data() + start, length));
    // What stays is shorter than one filter length and is the history the next output needs.
    stage.pending.erase(stage.pending.begin(),
                        stage.pending.begin() + static_cast<std::ptrdiff_t>(start));
}

void Decimator::push(const float* input, std::size_t count, std::size_t stride,
                     std::vector<float>& output)
{
    if (stages_.empty())
    {
        for (std::size_t i = 0; i < count; ++i)
            output.push_back(input[i * stride]);
        return;
    }
    std::vector<float>& first = stages_.front().pending;
    for (std::size_t i = 0; i < count; ++i)
        first.push_back(input[i * stride]);
    for (std::size_t s = 0; s < stages_.size(); ++s)
    {
        const bool last = s + 1 == stages_.size();
        std::vector<float>& into = last ? output : stages_[s + 1].pending;
        run(stages_[s], into);
    }
}

void Decimator::finish(std::vector<float>& output)
{
    for (std::size_t s = 0; s < stages_.size(); ++s)
    {
        Stage& stage = stages_[s];
        // With the zeros set at construction this makes length - 1 extra samples, so n inputs give
        // n / factor outputs, rounded up. Stages are flushed in order, as each one's last outputs
        // must reach the next before its own padding.
        stage.pending.insert(stage.pending.end(), (stage.taps.size() - 1) / 2, 0.0f);
        const bool last = s + 1 == stages_.size();
        run(stage, last ? output : stages_[s + 1].pending);
    }
}
