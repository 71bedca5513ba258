#pragma once
// Chooses the libsndfile format of an output file: the input's, or the container that the
// output name's extension asks for ("-", standard output: WAV, or FLAC for a FLAC input).

#include <optional>
#include <string>

struct OutputFormat
{
    int format;
    // Empty, or why the encoding differs from the input's ("WAV cannot hold MPEG layer III;
    // writing 24-bit PCM").
    std::string note;
};

// The sample encodings a user can ask for by name ("pcm16", "pcm24", "pcm32", "float",
// "double"): a libsndfile subtype; nothing for another name.
std::optional<int> encodingNamed(const std::string& name);
std::string encodingChoices(); // "pcm16, pcm24, pcm32, float, double"

// `encoding` (a subtype from encodingNamed) when given; else the input's encoding when the
// container can hold it, else the nearest lossless one (24-bit PCM), else the container's
// own (Vorbis for .ogg). Throws AudioError when the container cannot hold the encoding asked
// for (naming those it takes) or libsndfile cannot write such a file (channels, rate,
// container).
OutputFormat outputFormatFor(const std::string& outputPath, int inputFormat, int channels,
                             int sampleRate, int encoding = 0);

// "WAV, 24-bit PCM" and the like, for messages and `info`.
std::string describeFormat(int format);

// The word length of an integer PCM encoding (8 to 32), 0 for float and compressed ones.
int integerBits(int format);
// 32- or 64-bit float samples: no clipping at full scale.
bool isFloatEncoding(int format);
