#pragma once
// The value syntax of UI description attributes. Independent of the process's locale: the
// decimal point is always the full stop.

#include <cstdint>

// Decimal floating-point text: leading white space skipped, the longest valid prefix used
// (optional sign, digits, optional fraction, optional exponent), 0 without one or when the
// magnitude lies outside the range of a double.
double readNumber(const char* text);

// Decimal integer with optional sign: leading white space skipped, reading stops at the first
// non-digit, 0 without digits; saturates at the ends of the 32-bit range.
int32_t readInteger(const char* text);

// Integers separated by commas, as the pattern "%d,%d,..." reads them: fills values in order
// and returns how many were read; the rest of values is left as it was.
int readIntegerList(const char* text, int32_t* values, int count);

// The same list, each integer kept as the low 8 bits of its exact value (so -1 is 255, 256 is
// 0 and 2^32 + 1 is 1), as colour components are read.
int readByteList(const char* text, uint8_t* bytes, int count);
