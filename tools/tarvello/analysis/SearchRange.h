#pragma once
// Where the hum's fundamental is searched: by default the mains windows, 50 and 60 Hz within
// 1 % (grids stray less; a tape transfer at another speed needs a range of its own), or one
// range the user gives.

#include <string>
#include <vector>

struct SearchRange
{
    struct Window
    {
        double low;
        double high;
    };
    std::vector<Window> windows;
    bool mains = true;

    static SearchRange mainsWindows();
    static SearchRange between(double low, double high);

    bool contains(double frequency) const;
    std::string text() const; // "within 1 % of 50 or 60 Hz", "between 40 and 45 Hz"
};
