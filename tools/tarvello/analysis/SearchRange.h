#pragma once
// Where the hum's fundamental is searched: by default the mains windows, 50 and 60 Hz within
// 1 % (grids stray less; a tape transfer at another speed needs a range of its own), or one
// range the user gives.

#include <vector>

struct SearchRange
{
    struct Window
    {
        double low;
        double high;
    };
    std::vector<Window> windows = {{49.5, 50.5}, {59.4, 60.6}};
    bool mains = true;

    static SearchRange mainsWindows() { return {}; }
    static SearchRange between(double low, double high);

    bool contains(double frequency) const;
};
