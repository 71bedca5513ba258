/*
 * Mixes plucked strings, hum and hiss into stereo, one frame at a time. A note starts every
 * quarter second on the next string in turn while the others ring on. One seeded generator is
 * passed to the hum and the plucks and also supplies the hiss, so changing the order of its calls
 * changes the recording.
 */
#include "tools/demo/DemoRecording.h"

#include "tools/demo/KarplusStrongString.h"
#include "tools/demo/MainsHum.h"
#include "tools/demo/SplitMix64.h"

#include <array>
#include <cmath>

namespace
{
// With a note every 0.25 s, each string rings for 1.5 s before its turn comes again.
constexpr int voices = 6;
constexpr double noteSeconds = 0.25;

// A minor, F major, C major, G major: four arpeggios of eight notes (MIDI numbers).
constexpr std::array<std::array<int, 8>, 4> progression = {{
    {45, 52, 57, 60, 64, 60, 57, 52},
    {41, 48, 53, 57, 60, 57, 53, 48},
    {48, 55, 60, 64, 67, 64, 60, 55},
    {43, 50, 55, 59, 62, 59, 55, 50},
}};

// Note 69 is 440 Hz and twelve steps are an octave, so 45 gives 440 / 4 = 110 Hz.
double noteFrequency(int midi)
{
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}
} // namespace

std::vector<float> renderDemoRecording(const DemoRecordingSettings& settings)
{
    SplitMix64 random(settings.seed);
    MainsHum hum(settings.humFrequency, settings.sampleRate, settings.humRmsDb, random);
    std::array<KarplusStrongString, voices> strings;
    std::array<double, voices> pan{};
    // Noise spread evenly over -1..1 has an RMS of 1 / sqrt(3); the factor makes up for that.
    const double hiss = std::pow(10.0, settings.hissRmsDb / 20.0) * std::sqrt(3.0);

    const auto frames = static_cast<std::size_t>(settings.seconds * settings.sampleRate);
    const auto framesPerNote = static_cast<std::size_t>(noteSeconds * settings.sampleRate);
    std::vector<float> out(frames * 2);
    std::size_t note = 0;
    for (std::size_t i = 0; i < frames; ++i)
    {
        if (i % framesPerNote == 0)
        {
            // Eight notes per chord, starting over after 32: note 10 is the third note of the
            // second chord, 53.
            const int midi = progression[(note / 8) % 4][note % 8];
            const std::size_t voice = note % voices;
            const double accent = note % 8 == 0 ? 0.3 : 0.2;
            strings[voice].pluck(noteFrequency(midi), settings.sampleRate,
                                 accent * (0.85 + 0.3 * random.unit()), random);
            // Stays within 0.15..0.85, so the square roots below are valid. Their squares add up
            // to 1, which keeps a note's power equal wherever it is placed.
            pan[voice] = 0.5 + 0.35 * std::sin(static_cast<double>(note) * 0.9);
            ++note;
        }
        double left = 0.0;
        double right = 0.0;
        for (int v = 0; v < voices; ++v)
        {
            // Strings not yet plucked return 0.
            const auto s = static_cast<double>(strings[v].next());
            left += s * std::sqrt(1.0 - pan[v]);
            right += s * std::sqrt(pan[v]);
        }
        // The same hum on both channels, as from one ground loop.
        const auto mains = static_cast<double>(hum.next());
        out[2 * i] = static_cast<float>(left + mains + hiss * random.bipolar());
        out[2 * i + 1] = static_cast<float>(right + mains + hiss * random.bipolar());
    }
    return out;
}
