#pragma once
// The lengths that containers with one fixed header declare for their audio (AU, NIST, AVR,
// MAT4, MAT5, VOC, XI, WVE, MPC 2000, SDS), and where the audio starts in those that declare none
// (IRCAM, PAF, PVF). Their first bytes are no sure sign of the container, so each is read as
// the container libsndfile found.

#include "tools/tarvello/audio/DataChunk.h"

#include <cstdint>
#include <optional>

// `container`: a libsndfile major format. Nothing for other containers and for a header that
// gives no length.
std::optional<DataChunkSize> simpleHeaderDataSize(int descriptor, int container);

// IRCAM, PAF and PVF: the offset of the first sample, so that a file that ends inside a frame
// can be told truncated. Nothing for other containers.
std::optional<uint64_t> headerlessAudioStart(int descriptor, int container);
