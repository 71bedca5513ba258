/*
 * Turns one command line into a PNG of a plug-in's editor. The settle time and the output path are
 * checked first, then the plug-in is loaded and asked whether it has an editor, and only then is
 * the window captured and written. Both returns of runScreenshot mean success, since failures
 * leave it as exceptions.
 */
#include "tools/tarvello/audio/OutputFile.h"
#include "tools/tarvello/audio/Utf8Text.h"
#include "tools/tarvello/commands/CliError.h"
#include "tools/tarvello/commands/CommandLine.h"
#include "tools/tarvello/commands/Commands.h"
#include "tools/tarvello/commands/PngWriter.h"
#include "tools/tarvello/hosting/EditorSnapshot.h"
#include "tools/tarvello/hosting/PluginSession.h"

#include <cmath>
#include <iostream>

namespace
{
// The help text of --settle repeats this 300 and the range error below repeats the 60000, so a
// change to either constant needs its text changed too.
constexpr double defaultSettleMs = 300.0;
constexpr double longestSettleMs = 60000.0;

std::chrono::milliseconds settleFrom(const CommandLine& line)
{
    const auto text = line.value("settle");
    // The option left out is different from --settle 0, which is accepted and asks for no drawing
    // time.
    if (!text)
        return std::chrono::milliseconds(static_cast<long>(defaultSettleMs));
    const double ms = parseNumber("settle", *text);
    if (ms < 0.0 || ms > longestSettleMs)
        throw UsageError("--settle: " + *text + " ms is outside 0 to 60000");
    // Fractions are accepted and rounded to the nearest whole millisecond: 250.6 becomes 251.
    return std::chrono::milliseconds(std::lround(ms));
}
} // namespace

int runScreenshot(const Arguments& args)
{
    CommandLine line(
        "screenshot OUT.png [--plugin PATH] [--settle MS]",
        "Opens the plug-in's editor in a window on the X display named by DISPLAY, lets it\n"
        "draw, and saves what the window shows as a PNG. Without a display, run it under\n"
        "xvfb-run. The window must stay uncovered while the editor draws.",
        {{"plugin", 0, "PATH", "show this VST 2 plug-in's editor instead of Tarvello's"},
         {"settle", 0, "MS", "how long the editor draws before the picture (default 300)"}},
        1, 1);
    line.parse(args);
    if (line.answerHelpOrVersion())
        return ExitStatus::success;
    // Parsed before the output file and the plug-in are touched, so a wrong value ends the command
    // without side effects.
    const std::chrono::milliseconds settle = settleFrom(line);
    const std::string& path = line.positional()[0];
    OutputFile output(path); // fails early, before the plug-in and the display, on a bad path
    PluginSession session(pluginPathFrom(line));
    // The flag is read from the loaded effect, so this check cannot come before the session is
    // open.
    if (!(session.effect().flags & vst2::EffectFlags::hasEditor))
        throw RunError(session.path() + ": the plug-in has no editor to show");
    const ImageSurface picture = snapshotEditor(session.host(), settle);
    writePng(picture.get(), output);
    std::cout << "Screenshot: " << Utf8Text::printable(path) << " ("
              << cairo_image_surface_get_width(picture.get()) << "x"
              << cairo_image_surface_get_height(picture.get()) << ")\n";
    return ExitStatus::success;
}
