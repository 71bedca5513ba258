/*
 * Reads numbers out of NUL-terminated attribute text without ever reporting an error: what cannot
 * be read yields zero or a shorter list. Floating-point text is first measured by hand, and just
 * the measured prefix is converted. Integers go through one scanner that yields a saturated value
 * and a wrapped one, and the two list readers differ in which of these they store.
 */
#include "uidesc/ValueSyntax.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <string>

namespace
{
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

const char* skipSpace(const char* text)
{
    while (isSpace(*text))
        ++text;
    return text;
}

const char* skipDigits(const char* text)
{
    while (isDigit(*text))
        ++text;
    return text;
}

struct ScannedInteger
{
    int32_t saturated = 0; // the value, held at the ends of the 32-bit range
    uint32_t lowBits = 0;  // the low 32 bits of the exact value, however long it is
};

// Reads one integer at text; returns the end of what was read, text itself when no digits.
const char* scanInteger(const char* text, ScannedInteger& value)
{
    const char* p = skipSpace(text);
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (!isDigit(*p))
        return text;
    int64_t magnitude = 0;
    uint32_t wrapped = 0;
    constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; isDigit(*p); ++p)
    {
        // Growth stops once the limit of 2^31 is reached, so the largest possible result is about
        // ten times that and fits 64 bits however many digits follow.
        if (magnitude < limit)
            magnitude = magnitude * 10 + (*p - '0');
        wrapped = wrapped * 10u + static_cast<uint32_t>(*p - '0');
    }
    // The limit is one above the largest int32_t so that -2147483648 stays exact; the positive
    // side is cut to 2147483647 below.
    if (magnitude > limit)
        magnitude = limit;
    int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<int32_t>::max())
        signedValue = std::numeric_limits<int32_t>::max();
    value.saturated = static_cast<int32_t>(signedValue);
    // Unsigned negation wraps, which keeps the low bits of the exact negative value: "-3" becomes
    // 0xFFFFFFFD, whose low byte is 253.
    value.lowBits = negative ? 0u - wrapped : wrapped;
    return p;
}

// Walks "%d,%d,..." and hands each integer read, with its position, to take.
template <typename Take> int readList(const char* text, int count, Take take)
{
    int read = 0;
    const char* p = text;
    while (read < count)
    {
        ScannedInteger value;
        const char* end = scanInteger(p, value);
        if (end == p)
            break;
        take(read, value);
        ++read;
        p = end;
        // A comma is taken only while another integer is wanted. White space may follow it but not
        // precede it: "10, 20" gives two integers, "10 ,20" one.
        if (read < count)
        {
            if (*p != ',')
                break;
            ++p;
        }
    }
    return read;
}
} // namespace

double readNumber(const char* text)
{
    const char* start = skipSpace(text);
    const char* p = start;
    if (*p == '+' || *p == '-')
        ++p;
    const char* digits = p;
    p = skipDigits(p);
    bool anyDigit = p != digits;
    if (*p == '.')
    {
        const char* fraction = p + 1;
        const char* fractionEnd = skipDigits(fraction);
        // Digits on one side of the point are enough, so "5." and ".5" are numbers; a lone "." is
        // not.
        if (fractionEnd != fraction || anyDigit)
        {
            anyDigit = anyDigit || fractionEnd != fraction;
            p = fractionEnd;
        }
    }
    if (!anyDigit)
        return 0.0;
    if (*p == 'e' || *p == 'E')
    {
        const char* exponent = p + 1;
        if (*exponent == '+' || *exponent == '-')
            ++exponent;
        const char* exponentEnd = skipDigits(exponent);
        // An exponent without digits is left out of the prefix, so "2e+" reads as 2.
        if (exponentEnd != exponent)
            p = exponentEnd;
    }
    // from_chars takes no leading '+'; its result is the same with or without one.
    if (*start == '+')
        ++start;
    double value = 0.0;
    // A result out of range leaves value untouched, at the 0.0 set above.
    std::from_chars(start, p, value, std::chars_format::general);
    return value;
}

int32_t readInteger(const char* text)
{
    ScannedInteger value;
    // Without digits the scanner does not write to value, so its initial 0 is the result.
    scanInteger(text, value);
    return value.saturated;
}

int readIntegerList(const char* text, int32_t* values, int count)
{
    return readList(text, count,
                    [values](int i, const ScannedInteger& value) { values[i] = value.saturated; });
}

int readByteList(const char* text, uint8_t* bytes, int count)
{
    return readList(text, count,
                    [bytes](int i, const ScannedInteger& value)
                    { bytes[i] = static_cast<uint8_t>(value.lowBits & 0xFFu); });
}
