/*
 * Collects what an input carries besides its samples and passes it on to an output. read() first
 * asks libsndfile and then, when the file's WAV chunks can be parsed, lets those chunks override
 * or add to the answer. writeTo() offers each item to the output, and what is refused, has no room
 * or must be changed ends up in MetadataWritten. The broadcast version and the channel mask go out
 * as a WavHeaderFix instead, since they are set in the file after libsndfile has closed it.
 */
#include "tools/tarvello/audio/AudioMetadata.h"

#include "tools/tarvello/audio/AudioReader.h"
#include "tools/tarvello/audio/BroadcastChunk.h"
#include "tools/tarvello/audio/TagText.h"

#include <sndfile.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <optional>

namespace
{
constexpr uint32_t monoMask = 0x4;   // front centre
constexpr uint32_t stereoMask = 0x3; // front left, front right

// Expects one of libsndfile's SF_STR_* types, as read() stores them; genre is the one tag without
// a case of its own, so it falls to the default.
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

// The LIST/INFO chunks libsndfile reads and writes as its strings; 0 for the others.
int infoType(const std::string& id)
{
    // The license type has no entry here, so no INFO id leads to it. The SF_STR_* constants start
    // at 1, which leaves 0 free to mean "no match".
    constexpr std::pair<const char*, int> names[] = {
        {"INAM", SF_STR_TITLE},  {"ICOP", SF_STR_COPYRIGHT},   {"ISFT", SF_STR_SOFTWARE},
        {"IART", SF_STR_ARTIST}, {"ICMT", SF_STR_COMMENT},     {"ICRD", SF_STR_DATE},
        {"IPRD", SF_STR_ALBUM},  {"ITRK", SF_STR_TRACKNUMBER}, {"IGNR", SF_STR_GENRE},
    };
    for (const auto& [name, type] : names)
        if (id == name)
            return type;
    return 0;
}

// Whether libsndfile writes a text tag of `type` into `container`: some take every tag and
// write only those they have a place for.
bool writesString(int container, int type)
{
    // A container without a case counts as able to take every tag; should libsndfile refuse one
    // after all, writeTags still sees it from sf_set_string's result.
    switch (container)
    {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
        return type != SF_STR_LICENSE;
    case SF_FORMAT_AIFF:
        return type == SF_STR_SOFTWARE || type == SF_STR_TITLE || type == SF_STR_COPYRIGHT ||
               type == SF_STR_ARTIST || type == SF_STR_COMMENT;
    case SF_FORMAT_MPEG:
        return type != SF_STR_COPYRIGHT && type != SF_STR_SOFTWARE && type != SF_STR_LICENSE;
    default:
        return true;
    }
}

// libsndfile writes the metadata of these containers into a header it holds in memory and
// lets grow to 64 KiB at most, one item to 50 KiB; beyond, it leaves out every tag without
// a word.
bool tagsInHeader(int container)
{
    return container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX ||
           container == SF_FORMAT_RF64 || container == SF_FORMAT_AIFF || container == SF_FORMAT_CAF;
}
constexpr std::size_t headerRoom = 60000; // bytes, with room for the rest of the header
constexpr std::size_t largestHeaderItem = 50000;
constexpr std::size_t tagOverhead = 10; // a tag's chunk header and terminator

// Sets the tags that `container` takes, as it wants them; `headerTaken`: the bytes the other
// metadata takes in a header.
void writeTags(SNDFILE* file, int container, const std::vector<std::pair<int, std::string>>& tags,
               std::size_t headerTaken, MetadataWritten& written)
{
    const bool utf8 =
        container == SF_FORMAT_FLAC || container == SF_FORMAT_OGG || container == SF_FORMAT_CAF;
    // Running estimate of the header's size. With nothing taken yet, a title of 49,000 bytes
    // brings it to 49,010; a comment of 12,000 would make 61,020, above headerRoom, and is lost;
    // an artist of 5 bytes still fits after it (49,025). A tag that is too large is skipped
    // without ending the loop, so the order of the tags decides which ones get the room.
    std::size_t header = headerTaken;
    for (const auto& [type, text] : tags)
    {
        const std::string tag = std::string("the ") + stringName(type) + " tag";
        if (tagsInHeader(container) &&
            (text.size() > largestHeaderItem || header + text.size() + tagOverhead > headerRoom))
        {
            written.lost.push_back(tag + " (" + std::to_string(text.size()) +
                                   " bytes, more than libsndfile's header takes)");
            continue;
        }
        header += text.size() + tagOverhead;
        // Stays empty when the text can go out byte for byte: the container is not one of the
        // three that want UTF-8, or the text needs no recoding.
        std::optional<std::string> recoded;
        if (utf8)
            recoded = TagText::recodedAsUtf8(text);
        if (recoded)
            written.recoded.push_back(tag);
        if (!writesString(container, type) ||
            sf_set_string(file, type, recoded ? recoded->c_str() : text.c_str()) != 0)
            written.lost.push_back(tag);
    }
}

// The speaker positions a plain file implies by its channel count. Two channels are assumed for
// anything but mono, which holds because AudioReader accepts no more than two.
uint32_t usualMask(int channels)
{
    return channels == 1 ? monoMask : stereoMask;
}
} // namespace

// Defined here rather than in the header because SF_INSTRUMENT needs sndfile.h, while the header
// gets by with a forward declaration of SNDFILE. An empty optional or vector means the input had
// no such item.
struct AudioMetadata::Chunks
{
    std::optional<BroadcastInfo> broadcast;
    // Bytes of coding history beyond codingHistoryCapacity; 0 when the history was kept whole.
    std::size_t historyLeftOut = 0;
    std::optional<uint32_t> channelMask;
    std::vector<std::string> unnamedInfoTags; // LIST/INFO ids no container here can carry
    std::vector<uint32_t> cues; // an SF_CUES of any length: the count, then the points
    std::optional<SF_INSTRUMENT> instrument;
};

// These members are defined where Chunks is complete, as unique_ptr needs the full type to delete
// it. Moving leaves the source with a null chunks_, which writeTo() dereferences, so a moved-from
// object must be assigned anew before it is written.
AudioMetadata::AudioMetadata() : chunks_(std::make_unique<Chunks>()) {}
AudioMetadata::~AudioMetadata() = default;
AudioMetadata::AudioMetadata(AudioMetadata&&) noexcept = default;
AudioMetadata& AudioMetadata::operator=(AudioMetadata&&) noexcept = default;

AudioMetadata AudioMetadata::read(const AudioReader& reader)
{
    SNDFILE* const file = reader.file();
    AudioMetadata metadata;
    // Empty strings are skipped, so an empty tag is neither written nor reported as lost. The text
    // is copied into a std::string, as the pointer belongs to libsndfile.
    for (int type = SF_STR_FIRST; type <= SF_STR_LAST; ++type)
        if (const char* text = sf_get_string(file, type); text && *text)
            metadata.strings_.emplace_back(type, text);

    Chunks& chunks = *metadata.chunks_;
    if (const auto wav = readWavChunks(reader.descriptor()))
    {
        for (const InfoTag& tag : wav->info)
        {
            const int type = infoType(tag.id);
            if (type == 0)
            {
                // Only the id is kept: the text cannot be written anywhere, and writeTo() needs
                // the id just to name the loss.
                chunks.unnamedInfoTags.push_back(tag.id);
                continue;
            }
            // The chunk's text replaces what libsndfile gave for the same type: a title "A" from
            // libsndfile and an INAM of "B" leave a single entry, "B". If an id occurs twice in
            // the file, the later one wins in the same way.
            const auto known =
                std::find_if(metadata.strings_.begin(), metadata.strings_.end(),
                             [&](const auto& string) { return string.first == type; });
            if (known == metadata.strings_.end())
                metadata.strings_.emplace_back(type, tag.text);
            else
                known->second = tag.text;
        }
        if (wav->broadcast)
            if (const auto broadcast = broadcastFrom(*wav->broadcast, wav->bigEndian))
            {
                chunks.broadcast = broadcast->info;
                chunks.historyLeftOut = broadcast->historyLeftOut;
            }
        chunks.channelMask = wav->channelMask;
    }
    else
    {
        // Without WAV chunks to parse, libsndfile's own reading of the broadcast data is taken.
        // historyLeftOut stays 0 here, so writeTo() reports no cut history.
        BroadcastInfo broadcast{};
        if (sf_command(file, SFC_GET_BROADCAST_INFO, &broadcast, sizeof(broadcast)) == SF_TRUE)
            chunks.broadcast = broadcast;
    }

    uint32_t cueCount = 0;
    if (sf_command(file, SFC_GET_CUE_COUNT, &cueCount, sizeof(cueCount)) == SF_TRUE && cueCount > 0)
    {
        // SF_CUES is a count followed by a fixed array of points, so the buffer is sized by hand
        // to hold any number. Three points of 280 bytes and the 4-byte count make 844 bytes, or
        // 211 elements; the division rounds up so that the buffer is never shorter than the size
        // passed to libsndfile. Elements of uint32_t also give the alignment the points need.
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
    // The container is asked of the open file itself, so the caller need not pass a format that
    // could disagree with it.
    SF_INFO info{};
    sf_command(file, SFC_GET_CURRENT_SF_INFO, &info, sizeof(info));
    const int container = info.format & SF_FORMAT_TYPEMASK;
    const Chunks& chunks = *chunks_;
    // The tags get the room that cues and broadcast data leave. Cue points count at their size in
    // memory: 100 of them take 28,004 bytes, which leaves 31,996 of headerRoom for the tags.
    std::size_t headerTaken = chunks.cues.size() * sizeof(uint32_t);
    if (chunks.broadcast)
        headerTaken += broadcastFixedSize + chunks.broadcast->coding_history_size;
    writeTags(file, container, strings_, headerTaken, written);

    if (!chunks.unnamedInfoTags.empty())
    {
        std::string ids;
        for (const std::string& id : chunks.unnamedInfoTags)
            ids += (ids.empty() ? "" : " ") + id;
        lost.push_back("the INFO tags libsndfile has no name for (" + ids + ")");
    }
    if (chunks.broadcast)
    {
        BroadcastInfo broadcast = *chunks.broadcast;
        // The size ends with the history in use, not with the end of the struct: a history of 200
        // bytes gives the offset of coding_history plus 200.
        const int size = static_cast<int>(offsetof(BroadcastInfo, coding_history) +
                                          broadcast.coding_history_size);
        if (sf_command(file, SFC_SET_BROADCAST_INFO, &broadcast, size) != SF_TRUE)
            lost.emplace_back("the broadcast (bext) chunk");
        else
        {
            // Set only once libsndfile has accepted the chunk, since otherwise the finished file
            // has no version field to correct.
            written.fix.broadcastVersion = static_cast<uint16_t>(chunks.broadcast->version);
            if (chunks.historyLeftOut > 0)
                lost.push_back("the last " + std::to_string(chunks.historyLeftOut) +
                               " bytes of the bext coding history (beyond " +
                               std::to_string(codingHistoryCapacity) + ")");
        }
    }
    // A mask is reported as lost only if it says more than the channel count does. A stereo input
    // with 0x3 going to FLAC raises no message, while a mono one with 0x1 does, because mono
    // implies 0x4.
    if (chunks.channelMask)
    {
        char mask[16];
        std::snprintf(mask, sizeof(mask), "0x%X", *chunks.channelMask);
        // libsndfile writes every RF64 file as WAVE_FORMAT_EXTENSIBLE.
        if (container == SF_FORMAT_WAVEX || container == SF_FORMAT_RF64)
            written.fix.channelMask = *chunks.channelMask;
        else if (*chunks.channelMask != usualMask(info.channels))
            lost.push_back(std::string("the channel mask ") + mask + " (speaker positions)");
    }
    // libsndfile takes cues and instruments for any file but writes them only into WAV.
    const bool wav = container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX;
    if (!chunks.cues.empty())
    {
        // sf_command takes a non-const pointer, so cues, broadcast and instrument are passed as
        // copies and the stored metadata stays as it was read.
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
