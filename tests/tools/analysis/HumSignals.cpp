/*
 * Synthesises repeatable test audio as vectors of doubles: hum whose frequency can drift, and the
 * programme sounds laid over it. The hum's true frequency and harmonic amplitudes can also be
 * queried, so a test can hold an analysis against what was synthesised; the queries and the
 * synthesis must therefore keep the same formulas. Programme generators such as drums() work in
 * arbitrary units and bring the finished signal to an RMS level over its whole length. Callers add
 * signals with mixed() for one channel, then join the channels with interleaved(). Random engines
 * are local, so the order of calls does not matter.
 */
#include "HumSignals.h"

#include "tests/tools/ProgramSignals.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace
{
constexpr double twoPi = 2.0 * std::numbers::pi;

// Relative weight of harmonic k before any level is applied. k starts at 1, since k = 0 would
// divide by zero.
double shapeOf(const HumShape& shape, int k)
{
    if (shape.oddOnly)
        return k % 2 ? 1.0 / std::sqrt(static_cast<double>(k)) : 0.0;
    return (k % 2 ? 1.0 : 0.4) / std::sqrt(static_cast<double>(k));
}

void scaleToRms(std::vector<double>& samples, double rmsDb)
{
    double sum = 0.0;
    for (const double x : samples)
        sum += x * x;
    // The max keeps an empty vector from dividing by zero; a silent one gets gain 0 below and
    // stays silent. For -20 dB the target RMS is 0.1.
    const double rms =
        std::sqrt(sum / static_cast<double>(std::max<std::size_t>(1, samples.size())));
    const double gain = rms > 0.0 ? std::pow(10.0, rmsDb / 20.0) / rms : 0.0;
    for (double& x : samples)
        x *= gain;
}

// A random walk of the frequency, one value every 0.1 s, kept within +-limit.
std::vector<double> walk(const HumShape& shape, double seconds)
{
    // Seeded afresh on each call, so a shorter walk is the beginning of a longer one with the same
    // shape. humFundamentalAt() relies on this to agree with humSignal().
    std::mt19937 random(shape.seed);
    std::normal_distribution<double> step(0.0, 0.004);
    // The two extra values leave room to interpolate towards the next point at the very end.
    std::vector<double> values(static_cast<std::size_t>(seconds * 10.0) + 2, 0.0);
    for (std::size_t i = 1; i < values.size(); ++i)
        values[i] = std::clamp(values[i - 1] + step(random), -shape.walkHz, shape.walkHz);
    return values;
}
} // namespace

double humHarmonicAmplitude(const HumShape& shape, int number)
{
    // Dividing by the root of the summed squares makes the squared amplitudes add up to
    // 10^(levelDb/10). With 2 harmonics at -40 dB the weights are 1 and 0.283, the power is 1.08,
    // and the amplitudes come to 0.00962 and 0.00272. At least one harmonic is needed.
    double power = 0.0;
    for (int k = 1; k <= shape.harmonics; ++k)
        power += shapeOf(shape, k) * shapeOf(shape, k);
    return shapeOf(shape, number) * std::pow(10.0, shape.levelDb / 20.0) / std::sqrt(power);
}

double humFundamentalAt(const HumShape& shape, double seconds)
{
    double f =
        shape.fundamental + shape.sineDriftHz * std::sin(twoPi * seconds / shape.driftPeriod);
    if (shape.walkHz > 0.0)
    {
        // Builds the walk from its start on each call, so the cost grows with `seconds`. At 2.34 s
        // the position is 23.4, which gives a point 0.4 of the way from values[23] to values[24].
        const std::vector<double> values = walk(shape, seconds + 1.0);
        const double position = seconds * 10.0;
        const auto i = static_cast<std::size_t>(position);
        f += values[i] + (position - static_cast<double>(i)) * (values[i + 1] - values[i]);
    }
    return f;
}

std::vector<double> humSignal(int rate, double seconds, const HumShape& shape, int channel)
{
    const auto total = static_cast<std::size_t>(seconds * rate);
    std::vector<double> out(total, 0.0);
    // The walk depends on the seed and not on the channel, so the channels of one shape share
    // their frequency and differ in phase alone.
    const std::vector<double> walked =
        shape.walkHz > 0.0 ? walk(shape, seconds + 1.0) : std::vector<double>{};
    std::vector<double> amplitude(static_cast<std::size_t>(shape.harmonics + 1), 0.0);
    for (int k = 1; k <= shape.harmonics; ++k)
        amplitude[static_cast<std::size_t>(k)] = humHarmonicAmplitude(shape, k);
    const double stepGain = std::pow(10.0, shape.stepDb / 20.0);
    double phase = 0.0;
    for (std::size_t i = 0; i < total; ++i)
    {
        const double t = static_cast<double>(i) / rate;
        double f = shape.fundamental + shape.sineDriftHz * std::sin(twoPi * t / shape.driftPeriod);
        if (!walked.empty())
        {
            const double position = t * 10.0;
            const auto w = static_cast<std::size_t>(position);
            f += walked[w] + (position - static_cast<double>(w)) * (walked[w + 1] - walked[w]);
        }
        // The phase is summed from the momentary frequency, which keeps it continuous while f
        // moves. It must advance before the silent samples are skipped below, or the hum's phase
        // would depend on its fades.
        phase += twoPi * f / rate;
        // The step is a hard switch without a fade. With stepFrom equal to stepTo, as by default,
        // it does not occur.
        double gain = (t >= shape.stepFrom && t < shape.stepTo) ? stepGain : 1.0;
        const double fadeIn = std::clamp((t - shape.from) / 0.05, 0.0, 1.0);
        const double fadeOut = std::clamp((shape.to - t) / 0.05, 0.0, 1.0);
        gain *= std::min(fadeIn, fadeOut);
        if (gain == 0.0)
            continue;
        double value = 0.0;
        // Harmonics at or above 0.45 of the rate are left out to avoid aliasing, 21600 Hz at
        // 48000. The amplitudes were normalised with them included, so the level then falls a
        // little short. The 0.7 * k offset keeps the harmonics from starting in step.
        for (int k = 1; k <= shape.harmonics && k * f < 0.45 * rate; ++k)
            value += amplitude[static_cast<std::size_t>(k)] *
                     std::sin(k * (phase + shape.channelPhase * channel) + 0.7 * k);
        out[i] = gain * value;
    }
    return out;
}

// The filter coefficients apply per sample, so the corners move with the rate: the slowest pole
// lies near 18 Hz at 48000 and near 36 Hz at 96000.
std::vector<double> roomTone(int rate, double seconds, double levelDb, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    const auto total = static_cast<std::size_t>(seconds * rate);
    std::vector<double> out(total);
    // Pinkish: white noise through a few one-pole low-passes of spread corners (Kellet).
    double b0 = 0, b1 = 0, b2 = 0;
    for (std::size_t i = 0; i < total; ++i)
    {
        const double w = noise(random);
        b0 = 0.99765 * b0 + w * 0.0990460;
        b1 = 0.96300 * b1 + w * 0.2965164;
        b2 = 0.57000 * b2 + w * 1.0526913;
        out[i] = b0 + b1 + b2 + w * 0.1848;
    }
    scaleToRms(out, levelDb);
    return out;
}

std::vector<double> drums(int rate, double seconds, double bpm, double rmsDb)
{
    const auto total = static_cast<std::size_t>(seconds * rate);
    // One bar of four beats in whole samples: 96000 at 120 bpm and 48000 Hz, so a beat is 24000.
    // It must not come out empty, as the copy below takes a remainder by its size.
    std::vector<double> bar(static_cast<std::size_t>(4.0 * 60.0 / bpm * rate), 0.0);
    const std::size_t beat = bar.size() / 4;
    // A fixed seed gives every channel the same kit. Snare and hi-hats draw from this one engine,
    // so reordering the loops changes the sound.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 1.0);
    for (int b = 0; b < 4; ++b)
    {
        const std::size_t start = static_cast<std::size_t>(b) * beat;
        for (std::size_t n = 0; n < beat; ++n)
        {
            // The kick's frequency is the derivative of its phase, 45 + 60 * exp(-30 t) Hz: it
            // starts at 105 Hz and settles at 45.
            const double t = static_cast<double>(n) / rate;
            if (b % 2 == 0) // kick: a falling sine
                bar[start + n] += 0.5 *
                                  std::sin(twoPi * (45.0 * t + 2.0 * (1.0 - std::exp(-30.0 * t)))) *
                                  std::exp(-10.0 * t);
            else // snare: a tone and noise
                bar[start + n] += (0.2 * std::sin(twoPi * 190.0 * t) + 0.15 * noise(random)) *
                                  std::exp(-18.0 * t);
        }
        for (int h = 0; h < 2; ++h) // hi-hats on the eighths
        {
            const std::size_t at = start + static_cast<std::size_t>(h) * beat / 2;
            double previous = 0.0;
            for (std::size_t n = 0;
                 n < static_cast<std::size_t>(0.04 * rate) && at + n < bar.size(); ++n)
            {
                // The difference of neighbouring noise samples takes out the lows, which leaves
                // the hi-hat bright.
                const double x = noise(random);
                bar[at + n] +=
                    0.08 * (x - previous) * std::exp(-static_cast<double>(n) / (0.008 * rate));
                previous = x;
            }
        }
    }
    std::vector<double> out(total);
    for (std::size_t i = 0; i < total; ++i)
        out[i] = bar[i % bar.size()];
    scaleToRms(out, rmsDb);
    return out;
}

std::vector<double> bassLine(int rate, double seconds, double rmsDb, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double notes[] = {49.0, 55.0, 58.27, 61.74, 65.41, 73.42, 43.65};
    const auto total = static_cast<std::size_t>(seconds * rate);
    std::vector<double> out(total, 0.0);
    // Carried across notes, so the oscillator does not restart and a glide leaves from where the
    // last note ended.
    double phase = 0.0;
    double t = 0.0;
    double from = notes[0];
    while (t < seconds)
    {
        const double length = 0.25 + 0.5 * unit(random);
        // The remainder guards the index should the distribution round up to 1.0.
        const double to = notes[static_cast<std::size_t>(unit(random) * 7) % 7];
        const bool glide = unit(random) < 0.3;
        const auto start = static_cast<std::size_t>(t * rate);
        const auto count = static_cast<std::size_t>(length * rate);
        for (std::size_t n = 0; n < count && start + n < total; ++n)
        {
            const double u = static_cast<double>(n) / static_cast<double>(count);
            // A glide takes the first quarter of the note, then holds the target.
            const double f = glide ? from + (to - from) * std::min(1.0, 4.0 * u) : to;
            phase += twoPi * f / rate;
            // A 5 ms attack, a decay to about 0.08 and a 10 ms release, so notes join without
            // clicks.
            const double envelope = std::exp(-2.5 * u) * std::min(1.0, n / (0.005 * rate)) *
                                    std::min(1.0, (count - n) / (0.01 * rate));
            double value = 0.0;
            for (int h = 1; h <= 8; ++h)
                value += std::sin(h * phase) / (h * h);
            out[start + n] += envelope * value;
        }
        from = to;
        t += length;
    }
    scaleToRms(out, rmsDb);
    return out;
}

std::vector<double> organNote(int rate, double seconds, double frequency, double rmsDb)
{
    const auto total = static_cast<std::size_t>(seconds * rate);
    std::vector<double> out(total, 0.0);
    for (int h = 1; h * frequency < 0.45 * rate && h <= 24; ++h)
    {
        const double a = 1.0 / h;
        // The phase comes from the sample index instead of a running sum, so rounding does not
        // build up over a long note.
        const double step = twoPi * h * frequency / rate;
        for (std::size_t i = 0; i < total; ++i)
        {
            const double t = static_cast<double>(i) / rate;
            // Swells between 0.2 and 1.0 once in 7 s, the same for all partials.
            const double swell = 0.6 + 0.4 * std::sin(twoPi * t / 7.0);
            out[i] += a * swell * std::sin(step * static_cast<double>(i) + h);
        }
    }
    scaleToRms(out, rmsDb);
    return out;
}

std::vector<double> vibratoNote(int rate, double seconds, double frequency, double from,
                                double length, double rmsDb)
{
    const auto total = static_cast<std::size_t>(seconds * rate);
    std::vector<double> out(total, 0.0);
    double phase = 0.0;
    const auto first = static_cast<std::size_t>(from * rate);
    // A note reaching past the end is cut there. The level counts the silence around it: 3 s in a
    // 30 s file sounds 10 dB above rmsDb.
    const auto last = std::min(total, static_cast<std::size_t>((from + length) * rate));
    for (std::size_t i = first; i < last; ++i)
    {
        const double t = static_cast<double>(i) / rate;
        // 5.5 vibrato cycles a second, 1 % deep.
        phase += twoPi * frequency * (1.0 + 0.01 * std::sin(twoPi * 5.5 * t)) / rate;
        for (int h = 1; h <= 6; ++h)
            out[i] += std::sin(h * phase) / h;
    }
    scaleToRms(out, rmsDb);
    return out;
}

// Unlike organNote() the partials start in phase and keep a constant amplitude.
std::vector<double> drone(int rate, double seconds, double frequency, double rmsDb)
{
    const auto total = static_cast<std::size_t>(seconds * rate);
    std::vector<double> out(total, 0.0);
    for (int h = 1; h * frequency < 0.45 * rate && h <= 30; ++h)
    {
        const double step = twoPi * h * frequency / rate;
        for (std::size_t i = 0; i < total; ++i)
            out[i] += std::sin(step * static_cast<double>(i)) / h;
    }
    scaleToRms(out, rmsDb);
    return out;
}

std::vector<double> exactLoop(int rate, double seconds, double loopSeconds, double rmsDb,
                              unsigned seed)
{
    const std::vector<double> loop =
        musicLike(rate, loopSeconds, rmsDb, {41.2, 55.0, 61.74, 73.42}, seed);
    const auto total = static_cast<std::size_t>(seconds * rate);
    std::vector<double> out(total);
    // The period is loop.size() samples, and nothing is rescaled afterwards, so the repeats stay
    // identical. The loop must not be empty.
    for (std::size_t i = 0; i < total; ++i)
        out[i] = loop[i % loop.size()];
    return out;
}

// `a` is taken by value, so a caller can move its buffer in. The sum is not rescaled and levels
// add up.
std::vector<double> mixed(std::vector<double> a, const std::vector<double>& b)
{
    if (a.size() < b.size())
        a.resize(b.size(), 0.0);
    for (std::size_t i = 0; i < b.size(); ++i)
        a[i] += b[i];
    return a;
}

std::vector<float> interleaved(const std::vector<std::vector<double>>& channels)
{
    // The first channel sets the length: there must be at least one channel, and none shorter than
    // the first. Frame 3 of channel 1 in stereo lands at index 7.
    const std::size_t frames = channels.front().size();
    std::vector<float> out(frames * channels.size());
    for (std::size_t i = 0; i < frames; ++i)
        for (std::size_t c = 0; c < channels.size(); ++c)
            out[i * channels.size() + c] = static_cast<float>(channels[c][i]);
    return out;
}
