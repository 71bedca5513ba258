#pragma once
// The text a control's tooltip shows. Description tooltips are Windows-1252 bytes (their
// accent escapes produce such bytes) unless the document declared UTF-8 texts.
// Thread: any (no shared state).

#include <cstddef>

// At most this many bytes, the terminating zero included, reach the tooltip.
inline constexpr std::size_t kToolTipTextCapacity = 512;

// Writes the UTF-8 form of toolTip into out (kToolTipTextCapacity bytes): a copy when isUtf8,
// else the conversion from Windows-1252. Whole characters only; always zero-terminated.
void toolTipToUtf8(const char* toolTip, bool isUtf8, char* out);
