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

// Reads one integer at text; returns the end of what was read, text itself when no digits.
const char* scanInteger(const char* text, int32_t& value)
{
    const char* p = skipSpace(text);
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (!isDigit(*p))
        return text;
    int64_t magnitude = 0;
    constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; isDigit(*p); ++p)
    {
        if (magnitude < limit)
            magnitude = magnitude * 10 + (*p - '0');
    }
    if (magnitude > limit)
        magnitude = limit;
    int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<int32_t>::max())
        signedValue = std::numeric_limits<int32_t>::max();
    value = static_cast<int32_t>(signedValue);
    return p;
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
        if (exponentEnd != exponent)
            p = exponentEnd;
    }
    // from_chars takes no leading '+'; its result is the same with or without one.
    if (*start == '+')
        ++start;
    double value = 0.0;
    std::from_chars(start, p, value, std::chars_format::general);
    return value;
}

int32_t readInteger(const char* text)
{
    int32_t value = 0;
    scanInteger(text, value);
    return value;
}

int readIntegerList(const char* text, int32_t* values, int count)
{
    int read = 0;
    const char* p = text;
    while (read < count)
    {
        const char* end = scanInteger(p, values[read]);
        if (end == p)
            break;
        ++read;
        p = end;
        if (read < count)
        {
            if (*p != ',')
                break;
            ++p;
        }
    }
    return read;
}
