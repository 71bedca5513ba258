#pragma once
// Draws the before/after spectrum picture of a report with cairo: log frequency axis from
// 20 Hz to 2 kHz, level in dBFS, both curves, and the notch positions marked.

#include <string>

class PowerSpectrum;
struct ReportNumbers;

struct ReportPictureText
{
    std::string beforeName;
    std::string afterName;
};

class ReportPicture
{
public:
    static constexpr int width = 1200;
    static constexpr int height = 680;

    // Writes a PNG (through a temporary file); throws RunError.
    static void write(const std::string& path, const PowerSpectrum& before,
                      const PowerSpectrum& after, const ReportNumbers& numbers,
                      const ReportPictureText& text);
};
