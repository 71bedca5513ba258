/*
 * Synthesises a string from a circular delay line: pluck fills it with noise, and next plays it
 * round and round, replacing each sample it reads with a scaled average of that sample and the one
 * before.
 */
#include "tools/demo/KarplusStrongString.h"

#include <cmath>

void KarplusStrongString::pluck(double frequency, int sampleRate, double amplitude,
                                SplitMix64& random)
{
    // The averaging adds half a sample of delay.
    const auto length = static_cast<std::size_t>(std::lround(sampleRate / frequency - 0.5));
    line_.assign(length < 2 ? 2 : length, 0.0f);
    double mean = 0.0;
    for (float& sample : line_)
    {
        sample = static_cast<float>(amplitude * random.bipolar());
        mean += static_cast<double>(sample);
    }
    mean /= static_cast<double>(line_.size());
    for (float& sample : line_) // no DC in the burst, or the string would thump
        sample -= static_cast<float>(mean);
    position_ = 0;
    // The line is circular, so the first sample's predecessor is the last one.
    previous_ = line_.back();
}

float KarplusStrongString::next()
{
    if (line_.empty())
        return 0.0f;
    const float current = line_[position_];
    const float averaged = 0.5f * (current + previous_) * loss_;
    previous_ = current;
    line_[position_] = averaged;
    position_ = (position_ + 1) % line_.size();
    return current;
}
