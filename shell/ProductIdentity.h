#pragma once
// Tarvello's unique ID: the four characters by which hosts tell it from every other plug-in
// and its preset files name it. The plug-in registers it; the command line's host knows
// Tarvello by it.

#include "platform/vst2/vst2abi.h"

#include <cstdint>

inline constexpr int32_t kTarvelloUniqueId = vst2::fourCharCode('K', 'V', 'X', '2');
