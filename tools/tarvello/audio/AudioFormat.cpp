/*
 * Chooses the libsndfile format of an output file from its extension, the input's format and an
 * encoding the user may ask for. The extension selects a container from a table; the input's
 * encoding is kept where the container takes it, and otherwise replaced by 24-bit PCM or the
 * container's default. An encoding asked for is then applied to that result, or refused with the
 * ones that would work. Each candidate is put to libsndfile's own format check, and a note tells
 * the user when the result differs from what the input or the extension suggests.
 */
#include "tools/tarvello/audio/AudioFormat.h"

#include "tools/tarvello/audio/AudioError.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace
{
struct Container
{
    // Lower case and without the dot, as extensionOf returns it.
    std::string_view extension;
    int major;
    int defaultSubtype; // used when the input's subtype does not fit this container
};

constexpr Container containers[] = {
    {"wav", SF_FORMAT_WAV, SF_FORMAT_PCM_24},   {"wave", SF_FORMAT_WAV, SF_FORMAT_PCM_24},
    {"bwf", SF_FORMAT_WAV, SF_FORMAT_PCM_24},   {"flac", SF_FORMAT_FLAC, SF_FORMAT_PCM_24},
    {"ogg", SF_FORMAT_OGG, SF_FORMAT_VORBIS},   {"oga", SF_FORMAT_OGG, SF_FORMAT_VORBIS},
    {"opus", SF_FORMAT_OGG, SF_FORMAT_OPUS},    {"aiff", SF_FORMAT_AIFF, SF_FORMAT_PCM_24},
    {"aif", SF_FORMAT_AIFF, SF_FORMAT_PCM_24},  {"aifc", SF_FORMAT_AIFF, SF_FORMAT_PCM_24},
    {"au", SF_FORMAT_AU, SF_FORMAT_PCM_24},     {"snd", SF_FORMAT_AU, SF_FORMAT_PCM_24},
    {"caf", SF_FORMAT_CAF, SF_FORMAT_PCM_24},   {"w64", SF_FORMAT_W64, SF_FORMAT_PCM_24},
    {"rf64", SF_FORMAT_RF64, SF_FORMAT_PCM_24}, {"mp3", SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III},
};

struct Encoding
{
    std::string_view name;
    int subtype;
};

// The names accepted for --encoding; messages list them in this order.
constexpr Encoding encodings[] = {
    {"pcm16", SF_FORMAT_PCM_16}, {"pcm24", SF_FORMAT_PCM_24},  {"pcm32", SF_FORMAT_PCM_32},
    {"float", SF_FORMAT_FLOAT},  {"double", SF_FORMAT_DOUBLE},
};

std::string extensionOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: "takes.old/side1" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string extension = path.substr(dot + 1);
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which
    // bytes beyond ASCII would be where char is signed.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// Asks libsndfile whether the combination is valid without opening a file.
bool writable(int format, int channels, int sampleRate)
{
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = sampleRate;
    return sf_format_check(&info) != 0;
}

std::string formatName(int format, int command)
{
    SF_FORMAT_INFO info{};
    info.format = format;
    // These queries need no open file, hence the null handle; sf_command returns 0 when it knows
    // the format.
    if (sf_command(nullptr, command, &info, sizeof(info)) != 0 || !info.name)
        return "unknown";
    return info.name;
}

// Encodings that hold every sample exactly as written, which a container may take over.
bool isLossless(int subtype)
{
    switch (subtype)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_ALAC_16:
    case SF_FORMAT_ALAC_20:
    case SF_FORMAT_ALAC_24:
    case SF_FORMAT_ALAC_32:
        return true;
    // Mu-law, ADPCM, Vorbis, MPEG and the like end here, so they are encoded anew when the
    // container changes.
    default:
        return false;
    }
}

std::string encodingName(int format)
{
    return formatName(format & SF_FORMAT_SUBMASK, SFC_GET_FORMAT_INFO);
}

std::string containerName(int format)
{
    return formatName(format & SF_FORMAT_TYPEMASK, SFC_GET_FORMAT_INFO);
}
// The container of `format` with `encoding`, or AudioError naming the encodings it takes.
int withEncoding(int format, int encoding, int channels, int sampleRate)
{
    // Masking keeps the container alone, so the byte order bits of the input are dropped along
    // with its encoding.
    const int container = format & SF_FORMAT_TYPEMASK;
    if (writable(container | encoding, channels, sampleRate))
        return container | encoding;
    // Tries each named encoding in the same container, at the same channels and rate, so the
    // message offers only what would work here. Ogg takes none of them, and the message then names
    // the encoding it does write.
    std::string choices;
    for (const Encoding& choice : encodings)
        if (writable(container | choice.subtype, channels, sampleRate))
            choices += (choices.empty() ? "" : ", ") + std::string(choice.name);
    // `encoding` must be a subtype from the table, as encodingNamed returns it, so that the search
    // finds its name.
    const auto asked = std::find_if(std::begin(encodings), std::end(encodings),
                                    [&](const Encoding& e) { return e.subtype == encoding; });
    throw AudioError("--encoding " + std::string(asked->name) + ": " + containerName(format) +
                     " cannot hold " + encodingName(encoding) +
                     (choices.empty() ? "; it writes " + encodingName(format) + " only"
                                      : "; use " + choices + " (or another extension)"));
}
} // namespace

// The match is exact, case included; an unknown name gives nullopt, leaving the error to the
// caller.
std::optional<int> encodingNamed(const std::string& name)
{
    for (const Encoding& encoding : encodings)
        if (encoding.name == name)
            return encoding.subtype;
    return std::nullopt;
}

std::string encodingChoices()
{
    std::string choices;
    for (const Encoding& encoding : encodings)
        choices += (choices.empty() ? "" : ", ") + std::string(encoding.name);
    return choices;
}

OutputFormat outputFormatFor(const std::string& outputPath, int inputFormat, int channels,
                             int sampleRate, int encoding)
{
    std::string extension = extensionOf(outputPath);
    // The path "-" has no extension to go by: a FLAC input gives FLAC, any other WAV.
    if (outputPath == "-")
        extension = (inputFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC ? "flac" : "wav";
    const auto container =
        std::find_if(std::begin(containers), std::end(containers),
                     [&](const Container& c) { return c.extension == extension; });
    // The input's format stands unchanged, byte order included, when the container is the same or
    // the extension is unknown.
    int format = inputFormat;
    const int inputContainer = inputFormat & SF_FORMAT_TYPEMASK;
    // A WAVE_FORMAT_EXTENSIBLE input stays one, keeping its channel mask.
    const bool sameContainer =
        container != std::end(containers) &&
        (container->major == inputContainer ||
         (container->major == SF_FORMAT_WAV && inputContainer == SF_FORMAT_WAVEX));
    if (container != std::end(containers) && !sameContainer)
    {
        const int subtype = inputFormat & SF_FORMAT_SUBMASK;
        // Moving 16-bit WAV to .flac keeps 16 bits; float WAV to .flac becomes 24-bit PCM, since
        // FLAC holds no float; MP3 to .wav becomes 24-bit PCM too.
        format = container->major | subtype;
        // A check passes WAV with MPEG data, which libsndfile then cannot write: only
        // lossless encodings move to another container.
        if (container->extension == "opus" || !isLossless(subtype) ||
            !writable(format, channels, sampleRate))
            format = container->major | SF_FORMAT_PCM_24;
        // Ogg and MP3 refuse 24-bit PCM as well and take the default from their table row.
        if (!writable(format, channels, sampleRate))
            format = container->major | container->defaultSubtype;
    }
    // A path without any extension keeps the input's format with no note. The text is left open at
    // its end, for the format finally chosen to be added.
    const std::string unknownExtension =
        container == std::end(containers) && !extension.empty()
            ? "the extension ." + extension + " names no format tarvello writes; writing "
            : "";
    // 0 means that no encoding was asked for; none of the table's subtypes has that value.
    if (encoding != 0)
    {
        const int asked = withEncoding(format, encoding, channels, sampleRate);
        return {asked, unknownExtension.empty() ? "" : unknownExtension + describeFormat(asked)};
    }
    // Reached also with the input's own format, which libsndfile may be able to read but not
    // write, or not at this rate or channel count.
    if (!writable(format, channels, sampleRate))
        throw AudioError("cannot write " + outputPath + " as " + describeFormat(format) + " at " +
                         std::to_string(sampleRate) +
                         " Hz; choose another extension (.wav, .flac)");
    OutputFormat chosen{format, {}};
    // The two notes exclude each other: with an unknown extension the format is the input's own,
    // so its encoding cannot differ here.
    if ((format & SF_FORMAT_SUBMASK) != (inputFormat & SF_FORMAT_SUBMASK))
        chosen.note = containerName(format) + " cannot hold the input's " +
                      encodingName(inputFormat) + "; writing " + encodingName(format);
    else if (!unknownExtension.empty())
        chosen.note = unknownExtension + "the input's " + describeFormat(format);
    return chosen;
}

std::string describeFormat(int format)
{
    return formatName(format & SF_FORMAT_TYPEMASK, SFC_GET_FORMAT_INFO) + ", " +
           formatName(format & SF_FORMAT_SUBMASK, SFC_GET_FORMAT_INFO);
}

// Bits per sample of integer encodings, signed or not, ALAC included.
int integerBits(int format)
{
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 8;
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_ALAC_16:
        return 16;
    case SF_FORMAT_ALAC_20:
        return 20;
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_ALAC_24:
        return 24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_ALAC_32:
        return 32;
    default:
        // Float and lossy encodings have no integer word length, so callers must take 0 as "not
        // integer", not as a depth.
        return 0;
    }
}

bool isFloatEncoding(int format)
{
    // The container and byte order bits must be masked off before the comparison, or no complete
    // format would match.
    const int subtype = format & SF_FORMAT_SUBMASK;
    return subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
}
