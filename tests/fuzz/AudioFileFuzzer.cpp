// The command line's audio file path on any bytes: the reader with its truncation checks,
// the metadata with the chunks it reads beside libsndfile, and the writer with the fixes it
// makes in the finished file. A file the reader takes is written out (its first frames, into
// WAV, FLAC, AIFF or RF64 by the input's last byte) and reads back with the frames written
// (and those that fill up a codec's last block).

#include "tests/fuzz/Promise.h"
#include "tools/tarvello/audio/AudioError.h"
#include "tools/tarvello/audio/AudioFormat.h"
#include "tools/tarvello/audio/AudioMetadata.h"
#include "tools/tarvello/audio/AudioReader.h"
#include "tools/tarvello/audio/AudioWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace fuzzing;

namespace
{
constexpr int64_t framesWritten = 1024; // enough for several blocks of every encoder
std::string folder;

void writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    check(descriptor >= 0, "the fuzzer can write its input file");
    for (size_t done = 0; done < size;)
    {
        const ssize_t wrote = write(descriptor, data + done, size - done);
        check(wrote > 0, "the fuzzer can write its input file");
        done += static_cast<size_t>(wrote);
    }
    close(descriptor);
}

// Reads up to `frames` frames; throws AudioError on damaged audio.
int64_t readFrames(AudioReader& reader, std::vector<float>& samples, int64_t frames)
{
    samples.assign(static_cast<size_t>(frames * reader.channels()), 0.0f);
    int64_t got = 0;
    while (got < frames)
    {
        const int64_t read = reader.read(samples.data() + got * reader.channels(), frames - got);
        if (read == 0)
            break;
        got += read;
    }
    return got;
}

void roundTrip(const std::string& input, const std::string& output)
{
    AudioReader reader(input);
    const AudioMetadata metadata = AudioMetadata::read(reader);
    std::vector<float> samples;
    const int64_t frames = readFrames(reader, samples, framesWritten);
    const OutputFormat format =
        outputFormatFor(output, reader.format(), reader.channels(), reader.sampleRate());
    {
        AudioWriter writer(output, format.format, reader.channels(), reader.sampleRate(),
                           Dither::automatic, metadata);
        writer.write(samples.data(), frames);
        writer.commit();
    }
    try
    {
        AudioReader written(output);
        check(written.channels() == reader.channels() &&
                  written.sampleRate() == reader.sampleRate(),
              "an output reads back with the input's channels and rate");
        // Block codecs (IMA ADPCM, GSM) fill up their last block.
        const bool blockCodec = integerBits(format.format) == 0 && !isFloatEncoding(format.format);
        check(blockCodec ? written.frames() >= frames : written.frames() == frames,
              "an output reads back with the frames written");
        AudioMetadata::read(written); // the chunks the writer set, read as an input's
    }
    catch (const AudioError& error)
    {
        if (frames == 0)
            return; // an empty output is refused as holding no audio
        std::fprintf(stderr, "%s\n", error.what());
        check(false, "an output with audio in it can be read again");
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-audio-XXXXXX").string();
    check(mkdtemp(pattern.data()) != nullptr, "the fuzzer has a folder of its own");
    folder = pattern;
    std::atexit([] { std::filesystem::remove_all(folder); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const extensions[] = {".wav", ".flac", ".aiff", ".rf64"};
    const std::string input = folder + "/in";
    const std::string output = folder + "/out" + extensions[size > 0 ? data[size - 1] % 4 : 0];
    writeFile(input, data, size);
    try
    {
        roundTrip(input, output);
    }
    catch (const AudioError&)
    {
        // refused with a reason
    }
    std::filesystem::remove(output);
    return 0;
}
