#include "tools/tarvello/audio/AudioMetadata.h"

#include "tools/tarvello/audio/TagText.h"

#include <sndfile.h>

#include <algorithm>
#include <cstddef>
#include <optional>

namespace
{
// libsndfile refuses a broadcast record of 16 KiB or more.
constexpr std::size_t codingHistoryCapacity = 16000;
typedef SF_BROADCAST_INFO_VAR(codingHistoryCapacity) BroadcastInfo;

const char* stringName(int type)
{
    switch (type)
    {
    case SF_STR_TITLE:
        return "title";
    case SF_STR_COPYRIGHT:
        return "copyright";
    case SF_STR_SOFTWARE:
        return "software";
    case SF_STR_ARTIST:
        return "artist";
    case SF_STR_COMMENT:
        return "comment";
    case SF_STR_DATE:
        return "date";
    case SF_STR_ALBUM:
        return "album";
    case SF_STR_LICENSE:
        return "license";
    case SF_STR_TRACKNUMBER:
        return "track number";
    default:
        return "genre";
    }
}
} // namespace

struct AudioMetadata::Chunks
{
    std::optional<BroadcastInfo> broadcast;
    std::vector<uint32_t> cues; // an SF_CUES of any length: the count, then the points
    std::optional<SF_INSTRUMENT> instrument;
};

AudioMetadata::AudioMetadata() : chunks_(std::make_unique<Chunks>()) {}
AudioMetadata::~AudioMetadata() = default;
AudioMetadata::AudioMetadata(AudioMetadata&&) noexcept = default;
AudioMetadata& AudioMetadata::operator=(AudioMetadata&&) noexcept = default;

AudioMetadata AudioMetadata::read(SNDFILE* file)
{
    AudioMetadata metadata;
    for (int type = SF_STR_FIRST; type <= SF_STR_LAST; ++type)
        if (const char* text = sf_get_string(file, type); text && *text)
            metadata.strings_.emplace_back(type, text);

    Chunks& chunks = *metadata.chunks_;
    BroadcastInfo broadcast{};
    if (sf_command(file, SFC_GET_BROADCAST_INFO, &broadcast, sizeof(broadcast)) == SF_TRUE)
        chunks.broadcast = broadcast;

    uint32_t cueCount = 0;
    if (sf_command(file, SFC_GET_CUE_COUNT, &cueCount, sizeof(cueCount)) == SF_TRUE && cueCount > 0)
    {
        const std::size_t bytes = sizeof(uint32_t) + cueCount * sizeof(SF_CUE_POINT);
        chunks.cues.assign((bytes + sizeof(uint32_t) - 1) / sizeof(uint32_t), 0);
        if (sf_command(file, SFC_GET_CUE, chunks.cues.data(), static_cast<int>(bytes)) != SF_TRUE)
            chunks.cues.clear();
    }

    SF_INSTRUMENT instrument{};
    if (sf_command(file, SFC_GET_INSTRUMENT, &instrument, sizeof(instrument)) == SF_TRUE)
        chunks.instrument = instrument;
    return metadata;
}

MetadataWritten AudioMetadata::writeTo(SNDFILE* file) const
{
    MetadataWritten written;
    std::vector<std::string>& lost = written.lost;
    SF_INFO info{};
    sf_command(file, SFC_GET_CURRENT_SF_INFO, &info, sizeof(info));
    const int container = info.format & SF_FORMAT_TYPEMASK;
    const bool vorbisComments = container == SF_FORMAT_FLAC || container == SF_FORMAT_OGG;
    for (const auto& [type, text] : strings_)
    {
        const std::string tag = std::string("the ") + stringName(type) + " tag";
        std::optional<std::string> recoded;
        if (vorbisComments)
            recoded = TagText::recodedForVorbisComment(text);
        if (recoded)
            written.recoded.push_back(tag);
        if (sf_set_string(file, type, recoded ? recoded->c_str() : text.c_str()) != 0)
            lost.push_back(tag);
    }

    const Chunks& chunks = *chunks_;
    if (chunks.broadcast)
    {
        BroadcastInfo broadcast = *chunks.broadcast;
        const std::size_t history =
            std::min<std::size_t>(broadcast.coding_history_size, codingHistoryCapacity);
        const int size = static_cast<int>(offsetof(BroadcastInfo, coding_history) + history);
        if (sf_command(file, SFC_SET_BROADCAST_INFO, &broadcast, size) != SF_TRUE)
            lost.emplace_back("the broadcast (bext) chunk");
    }
    // libsndfile takes cues and instruments for any file but writes them only into WAV.
    const bool wav = container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX;
    if (!chunks.cues.empty())
    {
        std::vector<uint32_t> cues = chunks.cues;
        if (!wav || sf_command(file, SFC_SET_CUE, cues.data(),
                               static_cast<int>(cues.size() * sizeof(uint32_t))) != SF_TRUE)
            lost.emplace_back("the cue points");
    }
    if (chunks.instrument)
    {
        SF_INSTRUMENT instrument = *chunks.instrument;
        if (!wav ||
            sf_command(file, SFC_SET_INSTRUMENT, &instrument, sizeof(instrument)) != SF_TRUE)
            lost.emplace_back(instrument.loop_count > 0 ? "the loop points"
                                                        : "the instrument chunk");
    }
    return written;
}
