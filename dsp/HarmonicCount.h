#pragma once
// The harmonics selector, the parameter's values 0, 1 and 2, and how many harmonics of the
// fundamental each one treats: 4, 8 and 16. The notch bank, the plug-in's texts, the editor's
// buttons and the benchmarks all read the selector through this one rule.

#include <cstdint>

// 4 below 0.5, 8 below 1.5, 16 from there on and for a selector that is not a number.
constexpr int32_t harmonicCountOf(float selector)
{
    if (selector < 0.5f)
        return 4;
    if (selector < 1.5f)
        return 8;
    return 16;
}

// The selector's values, for going from a count back to its selector.
inline constexpr float harmonicSelectors[] = {0.0f, 1.0f, 2.0f};
