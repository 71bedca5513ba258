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
