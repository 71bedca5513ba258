#pragma once
// Text from outside the program (file names, a plug-in's names, names in preset files) comes
// in any encoding and may hold control characters. JSON must be UTF-8, and a terminal obeys
// the escape sequences it is sent, so such text is repaired before it is written out.

#include <string>
#include <string_view>

namespace Utf8Text
{
// Whether `text` is well-formed UTF-8 throughout (RFC 3629: no overlong forms, surrogates or
// code points beyond U+10FFFF), with none of the `refused` code points in it.
bool isWellFormed(std::string_view text, std::u32string_view refused = {});

// `text` with every ill-formed UTF-8 sequence (a stray byte, a cut-off sequence, an overlong
// form, a surrogate, beyond U+10FFFF) replaced by U+FFFD, one for each maximal ill-formed
// part, as Unicode recommends; well-formed text is returned unchanged.
std::string repaired(std::string_view text);

// repaired(), and control characters (C0, DEL, C1) and the bidirectional controls that
// reorder a line shown escaped: "\n", "\t", "\r", "\x1B", "\u202E". For one line of output.
std::string printable(std::string_view text);
// The same for several lines: line feeds are kept.
std::string printableLines(std::string_view text);
} // namespace Utf8Text
