#pragma once
// Where a value sits on a knob's travel, so that the scale printed around a knob agrees with
// the position the knob turns to for that value.

#include <cmath>
#include <numbers>

namespace artwork
{

// The travel 0..1 sweeps 270 degrees clockwise, from half past seven to half past four.
// Angles are in cairo's convention: radians from the positive x axis, clockwise (y down).
inline constexpr double sweepStart = 0.75 * std::numbers::pi;
inline constexpr double sweepRange = 1.5 * std::numbers::pi;

inline double angleOf(double position)
{
    return sweepStart + sweepRange * position;
}

struct KnobScale
{
    double min;
    double max;
    double base; // factor of the logarithmic law; 0 for a linear knob

    // The knob's position for a value in the parameter's units: the inverse of the law
    // value = (base^p - 1) / (base - 1) on the normalised value.
    double position(double value) const
    {
        const double normalised = (value - min) / (max - min);
        if (base <= 1.0)
            return normalised;
        return std::log(normalised * (base - 1.0) + 1.0) / std::log(base);
    }
};

// 40..70 Hz with the factor 1.75 = 70 / 40: the knob's law is then exactly logarithmic in
// frequency, f = 40 Hz * 1.75^p, so equal turns are equal musical intervals.
inline constexpr KnobScale frequencyScale{40.0, 70.0, 1.75};

// The hum cut's notch depth is linear in the gain parameter, so its knob is linear too: a
// logarithmic law would crowd the deep cuts, where fine control matters most, into the top.
inline constexpr KnobScale gainScale{0.0, 74.0, 0.0};

} // namespace artwork
