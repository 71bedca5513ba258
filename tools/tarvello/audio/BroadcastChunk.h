#pragma once
// The broadcast extension (bext) of a WAV file in libsndfile's record, read from the chunk's
// bytes: libsndfile reads none from 10 KiB on.

#include <sndfile.h>

#include <cstddef>
#include <optional>
#include <string>

// libsndfile refuses a record of 16 KiB or more, and adds a line of its own to the history.
constexpr std::size_t codingHistoryCapacity = 16000;
typedef SF_BROADCAST_INFO_VAR(codingHistoryCapacity) BroadcastInfo;
constexpr std::size_t broadcastFixedSize = 602; // the chunk up to its coding history

struct ReadBroadcast
{
    BroadcastInfo info;
    std::size_t historyLeftOut; // bytes of coding history beyond the capacity, in whole lines
};

// Nothing for a chunk shorter than its fixed part. The coding history gets CR LF line ends.
std::optional<ReadBroadcast> broadcastFrom(const std::string& bytes, bool bigEndian);
