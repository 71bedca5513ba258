#pragma once
// The lengths that containers with one fixed header declare for their audio (AU, NIST, AVR,
// MAT5, VOC, XI), and where the audio starts in those that declare none (IRCAM, PAF, PVF).

#include "tools/tarvello/audio/DataChunk.h"

#include <cstdint>
#include <optional>

// Nothing for other containers and for a header that gives no length.
std::optional<DataChunkSize> simpleHeaderDataSize(int descriptor, uint64_t fileSize);

// IRCAM, PAF and PVF: the offset of the first sample, so that a file that ends inside a frame
// can be told truncated. Nothing for other containers.
std::optional<uint64_t> headerlessAudioStart(int descriptor);
