/*
 * Takes one audio file through a plug-in and writes the result to another. The command line
 * becomes settings, block size and paths first; then the input is opened, the plug-in loaded, and
 * whatever was left to auto is worked out from the audio itself. One reader serves the spectrum
 * measurement, the notch band measurement and the processing, so it is rewound after each
 * measurement. The output writer comes last, and a problem met on the way leaves runProcess as an
 * exception.
 */
#include "tools/tarvello/AudioFormat.h"
#include "tools/tarvello/AudioReader.h"
#include "tools/tarvello/AudioWriter.h"
#include "tools/tarvello/BlockProcessor.h"
#include "tools/tarvello/CliError.h"
#include "tools/tarvello/CommandLine.h"
#include "tools/tarvello/Commands.h"
#include "tools/tarvello/HumDetector.h"
#include "tools/tarvello/NotchBandLevels.h"
#include "tools/tarvello/PluginSession.h"
#include "tools/tarvello/PowerSpectrum.h"
#include "tools/tarvello/Progress.h"
#include "tools/tarvello/Sensitivity.h"
#include "tools/tarvello/TarvelloSettings.h"

#include <cstdio>
#include <iostream>

namespace
{
int32_t blockSizeFrom(const CommandLine& line)
{
    const auto text = line.value("block");
    if (!text)
        return BlockProcessor::defaultBlockSize;
    const double frames = parseNumber("block", *text);
    // The cast drops any fraction, so a value that differs from its own cast is not whole: 512.5
    // becomes 512 and is refused. 0 is whole but falls to the lower limit.
    if (frames != static_cast<double>(static_cast<int32_t>(frames)) || frames < 1 ||
        frames > BlockProcessor::maxBlockSize)
        throw UsageError("--block " + *text + " must be a whole number of frames from 1 to " +
                         std::to_string(BlockProcessor::maxBlockSize));
    return static_cast<int32_t>(frames);
}

// --sensitivity as given; without it, auto when the hum is found in the file, else 0.
Sensitivity sensitivityFor(const CommandLine& line, bool frequencyFound, PluginSession& session,
                           AudioReader& reader, bool quiet)
{
    const auto text = line.value("sensitivity");
    // The word auto asks for a measurement even when the frequency was given by hand. A number
    // switches it off even when the hum was found in the file.
    const bool automatic = text ? *text == "auto" : frequencyFound;
    if (!automatic)
        return text ? Sensitivity::parse("sensitivity", *text) : Sensitivity{};
    if (!session.isTarvello())
        throw UsageError("--sensitivity auto measures Tarvello's notch bands; give a number of dB "
                         "for " + session.effectName());
    const TarvelloTuning tuning = TarvelloTuning::of(session);
    const Sensitivity chosen = Sensitivity::choose(NotchBandLevels::measure(
        reader, tuning.frequency, tuning.harmonics, Progress::styleFor(quiet)));
    // The measurement has read through the file, and the caller hands this same reader on to the
    // processing, which has to begin at the first frame.
    reader.seek(0);
    if (!quiet)
        std::fprintf(stderr, "sensitivity %.0f dB (from the levels in the notch bands)\n",
                     chosen.db());
    return chosen;
}
} // namespace

int runProcess(const Arguments& args)
{
    std::vector<OptionSpec> options = TarvelloSettings::options(true);
    options.push_back({"sensitivity", 0, "DB|auto",
                       "lower the level by DB (in 6 dB steps) before the plug-in and restore it "
                       "after, so louder hum is cut; auto (the default with --frequency auto): "
                       "from the levels in the notch bands; 0: as the plug-in is"});
    options.push_back({"block", 0, "FRAMES",
                       "frames per block handed to the plug-in (default " +
                           std::to_string(BlockProcessor::defaultBlockSize) + ")"});
    options.push_back({"plugin", 0, "PATH", "use this VST 2 plug-in instead of Tarvello.so"});
    options.push_back({"quiet", 'q', "", "no progress display"});
    CommandLine line("process IN OUT [options]",
                     "Runs the plug-in over IN and writes OUT, every sample of it, in IN's format\n"
                     "or the one OUT's extension names (.wav, .flac, .ogg, .aiff, ...).\n"
                     "Mono and stereo files; any sample rate.",
                     options, 2, 2);
    line.parse(args);
    // Help ends the command here, before the two paths are taken from the positional arguments and
    // before a file is opened.
    if (line.helpRequested())
    {
        std::cout << line.helpText();
        return ExitStatus::success;
    }
    TarvelloSettings settings = TarvelloSettings::fromCommandLine(line);
    const int32_t blockSize = blockSizeFrom(line);
    const bool quiet = line.has("quiet");
    const Progress::Style style = Progress::styleFor(quiet);
    const std::string& inputPath = line.positional()[0];
    const std::string& outputPath = line.positional()[1];

    AudioReader reader(inputPath);
    const int format =
        outputFormatFor(outputPath, reader.format(), reader.channels(), reader.sampleRate());
    PluginSession session(pluginPathFrom(line));
    settings.requirePlugin(session);
    // Copied before resolveAuto gets the settings, so that the default sensitivity depends on what
    // was asked for and not on what resolving leaves behind.
    const bool frequencyFound = settings.autoFrequency;
    if (settings.needsDetection())
    {
        const HumEstimate estimate = HumDetector::detect(PowerSpectrum::measure(reader, style));
        // This ends the run whichever setting needed the detection. The writer does not exist yet
        // at this point.
        if (!estimate.found)
            throw RunError("no mains hum found in " + inputPath +
                           " between 45 and 65 Hz; give --frequency, --harmonics and --gain");
        settings.resolveAuto(estimate);
        if (!quiet)
            std::fprintf(stderr, "hum found at %.2f Hz\n", estimate.fundamental);
        // The spectrum used up the reader. Both the sensitivity measurement and the processing
        // below read from it again.
        reader.seek(0);
    }
    // Must come before sensitivityFor, which reads the frequency and harmonics back from the
    // session rather than from the settings.
    settings.apply(session);
    const Sensitivity sensitivity = sensitivityFor(line, frequencyFound, session, reader, quiet);

    AudioWriter writer(outputPath, format, reader.channels(), reader.sampleRate());
    Progress progress("processing", reader.frames(), style);
    BlockProcessor::run(reader, writer, session, blockSize, sensitivity, progress);
    // Reached only when the whole run succeeded: an exception from BlockProcessor::run passes this
    // call by.
    writer.commit();
    if (!quiet)
        std::fprintf(stderr, "wrote %s\n", outputPath.c_str());
    return ExitStatus::success;
}
