#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The upper median (the middle value, or the upper of the two middle ones); 0 for no values.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

struct Weighted
{
    double value;
    double weight;
};

// The value below which half the weight lies; 0 for no items. Sorts `items`.
inline double weightedMedian(std::vector<Weighted>& items)
{
    if (items.empty())
        return 0.0;
    std::sort(items.begin(), items.end(),
              [](const Weighted& a, const Weighted& b) { return a.value < b.value; });
    double total = 0.0;
    for (const Weighted& item : items)
        total += item.weight;
    double running = 0.0;
    for (const Weighted& item : items)
    {
        running += item.weight;
        if (running >= 0.5 * total)
            return item.value;
    }
    return items.back().value;
}
