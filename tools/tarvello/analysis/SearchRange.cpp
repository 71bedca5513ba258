#include "tools/tarvello/analysis/SearchRange.h"

#include <cstdio>

SearchRange SearchRange::mainsWindows()
{
    return {{{49.5, 50.5}, {59.4, 60.6}}, true};
}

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

std::string SearchRange::text() const
{
    if (mains)
        return "within 1 % of 50 or 60 Hz";
    char text[64];
    std::snprintf(text, sizeof(text), "between %g and %g Hz", windows.front().low,
                  windows.front().high);
    return text;
}
