/*
 * Turns one range given by the user into a single window, and tests whether a frequency lies in
 * some window, both ends included.
 */
#include "tools/tarvello/analysis/SearchRange.h"

SearchRange SearchRange::between(double low, double high)
{
    return {{{low, high}}, false};
}

bool SearchRange::contains(double frequency) const
{
    for (const Window& window : windows)
        if (frequency >= window.low && frequency <= window.high)
            return true;
    return false;
}
