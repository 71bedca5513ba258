#pragma once
// Conversion of the UTF-8 texts of the UI description into the 8-bit code page in which
// texts are handed to the host. Thread: any (no shared state).

#include <cstddef>

namespace textConversion
{
// Linux hosts (Ardour, Qtractor, REAPER, Bitwig, Carla) read the 8-bit texts of a plug-in as
// UTF-8, so UTF-8 is this platform's host code page; a label is still decoded and encoded
// again, which drops malformed bytes instead of passing them on.
inline constexpr const char* kHostCodePage = "UTF-8";

// At most this many characters survive the trip through the wide-character form.
inline constexpr size_t kMaxWideCharacters = 256;

// Converts utf8 to codePage (an iconv name, "WINDOWS-1252//TRANSLIT" for example) through
// its wide-character form. Writes whole characters only, at most capacity - 1 bytes and a
// terminating zero; malformed input bytes and characters the code page lacks are dropped.
// Returns false (and writes an empty text) when the code page is unknown.
bool utf8ToCodePage(const char* utf8, const char* codePage, char* out, size_t capacity);

// utf8ToCodePage into the host code page.
bool utf8ToHostText(const char* utf8, char* out, size_t capacity);
} // namespace textConversion
