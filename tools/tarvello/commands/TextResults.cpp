/*
 * Builds the text people read: each method returns a finished string and prints nothing itself.
 * Estimates and reports are assembled from small line builders and pass through underHeading,
 * which adds the file name only when a heading is given; batch then joins the finished pieces.
 * Levels go through levelText or a separate silence branch, so that digital silence appears in
 * words instead of as a number. Column titles are fixed strings, so a width changed in a row
 * format has to be changed in its title line too.
 */
#include "tools/tarvello/commands/TextResults.h"

#include "tools/tarvello/analysis/HumRecommendation.h"
#include "tools/tarvello/analysis/HumTracker.h"
#include "tools/tarvello/analysis/ReportNumbers.h"
#include "tools/tarvello/analysis/Sensitivity.h"
#include "tools/tarvello/audio/Utf8Text.h"
#include "tools/tarvello/commands/AnalysisOptions.h"
#include "tools/tarvello/commands/PluginFacts.h"
#include "tools/tarvello/commands/TextFormat.h"
#include "tools/tarvello/hosting/PresetFile.h"

namespace
{
// One file among several: its name above, an empty line below.
std::string underHeading(const std::string& heading, const std::string& text)
{
    // The extra line break separates this file's block from the next one in a batch; a single file
    // gets neither name nor gap.
    return heading.empty() ? text : heading + ":\n" + text + "\n";
}

// A plug-in's texts may hold any bytes: shown safe for a terminal.
std::string orNone(const std::string& text)
{
    return text.empty() ? "(none)" : Utf8Text::printable(text);
}

// The precision is passed as an argument through "%.*f", so callers choose the decimals.
std::string levelText(double db, int decimals)
{
    return ReportNumbers::isDigitalSilence(db) ? "digital silence"
                                               : formatted("%.*f dBFS", decimals, db);
}

// "before -> after: change", the change left out when either is digital silence.
std::string changeText(double before, double after, int decimals)
{
    std::string text = levelText(before, decimals) + " -> " + levelText(after, decimals);
    // Silence has no level that could be subtracted. The change is taken from the unrounded
    // levels, so it can differ from what the printed ones suggest: -30.04 and -50.06 show as
    // "-30.0 -> -50.1: change -20.02 dB".
    if (!ReportNumbers::isDigitalSilence(before) && !ReportNumbers::isDigitalSilence(after))
        text += formatted(": change %+.2f dB", after - before);
    return text + "\n";
}

std::string bandLine(const char* name, const BandLevels& band)
{
    return std::string(name) + ": " + changeText(band.beforeDb, band.afterDb, 1);
}

// Lists one row per harmonic, then the total of the hum, then the three programme bands, which
// show whether anything besides the hum was altered.
std::string comparisonTable(const ReportNumbers& numbers)
{
    std::string text = formatted("Hum at %.2f Hz, %d harmonics, measured along its track (levels "
                                 "in dBFS; a full-scale sine is 0)\n",
                                 numbers.fundamental, numbers.harmonics);
    text += " harmonic   frequency    before     after    change\n";
    for (const HarmonicComparison& row : numbers.rows)
    {
        // A harmonic without a hum line before has nothing to compare, so its row ends early but
        // keeps its place in the table.
        if (!row.hum)
        {
            text += formatted("   %6d  %7.2f Hz  no hum line before\n", row.number, row.frequency);
            continue;
        }
        // Silence is handled first because the row then has no after level and no change. In the
        // other rows at most one note is added, and the order decides which: a changed programme
        // goes before the programme's own line, and that before the measuring limit.
        if (row.afterSilent)
            text += formatted("   %6d  %7.2f Hz  %8.1f  digital silence\n", row.number,
                              row.frequency, row.beforeDb);
        else
            text += formatted(
                "   %6d  %7.2f Hz  %8.1f  %8.1f  %+8.1f%s\n", row.number, row.frequency,
                row.beforeDb, row.afterDb, row.afterDb - row.beforeDb,
                row.programmeChanged ? "  (the programme changed at the line: at most this is left)"
                : row.programmeLine  ? "  (the programme's own line: at most this is left)"
                : row.afterAtFloor   ? "  (below what can be measured: at most this is left)"
                                     : "");
    }
    // With no hum harmonic there is no total to show, so this case is tested before the levels are
    // used. In the last case the two bounds belong together: if at most -70 dBFS is left of -40,
    // then at least 30 dB was removed.
    if (numbers.humHarmonics == 0)
        text += "Hum: no harmonic stood above the noise floor before\n";
    else if (numbers.humAfterSilent)
        text += formatted("Hum, all harmonics: %.1f dBFS -> digital silence: all of it removed\n",
                          numbers.humBeforeDb);
    else
        text += formatted("Hum, all harmonics: %.1f dBFS -> %s%.1f dBFS: %s%.1f dB removed\n",
                          numbers.humBeforeDb, numbers.humAfterAtMost ? "at most " : "",
                          numbers.humAfterDb, numbers.humAfterAtMost ? "at least " : "",
                          numbers.humRemovedDb());
    text += bandLine("Programme inside the notch widths", numbers.insideNotches);
    text += bandLine("Programme within 15 Hz of them", numbers.nearNotches);
    text += bandLine("Programme everywhere else", numbers.elsewhere);
    text += formatted("Sensitivity: --sensitivity auto takes %.0f dB for the file before\n",
                      numbers.autoSensitivityDb);
    return text;
}

// Where the hum is: the whole file, or its stretches.
std::string spansText(const HumAnalysis& analysis)
{
    // One second of slack at each end still counts as the whole file. In a file of 60 s a span
    // from 0.8 to 59.2 s qualifies, while one from 1.2 to 60 s is listed with its times.
    if (analysis.spans.size() == 1 && analysis.spans.front().start <= 1.0 &&
        analysis.spans.front().end >= analysis.seconds - 1.0)
        return formatted("through the whole file (%.1f s)", analysis.seconds);
    std::string text;
    // An empty text marks the first span, which gets no comma. Two spans read "from 0.0 to 12.0 s,
    // from 30.0 to 45.5 s of 60.0 s".
    for (const HumAnalysis::Span& span : analysis.spans)
        text += formatted("%sfrom %.1f to %.1f s", text.empty() ? "" : ", ", span.start, span.end);
    return text + formatted(" of %.1f s", analysis.seconds);
}
} // namespace

// The file parameter has no name because the text form shows only the heading, which is empty for
// a single file.
std::string TextResults::estimate(const std::string&, const HumAnalysis& analysis,
                                  const Sensitivity& sensitivity, const std::string& heading) const
{
    const NotchSettings notch = notchSettingsFor(analysis);
    std::string text = formatted("Hum fundamental: %.2f Hz", analysis.meanFundamental);
    // Frequencies are printed with two decimals, so a smaller movement would mostly show the same
    // number twice.
    if (analysis.highestFundamental - analysis.lowestFundamental > 0.01)
        text += formatted(" (moving between %.2f and %.2f Hz)", analysis.lowestFundamental,
                          analysis.highestFundamental);
    text += "\nHum present: " + spansText(analysis) + "\n";
    text += formatted("Harmonics above the noise floor: %zu\n", analysis.track.harmonics.size());
    text += " harmonic   frequency   level (dBFS)   above floor\n";
    // The frequency comes from the measured ratio, not from the harmonic's number: a ratio of 3.0
    // over a mean fundamental of 50.02 Hz prints 150.06 Hz.
    for (const HumTrack::Harmonic& harmonic : analysis.track.harmonics)
        text += formatted("   %6d  %7.2f Hz   %12.1f   %8.1f dB\n", harmonic.number,
                          harmonic.ratio * analysis.meanFundamental, analysis.levelDb(harmonic),
                          harmonic.aboveFloorDb);
    // Written as options that can be copied to a command line, so the names and number formats
    // here have to stay ones the parser accepts.
    text += formatted("Recommended for --engine notch: --frequency %.2f --harmonics %d --gain %.1f "
                      "--sensitivity %.0f\n",
                      notch.frequency, notch.harmonics, notch.gainDb, sensitivity.db());
    text += formatted("Recommended for --engine subtract: --harmonics %d (the fundamental "
                      "followed as it moves)\n",
                      subtractHarmonicsFor(analysis));
    // The note is optional: an empty string from steadyToneNote means there is nothing to add.
    if (const std::string tone = steadyToneNote(analysis); !tone.empty())
        text += "Note: " + tone + "\n";
    return underHeading(heading, text);
}

std::string TextResults::report(const ReportFiles& files, const ReportNumbers& numbers,
                                const std::string& heading) const
{
    // Of the three file names only the picture's is printed; the files compared are named by the
    // heading, if there is one.
    return underHeading(heading, comparisonTable(numbers) + "Picture: " + files.picture + "\n");
}

std::string TextResults::plugin(const PluginFacts& facts) const
{
    std::string text;
    std::string flags;
    // Joins the names with commas; the empty string marks the first one and later selects "none".
    for (const std::string& name : flagNames(facts.flags))
        flags += (flags.empty() ? "" : ", ") + name;
    text += formatted("Plug-in:        %s\n", Utf8Text::printable(facts.path).c_str());
    text += formatted("Name:           %s\n", orNone(facts.name).c_str());
    text += formatted("Vendor:         %s\n", orNone(facts.vendor).c_str());
    text += formatted("Product:        %s\n", orNone(facts.product).c_str());
    text += formatted("Vendor version: %ld\n", facts.vendorVersion);
    // The ID is shown twice, as characters and in hexadecimal. The cast to an unsigned type fits
    // %08X and keeps the bit pattern, so an ID of -1 prints as 0xFFFFFFFF.
    text += formatted("Unique ID:      %s (0x%08X)\n", fourCharText(facts.uniqueId).c_str(),
                      static_cast<uint32_t>(facts.uniqueId));
    text += formatted("Version:        %d\n", facts.version);
    text += formatted("VST version:    %ld\n", facts.vstVersion);
    text += formatted("Category:       %s (%ld)\n", categoryName(facts.category),
                      static_cast<long>(facts.category));
    text += formatted("Channels:       %d in, %d out\n", facts.inputs, facts.outputs);
    // The raw value is printed beside the names, so it can be read even when no name was found for
    // it.
    text += formatted("Flags:          0x%X: %s\n", static_cast<unsigned>(facts.flags),
                      flags.empty() ? "none" : flags.c_str());
    text += formatted("Initial delay:  %d samples\n", facts.initialDelay);
    text += formatted("Tail size:      %ld samples\n", facts.tailSize);
    text += formatted("Parameters:     %zu\n", facts.parameters.size());
    text += formatted("  index  name                  value  display       label\n");
    for (std::size_t i = 0; i < facts.parameters.size(); ++i)
    {
        // The index printed is the position in the vector, counted from 0. Name, display and label
        // come from the plug-in, so each passes through Utf8Text before it reaches the terminal.
        const ParameterFacts& parameter = facts.parameters[i];
        text += formatted(
            "  %5zu  %-20s  %5.3f  %-12s  %s\n", i, Utf8Text::printable(parameter.name).c_str(),
            static_cast<double>(parameter.value), Utf8Text::printable(parameter.display).c_str(),
            Utf8Text::printable(parameter.label).c_str());
    }
    text += formatted("Programs:       %zu (current %d)\n", facts.programs.size(),
                      facts.currentProgram);
    // Programs are numbered from 0 as well.
    for (std::size_t p = 0; p < facts.programs.size(); ++p)
        text += formatted("  %5zu  %s\n", p, Utf8Text::printable(facts.programs[p]).c_str());
    return text;
}

std::string TextResults::pluginFailure(const std::string&, const std::string&) const
{
    // Nothing is added to standard output, and both arguments are left unused.
    return {};
}

// The names are not needed here, because the texts of several files already carry their headings.
// Results are joined in the order given, with no separator of their own, since underHeading has
// ended each block with an empty line.
std::string TextResults::batch(const std::vector<Batch::Result>& results,
                               const std::vector<std::string>&) const
{
    std::string text;
    for (const Batch::Result& result : results)
        text += result.text;
    return Utf8Text::printableLines(text); // they hold file names
}
