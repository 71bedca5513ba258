#pragma once
// The demo recording: a few bars of plucked-string arpeggios in stereo with mains hum and a
// little hiss under them. The same settings give the same samples on every machine.

#include <cstdint>
#include <vector>

struct DemoRecordingSettings
{
    int sampleRate = 48000;
    double seconds = 20.0;
    uint64_t seed = 20240601;
    double humFrequency = 50.0;
    double humRmsDb = -40.0;
    double hissRmsDb = -84.0;
};

// Interleaved stereo frames.
std::vector<float> renderDemoRecording(const DemoRecordingSettings& settings);
