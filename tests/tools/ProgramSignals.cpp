/*
 * Synthesises mono test signals sample by sample: voices, music and drums as programme, and a
 * harmonic hum series to mix with them. The programme generators follow one pattern: a seeded
 * random engine chooses events, each event is added into a zeroed buffer at its start time, and
 * scaleToRms sets the level of the finished whole. Hum involves no random draws; humSeries takes
 * its amplitudes from humAmplitude, so a test can ask for the exact level of one harmonic. The
 * order of random draws is part of each signal, so adding or moving a draw changes everything
 * after it.
 */
#include "ProgramSignals.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace
{
constexpr double twoPi = 2.0 * std::numbers::pi;

// Sets the RMS over the whole buffer, pauses included, without limiting peaks. For -20 dB the
// target is 0.1, so a buffer with RMS 0.25 is multiplied by 0.4. An empty or silent buffer is left
// without a division by zero.
void scaleToRms(std::vector<double>& samples, double rmsDb)
{
    double sum = 0.0;
    for (const double x : samples)
        sum += x * x;
    const double rms =
        std::sqrt(sum / static_cast<double>(std::max<std::size_t>(samples.size(), 1)));
    const double gain = rms > 0.0 ? std::pow(10.0, rmsDb / 20.0) / rms : 0.0;
    for (double& x : samples)
        x *= gain;
}

// Raised-cosine attack and release over a segment of `length` samples.
double softEdges(std::size_t i, std::size_t length, std::size_t edge)
{
    // The gain is 0 at i = 0 and one half at the middle of the edge. Callers keep i below length,
    // since the unsigned fromEnd would wrap beyond it. In a segment shorter than two edges the
    // rise and fall overlap and multiply.
    const double rise = i < edge ? 0.5 - 0.5 * std::cos(std::numbers::pi * i / edge) : 1.0;
    const std::size_t fromEnd = length - i;
    const double fall =
        fromEnd < edge ? 0.5 - 0.5 * std::cos(std::numbers::pi * fromEnd / edge) : 1.0;
    return rise * fall;
}

// Level of harmonic frequency f through a vowel's three formants.
double formantGain(double f, const double formants[3])
{
    double gain = 0.0;
    for (int i = 0; i < 3; ++i)
    {
        const double width = 80.0 + 0.08 * formants[i];
        const double offset = (f - formants[i]) / width;
        // The formants weigh 1, 0.5 and 0.25, and each contribution falls to half at one width
        // from its centre. For a formant at 730 Hz that width is 138.4 Hz.
        gain += (i == 0 ? 1.0 : 0.5 / i) / (1.0 + offset * offset);
    }
    return gain;
}

// A plucked note: harmonics falling off with their number, higher ones dying away faster.
void addPluck(std::vector<double>& out, std::size_t start, double frequency, double amplitude,
              double seconds, int sampleRate, std::mt19937& random)
{
    std::uniform_real_distribution<double> phase(0.0, twoPi);
    const auto length = static_cast<std::size_t>(seconds * sampleRate);
    // The limit of 0.45 times the rate keeps partials below half the sample rate, where they would
    // alias. Low notes stop at 20 harmonics instead: 41.2 Hz reaches 824 Hz.
    for (int h = 1; h * frequency < 0.45 * sampleRate && h <= 20; ++h)
    {
        const double a = amplitude / h;
        // Decay per sample, from a time constant of 0.9 / sqrt(h) seconds: 0.9 s for the first
        // harmonic, 0.45 s for the fourth.
        const double decay = 1.0 / (0.9 / std::sqrt(h) * sampleRate);
        const double start0 = phase(random);
        const double step = twoPi * h * frequency / sampleRate;
        for (std::size_t i = 0; i < length && start + i < out.size(); ++i)
            out[start + i] += a * std::exp(-decay * i) * softEdges(i, length, 96) *
                              std::sin(start0 + step * static_cast<double>(i));
    }
}
} // namespace

std::vector<double> speechLike(int sampleRate, double seconds, double rmsDb, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 1.0);
    const auto total = static_cast<std::size_t>(seconds * sampleRate);
    std::vector<double> out(total, 0.0);
    const double vowels[][3] = {{730, 1090, 2440}, {270, 2290, 3010}, {530, 1840, 2480},
                                {570, 840, 2410},  {300, 870, 2240},  {660, 1720, 2410}};
    std::size_t at = static_cast<std::size_t>(0.1 * sampleRate);
    double pitch = 110.0 + 30.0 * unit(random);
    while (at < total)
    {
        const int syllables = 1 + static_cast<int>(unit(random) * 4);
        for (int s = 0; s < syllables && at < total; ++s)
        {
            // An unvoiced consonant now and then: a burst of brightened noise.
            if (unit(random) < 0.4)
            {
                const auto length =
                    static_cast<std::size_t>((0.04 + 0.06 * unit(random)) * sampleRate);
                double previous = 0.0;
                for (std::size_t i = 0; i < length && at + i < total; ++i)
                {
                    const double n = noise(random);
                    // The difference between neighbouring noise samples weakens low frequencies
                    // and lifts high ones.
                    out[at + i] += 0.15 * (n - previous) * softEdges(i, length, 48);
                    previous = n;
                }
                at += length;
            }
            const auto length = static_cast<std::size_t>((0.12 + 0.18 * unit(random)) * sampleRate);
            // The remainder keeps the index in range even if rounding makes the draw come out as
            // exactly 1.0.
            const double* formants = vowels[static_cast<int>(unit(random) * 6) % 6];
            const double glide = (unit(random) - 0.5) * 0.3 * pitch;
            double phase = 0.0;
            for (std::size_t i = 0; i < length && at + i < total; ++i)
            {
                const double progress = static_cast<double>(i) / length;
                const double f0 = pitch + glide * progress;
                // Phase is accumulated because the pitch glides: computing it as frequency times
                // time would bend the pitch wrongly. Harmonics use multiples of this one phase, so
                // they stay locked together.
                phase += twoPi * f0 / sampleRate;
                double value = 0.0;
                for (int h = 1; h * f0 < 4000.0; ++h)
                    value += formantGain(h * f0, formants) / h * std::sin(h * phase);
                out[at + i] += value * softEdges(i, length, 480);
            }
            at += length + static_cast<std::size_t>((0.02 + 0.05 * unit(random)) * sampleRate);
            // Pitch wanders by up to 12.5 Hz per syllable. With the floor of 95 Hz and a glide of
            // at most 15 %, the voice stays above 80 Hz, clear of a 50 or 60 Hz fundamental.
            pitch = std::clamp(pitch + (unit(random) - 0.5) * 25.0, 95.0, 170.0);
        }
        // Pauses of 0.15 to 0.6 s between phrases leave any added hum exposed.
        at += static_cast<std::size_t>((0.15 + 0.45 * unit(random)) * sampleRate);
    }
    scaleToRms(out, rmsDb);
    return out;
}

std::vector<double> musicLike(int sampleRate, double seconds, double rmsDb,
                              const std::vector<double>& bassNotes, unsigned seed)
{
    // One engine serves bass, chords and hi-hats in turn, so a change to the bass notes can also
    // alter the later layers.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 1.0);
    const auto total = static_cast<std::size_t>(seconds * sampleRate);
    std::vector<double> out(total, 0.0);

    // Bass: one note at a time, lengths between a quarter and a whole second.
    for (double t = 0.05; t < seconds;)
    {
        const double length = 0.25 + 0.75 * unit(random);
        // bassNotes must not be empty, as its size is the divisor here.
        const double note =
            bassNotes[static_cast<std::size_t>(unit(random) * bassNotes.size()) % bassNotes.size()];
        addPluck(out, static_cast<std::size_t>(t * sampleRate), note, 0.5, length, sampleRate,
                 random);
        t += length + 0.1 * unit(random);
    }
    // Chords of three notes from a pentatonic set in the middle register.
    const double chordNotes[] = {196.0, 220.0, 261.63, 293.66, 329.63, 392.0, 440.0, 523.25};
    for (double t = 0.0; t < seconds;)
    {
        const double length = 1.0 + unit(random);
        // The three draws are independent, so a chord may hold the same note twice.
        for (int n = 0; n < 3; ++n)
            addPluck(out, static_cast<std::size_t>(t * sampleRate),
                     chordNotes[static_cast<int>(unit(random) * 8) % 8], 0.12, length, sampleRate,
                     random);
        t += length;
    }
    // Hi-hats: short bright noise bursts.
    for (double t = 0.0; t < seconds; t += 0.2 + 0.1 * unit(random))
    {
        const auto start = static_cast<std::size_t>(t * sampleRate);
        double previous = 0.0;
        for (std::size_t i = 0;
             i < static_cast<std::size_t>(0.05 * sampleRate) && start + i < total; ++i)
        {
            const double n = noise(random);
            out[start + i] +=
                0.05 * (n - previous) * std::exp(-static_cast<double>(i) / (0.01 * sampleRate));
            previous = n;
        }
    }
    scaleToRms(out, rmsDb);
    return out;
}

// Shares the level out so that the powers of all count harmonics add up to that of one sine at
// levelDb. With 3 harmonics at -40 dB the shapes 1, 0.283 and 0.577 give amplitudes of about
// 0.0084, 0.0024 and 0.0049. Level 0 means a sine of amplitude 1, whose RMS is 3 dB below what
// scaleToRms produces for 0.
double humAmplitude(int number, int count, double levelDb)
{
    const auto shape = [](int k)
    { return (k % 2 ? 1.0 : 0.4) / std::sqrt(static_cast<double>(k)); };
    double power = 0.0;
    for (int k = 1; k <= count; ++k)
        power += shape(k) * shape(k);
    return shape(number) * std::pow(10.0, levelDb / 20.0) / std::sqrt(power);
}

std::vector<double> humSeries(int sampleRate, double seconds, double fundamental, int count,
                              double levelDb, int from, int to)
{
    const auto total = static_cast<std::size_t>(seconds * sampleRate);
    std::vector<double> out(total, 0.0);
    for (int k = from; k <= std::min(count, to) && k * fundamental < 0.45 * sampleRate; ++k)
    {
        // The amplitude depends on the full count, not on from and to, so series made for 1 to 4
        // and 5 to 16 add up to the whole one.
        const double a = humAmplitude(k, count, levelDb);
        const double step = twoPi * k * fundamental / sampleRate;
        for (std::size_t i = 0; i < total; ++i)
            out[i] += a * std::sin(step * static_cast<double>(i) + 0.7 * k);
    }
    return out;
}

std::vector<double> drumHits(int sampleRate, double seconds, double rmsDb, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto total = static_cast<std::size_t>(seconds * sampleRate);
    std::vector<double> out(total, 0.0);
    // A kick: its pitch falling from 115 Hz to 45 Hz, through the hum's fundamental, within a
    // few tens of milliseconds, as a drum's does.
    for (double t = 0.1; t < seconds; t += 0.25 + 0.3 * unit(random))
    {
        const auto start = static_cast<std::size_t>(t * sampleRate);
        const double velocity = 0.6 + 0.4 * unit(random);
        double phase = 0.0;
        for (std::size_t i = 0;
             i < static_cast<std::size_t>(0.35 * sampleRate) && start + i < total; ++i)
        {
            const double age = static_cast<double>(i) / sampleRate;
            // The pitch passes 60 Hz about 46 ms after the hit and 50 Hz after about 79 ms.
            // Summing the phase keeps the sine continuous during the fall.
            phase += twoPi * (45.0 + 70.0 * std::exp(-age / 0.03)) / sampleRate;
            // Hits last 0.35 s but may follow each other after 0.25 s, so they are added, not
            // assigned.
            out[start + i] += velocity * std::sin(phase) * std::exp(-age / 0.12);
        }
    }
    scaleToRms(out, rmsDb);
    return out;
}
