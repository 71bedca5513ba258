#include "tools/tarvello/engine/ModelBound.h"

#include <algorithm>
#include <cmath>

namespace
{
// How far (in amplitude) the model may stand above the input's loudest short fit: the short
// fits of hum under programme scatter around the hum's level, and their largest over a knot's
// window lies above it but for a programme partial cancelling the hum all through the window.
constexpr double margin = 2.0; // 6 dB
} // namespace

void boundByInput(std::vector<std::complex<double>>& amplitudes, const std::vector<KnotSpan>& spans,
                  const InputLevels& input)
{
    const int harmonics = input.harmonics;
    const std::size_t windows = input.windows;
    if (windows == 0 || input.hop <= 0.0)
        return;
    std::vector<double> loudest(static_cast<std::size_t>(harmonics));
    for (std::size_t k = 0; k < spans.size(); ++k)
    {
        // The short windows whose centres lie within the knot's window; the nearest one at least.
        const double last = static_cast<double>(windows - 1);
        const auto first = static_cast<std::size_t>(std::clamp(
            std::ceil((spans[k].from - input.firstCentre) / input.hop - 1e-9), 0.0, last));
        const auto end = static_cast<std::size_t>(std::clamp(
            std::floor((spans[k].to - input.firstCentre) / input.hop + 1e-9), 0.0, last));
        std::fill(loudest.begin(), loudest.end(), 0.0);
        for (std::size_t w = first; w <= std::max(first, end); ++w)
            for (int h = 0; h < harmonics; ++h)
                loudest[h] =
                    std::max(loudest[h], std::sqrt(std::norm(input.fits[w * harmonics + h])));
        for (int h = 0; h < harmonics; ++h)
        {
            std::complex<double>& amplitude = amplitudes[k * harmonics + h];
            const double size = std::abs(amplitude);
            const double bound = margin * loudest[h];
            if (size > bound)
                amplitude *= bound / size;
        }
    }
}
