/*
 * Draws the spectra before and after on one plot and writes it as a PNG. write() reduces each
 * spectrum to one level per pixel column, sets the decibel range from those levels, and then
 * paints in layers, so later calls cover earlier ones. Plot is the shared map from frequency and
 * level to pixels. The helpers also share one cairo context, whose colour, line width and dash
 * stay set until changed, so a helper has to set what it needs and undo what would disturb the
 * next.
 */
#include "tools/tarvello/commands/ReportPicture.h"

#include "dsp/HarmonicNotchBank.h"
#include "tools/tarvello/analysis/PowerSpectrum.h"
#include "tools/tarvello/analysis/ReportNumbers.h"
#include "tools/tarvello/audio/OutputFile.h"
#include "tools/tarvello/audio/Utf8Text.h"
#include "tools/tarvello/commands/PngWriter.h"
#include "tools/tarvello/commands/TextFormat.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr double lowFrequency = 20.0;
constexpr double highFrequency = 2000.0;

struct Colour
{
    double r, g, b, a;
};
constexpr Colour background{0.985, 0.982, 0.972, 1.0};
constexpr Colour plotBackground{1.0, 1.0, 1.0, 1.0};
constexpr Colour gridColour{0.0, 0.0, 0.0, 0.08};
constexpr Colour axisText{0.30, 0.30, 0.32, 1.0};
constexpr Colour titleText{0.10, 0.10, 0.12, 1.0};
constexpr Colour beforeColour{0.86, 0.33, 0.24, 0.85};
constexpr Colour afterColour{0.11, 0.42, 0.70, 1.0};
constexpr Colour notchColour{0.45, 0.30, 0.75, 0.10};
constexpr Colour notchLine{0.45, 0.30, 0.75, 0.55};

struct Plot
{
    double left, top, right, bottom;
    double topDb, bottomDb;

    double x(double frequency) const
    {
        // Equal ratios take equal widths: 200 Hz is ten times 20 and a tenth of 2000, so t is 0.5,
        // the middle of the plot. The frequency must be above zero for the logarithm.
        const double t =
            std::log(frequency / lowFrequency) / std::log(highFrequency / lowFrequency);
        return left + t * (right - left);
    }
    double frequencyAt(double px) const
    {
        // The inverse of x(): halfway across, t = 0.5 gives 20 * 100^0.5 = 200 Hz.
        const double t = (px - left) / (right - left);
        return lowFrequency * std::pow(highFrequency / lowFrequency, t);
    }
    double y(double db) const
    {
        // Pixels count downwards, so topDb gives t = 0 and the plot's top edge. Levels outside the
        // range are held at an edge: with a range of -10 to -130, -70 dB gives 0.5 and -150 dB
        // gives 1. The two limits must differ before this is called.
        const double t = (topDb - std::clamp(db, bottomDb, topDb)) / (topDb - bottomDb);
        return top + t * (bottom - top);
    }
};

void setColour(cairo_t* cr, const Colour& c)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void text(cairo_t* cr, double x, double y, const std::string& s, double size, bool bold,
          double alignX = 0.0)
{
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, s.c_str(), &extents);
    // alignX is the share of the text's width that lies left of x: 0 starts at x, 0.5 centres on
    // it, 1 ends there. y is the baseline.
    cairo_move_to(cr, x - alignX * extents.x_advance, y);
    cairo_show_text(cr, s.c_str());
}

// The loudest bin under each pixel column, so narrow hum peaks stay visible.
std::vector<double> columnLevels(const PowerSpectrum& spectrum, const Plot& plot)
{
    std::vector<double> levels;
    // The column at px covers the frequencies from its left edge to the next column's.
    for (double px = plot.left; px < plot.right; px += 1.0)
        levels.push_back(
            powerToDb(spectrum.maxPeakPower(plot.frequencyAt(px), plot.frequencyAt(px + 1.0))));
    return levels;
}

void curve(cairo_t* cr, const Plot& plot, const std::vector<double>& levels, const Colour& c,
           double lineWidth)
{
    for (std::size_t i = 0; i < levels.size(); ++i)
    {
        const double px = plot.left + static_cast<double>(i) + 0.5;
        if (i == 0)
            cairo_move_to(cr, px, plot.y(levels[i]));
        else
            cairo_line_to(cr, px, plot.y(levels[i]));
    }
    setColour(cr, c);
    cairo_set_line_width(cr, lineWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

std::string frequencyLabel(double f)
{
    char buffer[32];
    if (f >= 1000.0)
        std::snprintf(buffer, sizeof(buffer), "%gk", f / 1000.0);
    else
        std::snprintf(buffer, sizeof(buffer), "%g", f);
    return buffer;
}

std::string decibelLabel(double db)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.0f", db);
    return buffer;
}

void grid(cairo_t* cr, const Plot& plot)
{
    const double decades[] = {20,  30,  40,  50,  60,  70,  80,  90,   100, 200,
                              300, 400, 500, 600, 700, 800, 900, 1000, 2000};
    for (double f : decades)
    {
        const bool major =
            f == 20 || f == 50 || f == 100 || f == 200 || f == 500 || f == 1000 || f == 2000;
        setColour(cr, major ? Colour{0, 0, 0, 0.14} : gridColour);
        cairo_set_line_width(cr, 1.0);
        // A one-pixel line centred on a pixel boundary would blur over two pixels; rounding and
        // adding 0.5 centres it on one.
        cairo_move_to(cr, std::round(plot.x(f)) + 0.5, plot.top);
        cairo_line_to(cr, std::round(plot.x(f)) + 0.5, plot.bottom);
        cairo_stroke(cr);
        if (major)
        {
            setColour(cr, axisText);
            text(cr, plot.x(f), plot.bottom + 18, frequencyLabel(f), 12, false, 0.5);
        }
    }
    // write() makes both limits multiples of ten, so the lines fall on round levels. The 0.01
    // keeps the top line if the sum lands a little over topDb.
    for (double db = plot.bottomDb; db <= plot.topDb + 0.01; db += 10.0)
    {
        setColour(cr, gridColour);
        cairo_move_to(cr, plot.left, std::round(plot.y(db)) + 0.5);
        cairo_line_to(cr, plot.right, std::round(plot.y(db)) + 0.5);
        cairo_stroke(cr);
        setColour(cr, axisText);
        text(cr, plot.left - 8, plot.y(db) + 4, decibelLabel(db), 12, false, 1.0);
    }
    setColour(cr, axisText);
    text(cr, (plot.left + plot.right) / 2, plot.bottom + 40, "frequency (Hz)", 13, false, 0.5);
    cairo_save(cr);
    // The origin moves to the label's place before the quarter turn, so the text is centred there
    // and reads upwards; the restore drops both changes.
    cairo_translate(cr, plot.left - 48, (plot.top + plot.bottom) / 2);
    cairo_rotate(cr, -M_PI / 2);
    text(cr, 0, 0, "level (dBFS)", 13, false, 0.5);
    cairo_restore(cr);
}

bool drawn(const HarmonicComparison& row)
{
    return row.frequency <= highFrequency;
}

void notchBands(cairo_t* cr, const Plot& plot, const ReportNumbers& numbers)
{
    for (const HarmonicComparison& row : numbers.rows)
    {
        if (!drawn(row))
            continue;
        const double half = HarmonicNotchBank::bandwidthOfHarmonic(row.number) / 2; // -3 dB points
        // The edges are cut to the axis, since x() has no limits of its own, and a lower edge at
        // or below 0 Hz would have no logarithm.
        const double x0 = plot.x(std::max(row.frequency - half, lowFrequency));
        const double x1 = plot.x(std::min(row.frequency + half, highFrequency));
        setColour(cr, notchColour);
        cairo_rectangle(cr, x0, plot.top, x1 - x0, plot.bottom - plot.top);
        cairo_fill(cr);
        setColour(cr, notchLine);
        const double dashes[] = {3.0, 3.0};
        cairo_set_dash(cr, dashes, 2, 0);
        cairo_set_line_width(cr, 1.0);
        cairo_move_to(cr, std::round(plot.x(row.frequency)) + 0.5, plot.top);
        cairo_line_to(cr, std::round(plot.x(row.frequency)) + 0.5, plot.bottom);
        cairo_stroke(cr);
        // The dash pattern stays with the context, and the curves stroked next would come out
        // dashed without this.
        cairo_set_dash(cr, nullptr, 0, 0);
    }
}

// Harmonic numbers above the plot; the crowded high ones every other one.
void notchLabels(cairo_t* cr, const Plot& plot, const ReportNumbers& numbers)
{
    setColour(cr, Colour{0.35, 0.22, 0.62, 1.0});
    for (const HarmonicComparison& row : numbers.rows)
        if (drawn(row) && (row.number <= 10 || row.number % 2 == 0))
            text(cr, plot.x(row.frequency), plot.top - 6, std::to_string(row.number), 10, false,
                 0.5);
}

void legend(cairo_t* cr, const Plot& plot, const ReportPictureText& names)
{
    const double x = plot.right - 330;
    const double y = plot.top + 14;
    setColour(cr, Colour{1, 1, 1, 0.9});
    cairo_rectangle(cr, x - 12, y - 4, 330, 74);
    cairo_fill(cr);
    const auto entry = [&](double row, const Colour& c, const std::string& label, bool band)
    {
        setColour(cr, c);
        if (band)
        {
            cairo_rectangle(cr, x, row - 6, 24, 12);
            cairo_fill(cr);
        }
        else
        {
            cairo_set_line_width(cr, 2.5);
            cairo_move_to(cr, x, row);
            cairo_line_to(cr, x + 24, row);
            cairo_stroke(cr);
        }
        setColour(cr, axisText);
        text(cr, x + 34, row + 4, label, 12, false);
    };
    // cairo draws nothing more once it is handed text that is not UTF-8.
    entry(y + 8, beforeColour, "before: " + Utf8Text::repaired(names.beforeName), false);
    entry(y + 30, afterColour, "after: " + Utf8Text::repaired(names.afterName), false);
    entry(y + 52, Colour{0.45, 0.30, 0.75, 0.3}, "notch bands (numbered by harmonic)", true);
}

// The figures of the title line; none is made up from digital silence.
std::string summaryLine(const ReportNumbers& numbers)
{
    const char* const dot = "  \xc2\xb7  ";
    std::string summary =
        formatted("hum %.2f Hz, %d harmonics", numbers.fundamental, numbers.harmonics);
    // With no hum before, there is no level to compare. Silence after has no finite level in
    // decibels, so no figure for the removal is given. If the level after is only an upper bound,
    // the removal is a lower one: from -40 dBFS to at most -95 dBFS is at least 55 dB.
    if (numbers.humHarmonics == 0)
        summary += std::string(dot) + "no hum line before";
    else if (numbers.humAfterSilent)
        summary +=
            formatted("%shum %.1f dBFS \xe2\x86\x92 digital silence", dot, numbers.humBeforeDb);
    else
        summary += formatted("%shum %.1f \xe2\x86\x92 %s%.1f dBFS (%s%.1f dB removed)", dot,
                             numbers.humBeforeDb, numbers.humAfterAtMost ? "\xe2\x89\xa4 " : "",
                             numbers.humAfterDb, numbers.humAfterAtMost ? "\xe2\x89\xa5 " : "",
                             numbers.humRemovedDb());
    // Silence before but not after adds nothing, since there is no level for a change to be
    // counted from.
    if (numbers.elsewhere.silentAfter())
        summary += std::string(dot) + "programme elsewhere \xe2\x86\x92 digital silence";
    else if (!numbers.elsewhere.silentBefore())
        summary += formatted("%sprogramme elsewhere %+.2f dB", dot, numbers.broadbandChangeDb());
    return summary;
}

std::string baseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

void ReportPicture::write(const std::string& path, const PowerSpectrum& before,
                          const PowerSpectrum& after, const ReportNumbers& numbers,
                          const ReportPictureText& names)
{
    OutputFile output(path); // fails early, before the drawing, on an unwritable path
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()),
                                                               cairo_destroy);
    cairo_t* cr = context.get();

    // The decibel limits are still 0 and 0, so y() cannot be used until they are set below;
    // columnLevels() needs only the horizontal part.
    Plot plot{86, 112, width - 30.0, height - 70.0, 0, 0};
    const std::vector<double> levelsBefore = columnLevels(before, plot);
    const std::vector<double> levelsAfter = columnLevels(after, plot);
    double loudest = -200.0;
    double quietest = 0.0;
    for (double level : levelsBefore)
        loudest = std::max(loudest, level);
    for (double level : levelsAfter)
        quietest = std::min(quietest, level);
    // The top comes from the file before and leaves at least 6 dB of room: a loudest level of
    // -23.4 gives -17.4, rounded up to -10. The bottom comes from the file after: -97 gives -103,
    // rounded down to -110. It is held to at most 120 dB under the top, so near-silent columns do
    // not squeeze the curves flat.
    plot.topDb = std::ceil((loudest + 6.0) / 10.0) * 10.0;
    plot.bottomDb = std::max(plot.topDb - 120.0, std::floor((quietest - 6.0) / 10.0) * 10.0);

    setColour(cr, background);
    cairo_paint(cr);
    setColour(cr, plotBackground);
    cairo_rectangle(cr, plot.left, plot.top, plot.right - plot.left, plot.bottom - plot.top);
    cairo_fill(cr);

    setColour(cr, titleText);
    text(cr, plot.left, 36, "Tarvello hum removal: spectrum before and after", 20, true);
    setColour(cr, axisText);
    text(cr, plot.left, 62, summaryLine(numbers), 13, false);

    // The clip keeps bands and curves, with their line width, inside the plot. The bands come
    // first so that the curves lie over them, and the curve after lies over the one before.
    cairo_save(cr);
    cairo_rectangle(cr, plot.left, plot.top, plot.right - plot.left, plot.bottom - plot.top);
    cairo_clip(cr);
    notchBands(cr, plot, numbers);
    curve(cr, plot, levelsBefore, beforeColour, 1.3);
    curve(cr, plot, levelsAfter, afterColour, 1.3);
    cairo_restore(cr);
    // The numbers stand above the plot, outside the clip, so they have to wait for the restore.
    notchLabels(cr, plot, numbers);
    grid(cr, plot);
    legend(cr, plot, {baseName(names.beforeName), baseName(names.afterName)});
    setColour(cr, Colour{0, 0, 0, 0.25});
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, plot.left + 0.5, plot.top + 0.5, plot.right - plot.left - 1,
                    plot.bottom - plot.top - 1);
    cairo_stroke(cr);

    writePng(surface.get(), output);
}
