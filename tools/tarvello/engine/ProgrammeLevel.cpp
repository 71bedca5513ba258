#include "tools/tarvello/engine/ProgrammeLevel.h"

#include "tools/tarvello/engine/Median.h"

#include <algorithm>
#include <cmath>

namespace
{
// The neighbours: this many seconds either side, their median taken this often.
constexpr double span = 2.0;
constexpr double every = 0.5;
constexpr double quietFloor = 1e-3;
} // namespace

std::vector<double> programmePower(const std::vector<std::complex<double>>& fits, int harmonics,
                                   const FitGeometry& geometry, std::size_t first, std::size_t last)
{
    const auto count = static_cast<std::size_t>(harmonics);
    const double hop = geometry.hopSeconds(0);
    const auto reach = static_cast<std::size_t>(std::lround(span / hop));
    const auto stride =
        std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(every / hop)));
    std::vector<double> power;
    std::vector<double> re, im;
    std::vector<std::complex<double>> centre(count);
    for (std::size_t w = first; w < last; ++w)
    {
        if ((w - first) % stride == 0)
        {
            const std::size_t middle = std::min(last - 1, w + stride / 2);
            const std::size_t from = middle >= first + reach ? middle - reach : first;
            const std::size_t to = std::min(last, middle + reach + 1);
            for (std::size_t h = 0; h < count; ++h)
            {
                re.clear();
                im.clear();
                for (std::size_t v = from; v < to; ++v)
                {
                    re.push_back(fits[v * count + h].real());
                    im.push_back(fits[v * count + h].imag());
                }
                centre[h] = {median(re), median(im)};
            }
        }
        // A mean over the harmonics: a loud line raises it well above what the fits' own
        // rounding does to the quiet ones, so hum of either sign leaves the same weights.
        double total = 0.0;
        for (std::size_t h = 0; h < count; ++h)
            total += std::norm(fits[w * count + h] - centre[h]);
        power.push_back(total / static_cast<double>(count));
    }
    const double floor = quietFloor * median(power) + 1e-300;
    for (double& p : power)
        p += floor;
    return power;
}
