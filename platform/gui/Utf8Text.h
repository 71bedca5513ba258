#pragma once
// Private to the kit: texts handed to cairo. cairo refuses a text that is not valid UTF-8 and
// then stops drawing altogether on that context, so one Latin-1 unit or one sequence cut
// short by a fixed-size buffer would blank everything drawn after it.

#include <string>

namespace VSTGUI
{

// text itself when cairo accepts it; otherwise a copy in storage with every unusable byte
// replaced by U+FFFD.
const char* drawableUtf8(const char* text, std::string& storage);

} // namespace VSTGUI
