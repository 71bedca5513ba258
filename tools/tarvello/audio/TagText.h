#pragma once
// Text tags as a container wants them. Vorbis comments (FLAC, Ogg) and CAF's information
// strings must be UTF-8, and libFLAC refuses a value that is not, which libsndfile does not
// check (it then stores the previous tag a second time and frees it twice). WAV INFO and AIFF
// text chunks have no declared encoding and are mostly Latin-1, so text that is not
// well-formed UTF-8 is read as Latin-1 for such a container.

#include <optional>
#include <string>
#include <string_view>

namespace TagText
{
// Well-formed UTF-8 (RFC 3629: no overlong forms, surrogates or code points beyond
// U+10FFFF), without the noncharacters U+FFFE and U+FFFF, which libFLAC also refuses.
bool isUtf8(std::string_view text);

// Each byte as the Latin-1 character of that number, in UTF-8.
std::string latin1ToUtf8(std::string_view text);

// The text to write where UTF-8 is wanted: nothing when `text` can go as it is, else the
// text with every byte that is no part of a well-formed UTF-8 sequence read as Latin-1. A
// Latin-1 tag comes out as its Latin-1 reading; a UTF-8 tag that one program appended a
// Latin-1 word to keeps its UTF-8 characters.
std::optional<std::string> recodedAsUtf8(std::string_view text);
} // namespace TagText
