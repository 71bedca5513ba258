/*
 * Turns the raw bytes of a broadcast chunk into libsndfile's record. The fixed fields are taken in
 * chunk order through one running offset, so the order of the reads is itself the layout. The
 * coding history behind them is cut at its first NUL, given uniform line ends and only then
 * measured against the capacity, since CR LF can lengthen it.
 */
#include "tools/tarvello/audio/BroadcastChunk.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
// Line ends as the coding history wants them, CR LF, as libsndfile would make them.
std::string withCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '\r' || c == '\n')
        {
            // Two different end characters in a row are one line end, so CR LF becomes one CR LF,
            // while LF LF becomes two and keeps its blank line.
            if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n') &&
                text[i + 1] != c)
                ++i;
            out += "\r\n";
        }
        else
            out += c;
    }
    return out;
}
} // namespace

std::optional<ReadBroadcast> broadcastFrom(const std::string& bytes, bool bigEndian)
{
    if (bytes.size() < broadcastFixedSize)
        return std::nullopt;
    // Zeroed, so the bytes not filled below, such as the rest of the history's array, hold no
    // stray memory.
    ReadBroadcast read{};
    BroadcastInfo& info = read.info;
    const auto number = [&](std::size_t offset, std::size_t size)
    {
        uint32_t value = 0;
        // Bytes 01 02 give 0x0201 little-endian; big-endian, the first is shifted by 8 and they
        // give 0x0102.
        for (std::size_t i = 0; i < size; ++i)
            value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + i]))
                     << (8 * (bigEndian ? size - 1 - i : i));
        return value;
    };
    std::size_t at = 0;
    const auto text = [&](char* field, std::size_t size)
    {
        std::memcpy(field, bytes.data() + at, size);
        at += size;
    };
    text(info.description, sizeof(info.description));
    text(info.originator, sizeof(info.originator));
    text(info.originator_reference, sizeof(info.originator_reference));
    text(info.origination_date, sizeof(info.origination_date));
    text(info.origination_time, sizeof(info.origination_time));
    info.time_reference_low = number(at, 4);
    info.time_reference_high = number(at + 4, 4);
    info.version = static_cast<short>(number(at + 8, 2));
    at += 10;
    text(info.umid, sizeof(info.umid));
    int16_t* const loudness[] = {&info.loudness_value, &info.loudness_range,
                                 &info.max_true_peak_level, &info.max_momentary_loudness,
                                 &info.max_shortterm_loudness};
    for (int16_t* field : loudness)
    {
        *field = static_cast<int16_t>(number(at, 2));
        at += 2;
    }
    std::string history = bytes.substr(broadcastFixedSize);
    // Without a NUL, find() returns npos, the largest value, and min() keeps the whole history.
    history.resize(std::min(history.size(), history.find('\0')));
    history = withCrLf(history);
    if (history.size() > codingHistoryCapacity)
    {
        // Whole lines only.
        const std::size_t end = history.rfind("\r\n", codingHistoryCapacity - 2);
        // The search began at capacity - 2, so a line end found there, at 15998, keeps exactly
        // 16000 bytes. With none that early, nothing is kept.
        const std::size_t kept = end == std::string::npos ? 0 : end + 2;
        read.historyLeftOut = history.size() - kept;
        history.resize(kept);
    }
    std::memcpy(info.coding_history, history.data(), history.size());
    info.coding_history_size = static_cast<uint32_t>(history.size());
    return read;
}
