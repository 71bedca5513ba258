/*
 * Converts UTF-8 text to an 8-bit code page in two iconv passes, first to wide characters in a
 * stack buffer, then to the target. Both passes share one loop that drops what cannot be converted
 * and stops quietly when the output is full, so long text is cut without an error.
 */
#include "platform/win/textConversion.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace textConversion
{
namespace
{
// Runs one iconv conversion, skipping unconvertible input units of unitSize bytes, until the
// input ends or the output is full. Returns the bytes written.
size_t convert(iconv_t converter, char* input, size_t inputLength, size_t unitSize, char* output,
               size_t outputCapacity)
{
    char* out = output;
    size_t outLeft = outputCapacity;
    while (inputLength > 0)
    {
        if (iconv(converter, &input, &inputLength, &out, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break; // E2BIG: the output holds as many whole characters as fit
        // iconv leaves input at the offending unit, so stepping over it resumes behind it: the
        // bytes 'a', 0xFF, 'b' give "ab". The minimum keeps a cut-off last unit from wrapping
        // inputLength below zero.
        const size_t skip = inputLength < unitSize ? inputLength : unitSize;
        input += skip;
        inputLength -= skip;
    }
    // A null input makes iconv write any closing shift sequence a stateful encoding needs, if room
    // remains.
    iconv(converter, nullptr, nullptr, &out, &outLeft);
    return outputCapacity - outLeft;
}

class Converter
{
public:
    Converter(const char* to, const char* from) : handle(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(handle);
    }
    // A copy would close the same handle twice.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return handle != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return handle; }

private:
    iconv_t handle;
};
} // namespace

bool utf8ToCodePage(const char* utf8, const char* codePage, char* out, size_t capacity)
{
    if (!out || capacity == 0)
        return false;
    // Set before anything can fail, so the later returns leave a terminated text.
    out[0] = '\0';
    Converter toWide("WCHAR_T", "UTF-8");
    Converter toCodePage(codePage ? codePage : "", "WCHAR_T");
    if (!toWide.valid() || !toCodePage.valid())
        return false;
    if (!utf8)
        return true;

    wchar_t wide[kMaxWideCharacters];
    const size_t wideBytes = convert(toWide.get(), const_cast<char*>(utf8), std::strlen(utf8), 1,
                                     reinterpret_cast<char*>(wide), sizeof wide);
    // One byte is held back for the terminator; a capacity of 1 therefore yields an empty text.
    const size_t written = convert(toCodePage.get(), reinterpret_cast<char*>(wide), wideBytes,
                                   sizeof(wchar_t), out, capacity - 1);
    out[written] = '\0';
    return true;
}

bool utf8ToHostText(const char* utf8, char* out, size_t capacity)
{
    return utf8ToCodePage(utf8, kHostCodePage, out, capacity);
}
} // namespace textConversion
