/*
 * Picks the libsndfile format for an output file from its path, the input's format, the channel
 * count and the sample rate. outputFormatFor() looks the extension up in a table and, where the
 * container changes, keeps the input's sample encoding if the new container can hold it, or else
 * takes that container's default. libsndfile checks the choice before it is returned, and one it
 * cannot write raises RunError with a readable description.
 */
#include "tools/tarvello/AudioFormat.h"

#include "tools/tarvello/CliError.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace
{
struct Container
{
    std::string_view extension;
    int major;
    int defaultSubtype; // used when the input's subtype does not fit this container
};

// Extensions are in lower case without the dot, as extensionOf returns them; several may share one
// container.
constexpr Container containers[] = {
    {"wav", SF_FORMAT_WAV, SF_FORMAT_PCM_24},
    {"wave", SF_FORMAT_WAV, SF_FORMAT_PCM_24},
    {"flac", SF_FORMAT_FLAC, SF_FORMAT_PCM_24},
    {"ogg", SF_FORMAT_OGG, SF_FORMAT_VORBIS},
    {"oga", SF_FORMAT_OGG, SF_FORMAT_VORBIS},
    {"opus", SF_FORMAT_OGG, SF_FORMAT_OPUS},
    {"aiff", SF_FORMAT_AIFF, SF_FORMAT_PCM_24},
    {"aif", SF_FORMAT_AIFF, SF_FORMAT_PCM_24},
    {"au", SF_FORMAT_AU, SF_FORMAT_PCM_24},
    {"caf", SF_FORMAT_CAF, SF_FORMAT_PCM_24},
    {"w64", SF_FORMAT_W64, SF_FORMAT_PCM_24},
    {"rf64", SF_FORMAT_RF64, SF_FORMAT_PCM_24},
    {"mp3", SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III},
};

std::string extensionOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: /a.b/take has no extension, while
    // /a.b/Take.WAV gives "wav".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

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
    // sf_command returns 0 on success. The same command looks up a container or an encoding, so
    // describeFormat masks out one part at a time.
    if (sf_command(nullptr, command, &info, sizeof(info)) != 0 || !info.name)
        return "unknown";
    return info.name;
}
} // namespace

int outputFormatFor(const std::string& outputPath, int inputFormat, int channels, int sampleRate)
{
    const std::string extension = extensionOf(outputPath);
    const auto container =
        std::find_if(std::begin(containers), std::end(containers),
                     [&](const Container& c) { return c.extension == extension; });
    // An unknown extension, or one that names the input's own container, keeps the input format
    // whole.
    int format = inputFormat;
    if (container != std::end(containers) && container->major != (inputFormat & SF_FORMAT_TYPEMASK))
    {
        // A 16-bit WAV going to .flac stays 16-bit. Going to .ogg, PCM does not fit, so the format
        // becomes Vorbis.
        format = container->major | (inputFormat & SF_FORMAT_SUBMASK);
        if (container->extension == "opus" || !writable(format, channels, sampleRate))
            format = container->major | container->defaultSubtype;
    }
    if (!writable(format, channels, sampleRate))
        throw RunError("cannot write " + outputPath + " as " + describeFormat(format) + " at " +
                       std::to_string(sampleRate) + " Hz; choose another extension (.wav, .flac)");
    return format;
}

std::string describeFormat(int format)
{
    return formatName(format & SF_FORMAT_TYPEMASK, SFC_GET_FORMAT_INFO) + ", " +
           formatName(format & SF_FORMAT_SUBMASK, SFC_GET_FORMAT_INFO);
}
