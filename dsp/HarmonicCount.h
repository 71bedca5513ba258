#pragma once
// The harmonics selector, the parameter's values 0, 1 and 2, and how many harmonics of the
// fundamental each one treats: 4, 8 and 16. The notch bank, the plug-in's texts, the editor's
// buttons, the benchmarks and the command line all read the selector through this one rule.

#include <cstddef>
#include <cstdint>
#include <iterator>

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

// The selector whose count is nearest to `count`, the larger one halfway between two: below
// 6 it is 4 harmonics, below 12 it is 8, from there on 16. NaN names no count and stays NaN.
constexpr float selectorOfNearestCount(float count)
{
    if (count != count)
        return count;
    float nearest = harmonicSelectors[0];
    for (std::size_t i = 1; i < std::size(harmonicSelectors); ++i)
    {
        const auto below = static_cast<float>(harmonicCountOf(harmonicSelectors[i - 1]));
        const auto above = static_cast<float>(harmonicCountOf(harmonicSelectors[i]));
        if (count >= (below + above) / 2.0f)
            nearest = harmonicSelectors[i];
    }
    return nearest;
}

// The most harmonics the selector offers.
inline constexpr int32_t maxHarmonicCount =
    harmonicCountOf(harmonicSelectors[std::size(harmonicSelectors) - 1]);

// The fewest harmonics the selector offers that reach harmonic `highest` (the most it offers
// when none does).
constexpr int32_t harmonicCountCovering(int32_t highest)
{
    for (const float selector : harmonicSelectors)
        if (harmonicCountOf(selector) >= highest)
            return harmonicCountOf(selector);
    return maxHarmonicCount;
}
