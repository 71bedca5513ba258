/*
 * Each slot pairs a value with a flag. Posting stores the value before raising the flag with
 * release order, so a drain that takes the flag with acquire order sees that value or a newer one.
 */
#include "editor/ParameterChangeMailbox.h"

#include <algorithm>

ParameterChangeMailbox::ParameterChangeMailbox(int32_t slots)
    : slotCount(std::max(slots, 0)), values(new std::atomic<float>[slotCount]),
      posted(new std::atomic<bool>[slotCount])
{
    for (int32_t i = 0; i < slotCount; ++i)
    {
        values[i].store(0.0f, std::memory_order_relaxed);
        posted[i].store(false, std::memory_order_relaxed);
    }
}

void ParameterChangeMailbox::post(int32_t index, float value)
{
    if (index < 0 || index >= slotCount)
        return;
    values[index].store(value, std::memory_order_relaxed);
    posted[index].store(true, std::memory_order_release);
}

void ParameterChangeMailbox::clear()
{
    // Values may stay, since none is delivered without its flag.
    for (int32_t i = 0; i < slotCount; ++i)
        posted[i].store(false, std::memory_order_relaxed);
}
