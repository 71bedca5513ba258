#include "uidesc/FixedText.h"

#include <cstring>

namespace
{
bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}
} // namespace

void copyFixedText(char* field, std::size_t capacity, std::string_view text)
{
    if (capacity == 0)
        return;
    std::size_t length = text.size();
    if (length > capacity - 1)
    {
        length = capacity - 1;
        // Back up to the lead byte of the sequence the cut falls into, and drop it too.
        if (isContinuationByte(text[length]))
        {
            while (length > 0 && isContinuationByte(text[length]))
                --length;
        }
    }
    std::memcpy(field, text.data(), length);
    std::memset(field + length, 0, capacity - length);
}
