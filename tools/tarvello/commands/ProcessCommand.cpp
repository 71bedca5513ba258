/*
 * Runs the process command: it removes hum from one file or a batch, either through a VST 2
 * plug-in or by subtracting the tracked hum. The command line becomes one ProcessOptions shared by
 * all files and a list of ProcessJob, which Batch::run hands one by one to processFile. Both
 * engines then open the reader, settle the output format, analyse the input where needed, rewind
 * it, open the writers, stream the audio and commit. The commit comes last, after the clipping
 * check, so an earlier failure leaves that file's outputs uncommitted. Loading, setting up and
 * unloading plug-ins happens under the lock from Batch::hostSteps, which the audio processing
 * itself does not hold.
 */
#include "tools/tarvello/analysis/HumRecommendation.h"
#include "tools/tarvello/analysis/NotchBandLevels.h"
#include "tools/tarvello/analysis/PowerSpectrum.h"
#include "tools/tarvello/analysis/Sensitivity.h"
#include "tools/tarvello/audio/AudioFormat.h"
#include "tools/tarvello/audio/AudioMetadata.h"
#include "tools/tarvello/audio/AudioReader.h"
#include "tools/tarvello/audio/AudioWriter.h"
#include "tools/tarvello/audio/OutputFile.h"
#include "tools/tarvello/commands/AnalysisOptions.h"
#include "tools/tarvello/commands/Batch.h"
#include "tools/tarvello/commands/CliError.h"
#include "tools/tarvello/commands/CommandLine.h"
#include "tools/tarvello/commands/Commands.h"
#include "tools/tarvello/commands/EngineChoice.h"
#include "tools/tarvello/commands/FileAnalysis.h"
#include "tools/tarvello/commands/Progress.h"
#include "tools/tarvello/commands/SubtractionPass.h"
#include "tools/tarvello/commands/TarvelloSettings.h"
#include "tools/tarvello/commands/TextFormat.h"
#include "tools/tarvello/engine/HumSubtractor.h"
#include "tools/tarvello/hosting/BlockProcessor.h"
#include "tools/tarvello/hosting/PluginSession.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace
{
int32_t blockSizeFrom(const CommandLine& line)
{
    const auto text = line.value("block");
    if (!text)
        return BlockProcessor::defaultBlockSize;
    const double frames = parseNumber("block", *text);
    if (frames != static_cast<double>(static_cast<int32_t>(frames)) || frames < 1 ||
        frames > BlockProcessor::maxBlockSize)
        throw UsageError("--block " + *text + " must be a whole number of frames from 1 to " +
                         std::to_string(BlockProcessor::maxBlockSize));
    return static_cast<int32_t>(frames);
}

// Whether two paths (files or folders, existing or not) name the same place.
bool sameFile(const std::string& a, const std::string& b)
{
    namespace fs = std::filesystem;
    // weakly_canonical resolves the part of a path that exists and tidies the rest, so
    // "new/../a.wav" matches "a.wav" even before the output exists.
    return fs::weakly_canonical(a) == fs::weakly_canonical(b);
}

// The automatic choice has no word of its own: leaving the option out selects it, and "--dither
// auto" is refused.
Dither ditherFrom(const CommandLine& line)
{
    const auto text = line.value("dither");
    if (!text)
        return Dither::automatic;
    if (*text == "none")
        return Dither::none;
    if (*text == "tpdf")
        return Dither::tpdf;
    throw UsageError("--dither " + *text + " is not a choice; use none or tpdf");
}

// A libsndfile subtype, 0 for the input's or the container's.
int encodingFrom(const CommandLine& line)
{
    const auto text = line.value("encoding");
    if (!text)
        return 0;
    if (const auto encoding = encodingNamed(*text))
        return *encoding;
    throw UsageError("--encoding " + *text + " is not a choice; use " + encodingChoices());
}

// What one run of the command does to every file.
struct ProcessOptions
{
    // Decides which of the next two members is filled from the command line; the other keeps its
    // defaults. processOptionsFrom fills this struct by position, so the order of members matters.
    Engine engine;
    SubtractSettings subtract;
    TarvelloSettings settings;
    std::optional<std::string> sensitivity; // as given: DB or auto
    SearchRange range;
    // Empty for the subtraction engine, which loads no plug-in.
    std::string pluginPath;
    int32_t blockSize;
    Dither dither;
    int encoding; // a libsndfile subtype, 0: the input's or the container's
    // Turns the clipping warning into an error raised before the commit.
    bool refuseClipping;
    bool quiet;
    Progress::Style style;
    // Tarvello's channels each on an instance and a thread of their own: when the files go
    // one at a time, so that the cores are there to take them.
    bool channelsSideBySide = false;
};

// A job, its input's name and its refusal share one index in runProcess, so those lists must keep
// the same order.
struct ProcessJob
{
    std::string input;
    std::string output;
    std::string residual; // empty: none
};

// The effect, loaded and unloaded as the batch's host steps allow.
struct LockedSession
{
    explicit LockedSession(const std::string& path)
    {
        // Held only while the plug-in loads. Once it proves to be Tarvello, later host steps of
        // other files may run in parallel.
        const auto lock = Batch::hostSteps();
        session = std::make_unique<PluginSession>(path);
        if (session->isTarvello())
            Batch::allowParallelHostSteps();
    }
    ~LockedSession()
    {
        // The reset is explicit because members are destroyed after this body ends, when the lock
        // would already be released.
        const auto lock = Batch::hostSteps();
        session.reset();
    }
    std::unique_ptr<PluginSession> session;
};

// --sensitivity as given; without it, auto when the hum is found in the file, else 0.
Sensitivity sensitivityFor(const std::optional<std::string>& text, bool frequencyFound,
                           PluginSession& session, AudioReader& reader, Progress::Style style,
                           const std::function<void(const std::string&)>& say)
{
    // Without the option, a frequency found in the file means automatic and a given frequency
    // means the default Sensitivity; with it, only the word "auto" does.
    const bool automatic = text ? *text == "auto" : frequencyFound;
    if (!automatic)
        return text ? parseSensitivity("sensitivity", *text) : Sensitivity{};
    if (!session.isTarvello())
        throw UsageError("--sensitivity auto measures Tarvello's notch bands; give a number of dB "
                         "for " +
                         session.effectName());
    TarvelloTuning tuning;
    {
        // The lock covers just the reading of the tuning. Measuring the bands reads the file and
        // would otherwise hold up the host steps of other files.
        const auto lock = Batch::hostSteps();
        tuning = TarvelloTuning::of(session);
    }
    const Sensitivity chosen =
        Sensitivity::choose(measureNotchBands(reader, tuning.frequency, tuning.harmonics, style));
    // The measurement has moved the reader; processing must start again at the first frame.
    reader.seek(0);
    say(formatted("sensitivity %.0f dB (from the levels in the notch bands)", chosen.db()));
    return chosen;
}

// Has to run after the last sample is written, when the count is complete, and before the commit,
// so that a refusal leaves the output uncommitted.
void requireNoClipping(const AudioWriter& writer, const ProcessOptions& options, Progress& display)
{
    const ClipCount& clipped = writer.clipped();
    if (clipped.samples == 0)
        return;
    // The loudest sample is a ratio to full scale: 2.0 is reported as 6.0 dB over.
    const std::string what =
        formatted("%lld samples beyond full scale (the loudest %.1f dB over)",
                  static_cast<long long>(clipped.samples), 20.0 * std::log10(clipped.loudest));
    if (options.refuseClipping)
        throw RunError(writer.path() + ": " + what + " would clip; nothing written (without " +
                       "--no-clip they are clipped, with a float output they are kept)");
    display.note("tarvello: warning: " + writer.path() + ": " + what + " clipped");
}

// The "auto" settings from the hum found in the file; the file is read again from its start.
void resolveFromTheHum(TarvelloSettings& settings, AudioReader& reader, const SearchRange& range,
                       Progress::Style style, bool several,
                       const std::function<void(const std::string&)>& say)
{
    // Uses up the reader to track the hum. Without a hum the automatic settings have no value, so
    // the file fails here, whereas the subtraction engine copies it.
    const HumAnalysis analysis = trackHum(reader, range, style);
    if (!analysis.track.found)
        throw noHumFound(reader.path(), range, analysis,
                         "; give --frequency, --harmonics and --gain");
    const NotchSettings recommended = notchSettingsFor(analysis);
    settings.resolveAuto(recommended);
    say(formatted("hum found at %.2f Hz", recommended.frequency) +
        (several ? " in " + reader.path() : std::string()));
    reader.seek(0);
}

// Joins with commas: "title" and "artist" give "title, artist"; an empty list gives an empty
// string.
std::string listed(const std::vector<std::string>& items)
{
    std::string list;
    for (const std::string& item : items)
        list += (list.empty() ? "" : ", ") + item;
    return list;
}

// What the output will not be as the input was: shorter than a cut stream declared, another
// encoding, metadata it cannot carry or carries recoded.
void noteWhatChanges(const OutputFormat& format, const AudioWriter& writer,
                     const AudioReader& reader, const std::function<void(const std::string&)>& say)
{
    if (!reader.note().empty())
        say("note: " + reader.note());
    if (!format.note.empty())
        say("note: " + writer.path() + ": " + format.note);
    const MetadataWritten& written = writer.metadataWritten();
    if (!written.lost.empty())
        say("note: " + writer.path() + " cannot carry " + listed(written.lost) + " of " +
            reader.path() + "; left out");
    if (!written.recoded.empty())
        say("note: " + writer.path() + ": " + listed(written.recoded) + " of " + reader.path() +
            ": not UTF-8, read as Latin-1 and written as UTF-8");
}

using Say = std::function<void(const std::string&)>;

// The output and the residual, opened with the input's metadata.
struct Outputs
{
    Outputs(const ProcessJob& job, const AudioReader& reader, const OutputFormat& format,
            Dither dither, const Say& say)
    {
        // Both writers get the same format, rate, dither and metadata, so the residual can be
        // compared with the output directly.
        const AudioMetadata metadata = AudioMetadata::read(reader);
        writer = std::make_unique<AudioWriter>(job.output, format.format, reader.channels(),
                                               reader.sampleRate(), dither, metadata);
        if (!job.residual.empty())
            residual = std::make_unique<AudioWriter>(job.residual, format.format, reader.channels(),
                                                     reader.sampleRate(), dither, metadata);
        // Notes are made for the output alone; the residual is built from the same format and
        // metadata and would only repeat them.
        noteWhatChanges(format, *writer, reader, say);
    }

    // The clipping check comes first, so a refusal leaves both the output and the residual
    // uncommitted.
    void commit(const ProcessOptions& options, Progress& display, const Say& say)
    {
        requireNoClipping(*writer, options, display);
        writer->commit();
        if (residual)
            residual->commit();
        say("wrote " + writer->path() + (residual ? " and " + residual->path() : std::string()));
    }

    std::unique_ptr<AudioWriter> writer;
    std::unique_ptr<AudioWriter> residual;
};

void processWithPlugin(const ProcessJob& job, const ProcessOptions& options, Progress& display,
                       Progress& share, bool several, const Say& say)
{
    // The input is opened and the output format settled before the plug-in loads, so an unusable
    // file fails early.
    AudioReader reader(job.input);
    const OutputFormat format = outputFormatFor(job.output, reader.format(), reader.channels(),
                                                reader.sampleRate(), options.encoding);
    // A copy for this file: resolving "auto" changes the settings, while options is shared with
    // the jobs running alongside.
    TarvelloSettings settings = options.settings;
    LockedSession loaded(options.pluginPath);
    PluginSession& session = *loaded.session;
    // Comes before the hum search, so a plug-in that does not suit the settings is turned down
    // without reading through the file.
    settings.requirePlugin(session);
    // In a batch the analysis passes show no progress of their own; the file reports through its
    // share of the common display.
    const Progress::Style analysisStyle = several ? Progress::Style::quiet : options.style;
    // Noted before the automatic settings are resolved, because sensitivityFor later needs to know
    // that the frequency came from the file.
    const bool frequencyFound = settings.autoFrequency;
    if (settings.needsDetection())
        resolveFromTheHum(settings, reader, options.range, analysisStyle, several, say);
    {
        const auto lock = Batch::hostSteps();
        settings.apply(session);
    }
    // Follows settings.apply, since the bands to measure are taken from the tuning the session now
    // has.
    const Sensitivity sensitivity =
        sensitivityFor(options.sensitivity, frequencyFound, session, reader, analysisStyle, say);

    // Tarvello filters each channel apart from the others: an instance per channel, set up as
    // the first was, gives the same output.
    std::vector<std::unique_ptr<LockedSession>> more;
    // The first session is already set up, so the loop starts at channel 1: a stereo file loads
    // one more instance, a mono file none. These pointers are owned by loaded and more, which must
    // outlive the run.
    std::vector<PluginSession*> sessions = {&session};
    if (options.channelsSideBySide && session.isTarvello())
        for (int channel = 1; channel < reader.channels(); ++channel)
        {
            more.push_back(std::make_unique<LockedSession>(options.pluginPath));
            // Taken only after the new session is built, as the LockedSession constructor takes
            // and releases this lock itself.
            const auto lock = Batch::hostSteps();
            settings.apply(*more.back()->session);
            sessions.push_back(more.back()->session.get());
        }

    // Opened after plug-in setup and analysis, so an error in those steps comes before any writer
    // exists.
    Outputs outputs(job, reader, format, options.dither, say);
    // A single file shows its own progress; in a batch the processing reports to share instead,
    // whose total is the file's frame count.
    Progress own("processing", reader.frames(), options.style);
    share.setTotal(reader.frames());
    BlockProcessor::run(reader, *outputs.writer, sessions, options.blockSize, sensitivity,
                        several ? share : own, outputs.residual.get());
    outputs.commit(options, display, say);
}

// What the subtraction follows: a steady fundamental given with --frequency, or the hum
// tracked through the file (its track not found: nothing to follow). The file is read again
// from its start.
constexpr double steadyWithinHz = 0.01;

struct HumToSubtract
{
    HumTrack track;
    int harmonics = 0; // as the engine takes them: 0 for every one up to its most
};

HumToSubtract humToSubtract(AudioReader& reader, const ProcessOptions& options, bool several,
                            Progress& display, const Say& say)
{
    HumToSubtract hum;
    hum.harmonics = options.subtract.harmonics;
    if (options.subtract.frequency)
    {
        // A given frequency needs no analysis: a track with one point marked present stands for a
        // steady hum, and the reader has not moved, so no rewind is needed. Harmonics of 0 stay 0
        // and leave the number to the engine.
        hum.track.found = true;
        hum.track.sampleRate = reader.sampleRate();
        hum.track.fundamental = {*options.subtract.frequency};
        hum.track.present = {1};
        return hum;
    }
    const HumAnalysis analysis =
        trackHum(reader, options.range, several ? Progress::Style::quiet : options.style);
    // Rewound before the result is looked at, because a file without hum is also read again, to be
    // copied.
    reader.seek(0);
    if (!analysis.track.found)
    {
        // The exception object is built only for its text; nothing is thrown, and the track
        // returned with found unset tells the caller to copy.
        display.note("tarvello: note: " +
                     std::string(noHumFound(reader.path(), options.range, analysis,
                                            "; copied unchanged (give --frequency to subtract "
                                            "a hum at a frequency of your own)")
                                     .what()));
        return hum;
    }
    // For example, a track between 49.996 and 50.003 Hz spreads over 0.007 Hz and is levelled to
    // its mean below, while one between 49.99 and 50.02 Hz spreads over 0.03 Hz and keeps its
    // points.
    hum.track = analysis.track;
    // A track that keeps within 0.01 Hz is a steady hum whose points scatter by their own
    // precision; a subtraction on that scatter would turn it into phase errors at the high
    // harmonics, so it follows the mean (and refines each harmonic's frequency itself).
    if (analysis.highestFundamental - analysis.lowestFundamental <= steadyWithinHz)
        std::fill(hum.track.fundamental.begin(), hum.track.fundamental.end(),
                  analysis.meanFundamental);
    // Limits the work to harmonics that were measured; a number given by the user is kept as it
    // is.
    if (hum.harmonics == 0) // auto: every harmonic found
        hum.harmonics = analysis.highestHarmonic();
    say(formatted("hum found at %.2f Hz", analysis.meanFundamental) +
        (several ? " in " + reader.path() : std::string()));
    return hum;
}

void processBySubtraction(const ProcessJob& job, const ProcessOptions& options, Progress& display,
                          Progress& share, bool several, const Say& say)
{
    AudioReader reader(job.input);
    const OutputFormat format = outputFormatFor(job.output, reader.format(), reader.channels(),
                                                reader.sampleRate(), options.encoding);
    const HumToSubtract hum = humToSubtract(reader, options, several, display, say);
    // Stays null when there is no hum to follow, and runSubtraction then gets no engine.
    std::unique_ptr<HumSubtractor> engine;
    // Settled before the writers are opened, as they take it on construction. Only the automatic
    // choice is switched off for a copy: an explicit "--dither tpdf" still applies.
    Dither dither = options.dither;
    if (hum.track.found)
        engine = std::make_unique<HumSubtractor>(hum.track, reader.channels(), hum.harmonics);
    else if (dither == Dither::automatic)
        dither = Dither::none; // a copy keeps every sample
    Outputs outputs(job, reader, format, dither, say);
    Progress own("processing", reader.frames(), options.style);
    runSubtraction(reader, engine.get(), *outputs.writer, several ? share : own,
                   outputs.residual.get());
    outputs.commit(options, display, say);
}

void processFile(const ProcessJob& job, const ProcessOptions& options, Progress& display,
                 Progress& share, bool several)
{
    // Carries the messages that --quiet silences. The clipping warning and the note about an
    // unchanged copy call display.note directly and do not pass this test.
    const Say say = [&](const std::string& text)
    {
        if (!options.quiet)
            display.note(text);
    };
    if (options.engine == Engine::subtract)
        processBySubtraction(job, options, display, share, several, say);
    else
        processWithPlugin(job, options, display, share, several, say);
}

std::vector<OptionSpec> processOptionSpecs()
{
    std::vector<OptionSpec> options = TarvelloSettings::options(true);
    // The harmonics entry comes from the shared plug-in settings and is reworded here, because
    // this command also uses it for the subtraction engine, which takes other values.
    for (OptionSpec& option : options)
        if (option.name == "harmonics")
        {
            option.valueName = "4|8|16|1-40|auto";
            option.help = "number of harmonics to remove: 4, 8 or 16 for the notch engine, 1 to "
                          "40 for the subtraction engine; auto: those found in the input";
        }
    options.insert(options.begin(), engineOption());
    options.push_back({"sensitivity", 0, "DB|auto",
                       "lower the level by DB (in 6 dB steps) before the plug-in and restore it "
                       "after, so louder hum is cut; auto (the default with --frequency auto): "
                       "from the levels in the notch bands; 0: as the plug-in is"});
    options.push_back(
        {"output", 'o', "FOLDER", "process every IN into FOLDER, each under its own name"});
    options.push_back(Batch::jobsOption());
    options.push_back({"residual", 0, "FILE|FOLDER",
                       "also write what was removed (IN - OUT), to listen to; a folder with -o"});
    options.push_back({"dither", 0, "none|tpdf",
                       "for integer outputs: TPDF dither before rounding, none on digital silence "
                       "(default: tpdf at 16 bits and below, none above)"});
    options.push_back({"encoding", 0, "pcm16|pcm24|pcm32|float|double",
                       "the output's samples (default: the input's, where the container holds "
                       "them); float and double keep the overs"});
    options.push_back(
        {"no-clip", 0, "", "refuse to write an integer or compressed output that would clip"});
    options.push_back(
        {"range", 0, "LOW-HIGH",
         "with --frequency auto: search the hum there (default: within 1 % of 50 or 60 Hz)"});
    options.push_back({"block", 0, "FRAMES",
                       "frames per block handed to the plug-in (default " +
                           std::to_string(BlockProcessor::defaultBlockSize) + ")"});
    options.push_back({"plugin", 0, "PATH", "use this VST 2 plug-in instead of Tarvello.so"});
    options.push_back({"quiet", 'q', "", "no progress display"});
    return options;
}

// What the command line asks of every file; throws UsageError before any file is touched.
ProcessOptions processOptionsFrom(const CommandLine& line)
{
    const bool quiet = line.has("quiet");
    const Engine engine = engineFrom(line);
    // Kept as text because "auto" can only be worked out per file; a number is parsed again in
    // sensitivityFor.
    const auto sensitivity = line.value("sensitivity");
    if (sensitivity && *sensitivity != "auto")
        parseSensitivity("sensitivity", *sensitivity); // a wrong value stops the batch here
    const auto range = line.value("range");
    // Only the chosen engine's options are read. With subtraction no plug-in path is looked up, so
    // that engine does not depend on finding one.
    const bool notch = engine == Engine::notch;
    // Values follow the order of the members and are evaluated from left to right, so with several
    // wrong options the leftmost one is reported. channelsSideBySide is left at false for
    // runProcess to set.
    return {engine,
            notch ? SubtractSettings{} : subtractSettingsFrom(line),
            notch ? TarvelloSettings::fromCommandLine(line) : TarvelloSettings{},
            sensitivity,
            range ? parseSearchRange("range", *range) : SearchRange{},
            notch ? pluginPathFrom(line) : std::string(),
            blockSizeFrom(line),
            ditherFrom(line),
            encodingFrom(line),
            line.has("no-clip"),
            quiet,
            Progress::styleFor(quiet)};
}

// The files to write: IN OUT, or every IN into -o FOLDER, each with its residual when asked
// for. Throws UsageError when the residual is the output itself.
std::vector<ProcessJob> processJobs(const CommandLine& line)
{
    // Relies on runProcess having checked the count: without a folder there are exactly two names,
    // and files[1] is read as the output.
    const std::vector<std::string>& files = line.positional();
    const auto folder = line.value("output");
    const auto residual = line.value("residual");
    // A name too long for its folder gets its reason before the checks below trip over it.
    OutputFile::requireNameFits(folder ? *folder : files[1]);
    if (residual)
        OutputFile::requireNameFits(*residual);
    std::vector<std::string> inputs = files;
    std::vector<std::string> outputs;
    std::vector<std::string> residuals;
    if (folder)
    {
        // Gives each input its path in the folder; the lists are matched by index when the jobs
        // are put together below.
        outputs = Batch::outputPaths(inputs, *folder);
        if (residual)
            residuals = Batch::outputPaths(inputs, *residual);
    }
    else
    {
        // The names are IN and OUT here: "a.wav b.wav" leaves a.wav as the only input and b.wav as
        // the only output.
        inputs.resize(1);
        outputs = {files[1]};
        if (residual)
            residuals = {*residual};
    }
    const std::string& output = folder ? *folder : outputs[0];
    // "-" is a stream and not a path, so it is compared as text: two "-" collide, while "-" beside
    // "out.wav" is fine. With a folder the two folders are compared, since a file's output and
    // residual would otherwise land on the same path.
    if (residual && (*residual == "-" ? output == "-" : sameFile(*residual, output)))
        throw UsageError("--residual " + *residual + " names the output itself; give another " +
                         (folder ? "folder" : "file"));
    std::vector<ProcessJob> work;
    for (std::size_t i = 0; i < inputs.size(); ++i)
        work.push_back({inputs[i], outputs[i], residual ? residuals[i] : std::string()});
    return work;
}

// For each job, why it must not run (empty when it may): see Batch::refusals.
std::vector<std::string> processRefusals(const std::vector<ProcessJob>& work, bool toFolder)
{
    // One entry per job, in order, so that each reason returned can be looked up by the job's
    // index.
    std::vector<Batch::JobFiles> jobFiles;
    for (const ProcessJob& job : work)
    {
        jobFiles.push_back({{job.input}, {job.output}});
        if (!job.residual.empty())
            jobFiles.back().outputs.push_back(job.residual);
    }
    return Batch::refusals(jobFiles, std::string("give another ") + (toFolder ? "folder" : "file"));
}
} // namespace

int runProcess(const Arguments& args)
{
    // The limits of one name and no maximum are loose because the right number depends on -o; the
    // two checks after parsing tighten them.
    CommandLine line(
        "process IN OUT [options]  or  process IN... -o FOLDER [options]",
        "Runs the plug-in over IN (or, with --engine subtract, measures the hum over the whole\n"
        "of IN and subtracts it) and writes OUT, every sample of it, in IN's format or the one\n"
        "OUT's extension names (.wav, .flac, .ogg, .aiff, ...), with IN's tags, broadcast\n"
        "(bext) chunk, cue and loop points. '-' reads standard input or writes standard output\n"
        "(WAV, or FLAC for a FLAC input). Mono and stereo files at 8 to 768 kHz.\n"
        "With -o, the files are processed in parallel (--jobs); a file that fails is reported\n"
        "and the others are written.",
        processOptionSpecs(), 1, SIZE_MAX);
    line.parse(args);
    if (line.answerHelpOrVersion())
        return ExitStatus::success;
    const std::size_t files = line.positional().size();
    const bool toFolder = line.value("output").has_value();
    if (!toFolder && files < 2)
        throw UsageError("missing arguments; usage: tarvello process IN OUT [options]");
    if (!toFolder && files > 2)
        throw UsageError("too many arguments; to process several files, give -o FOLDER");

    // Option errors are thrown here, before any job starts, and end the whole command. Not const,
    // because channelsSideBySide depends on the number of jobs and files, known only further down.
    ProcessOptions settings = processOptionsFrom(line);
    const unsigned jobs = Batch::jobsFrom(line);
    // With --plugin the effect is unknown until loaded, so parallel host steps are then allowed
    // only once LockedSession recognises Tarvello.
    if (settings.engine == Engine::notch && !line.has("plugin")) // Tarvello.so, where it is kept
        Batch::allowParallelHostSteps();
    const std::vector<ProcessJob> work = processJobs(line);
    // One file with "--jobs 4" still splits its channels; four files with four jobs do not, as the
    // files already occupy the cores.
    settings.channelsSideBySide = jobs == 1 || work.size() == 1;
    // Worked out for the whole list before anything runs, while no job has yet written a file.
    const std::vector<std::string> refused = processRefusals(work, toFolder);
    std::vector<std::string> inputs;
    for (const ProcessJob& job : work)
        inputs.push_back(job.input);

    const bool several = work.size() > 1;
    // Stays quiet for a single file, which shows its own progress bar.
    Progress display =
        Progress::forBatch("processing " + std::to_string(work.size()) + " files", work.size(),
                           several ? settings.style : Progress::Style::quiet);
    // Jobs may run at the same time, so what they share by reference (work, refused and settings)
    // is only read from here on.
    const std::vector<Batch::Result> results = Batch::run(
        inputs, jobs,
        [&](std::size_t i, Progress& share)
        {
            // Thrown inside the job and not before the batch, so a refused file fails alone and
            // the others are still processed.
            if (!refused[i].empty())
                throw UsageError(refused[i]);
            processFile(work[i], settings, display, share, several);
            return std::string();
        },
        display);
    display.finish();
    return Batch::exitStatus(results, display);
}
