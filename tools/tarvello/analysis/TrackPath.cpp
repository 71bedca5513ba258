/*
 * Finds the best-scoring path in two passes. The forward pass keeps, for each candidate, the best
 * total of a path ending there and records the candidate it came from. The backward pass starts at
 * the best final total and follows those records to the first point.
 */
#include "tools/tarvello/analysis/TrackPath.h"

#include <algorithm>
#include <cstdint>

std::vector<int> bestPath(const std::vector<float>& scores, std::size_t candidates, int maxStep,
                          double* total)
{
    // An incomplete last row of scores is left out, and zero candidates give an empty path, with
    // `total` left untouched.
    const std::size_t points = candidates ? scores.size() / candidates : 0;
    std::vector<int> path(points, 0);
    if (points == 0)
        return path;
    std::vector<double> previous(candidates);
    std::vector<double> current(candidates);
    std::vector<int32_t> from(points * candidates, 0);
    for (std::size_t c = 0; c < candidates; ++c)
        previous[c] = scores[c];
    const auto n = static_cast<int>(candidates);
    for (std::size_t p = 1; p < points; ++p)
    {
        for (int c = 0; c < n; ++c)
        {
            int best = c;
            for (int d = std::max(0, c - maxStep); d <= std::min(n - 1, c + maxStep); ++d)
                // Ties stay put: a path without evidence does not wander.
                if (previous[static_cast<std::size_t>(d)] >
                    previous[static_cast<std::size_t>(best)])
                    best = d;
            current[static_cast<std::size_t>(c)] =
                previous[static_cast<std::size_t>(best)] + scores[p * candidates + c];
            from[p * candidates + static_cast<std::size_t>(c)] = best;
        }
        // Two rows are enough for the totals, since each point looks back only one; `from` must
        // keep every point for the way back.
        std::swap(previous, current);
    }
    int end =
        static_cast<int>(std::max_element(previous.begin(), previous.end()) - previous.begin());
    if (total)
        *total = previous[static_cast<std::size_t>(end)];
    for (std::size_t p = points; p-- > 0;)
    {
        path[p] = end;
        // At point 0 this reads the zeros `from` was filled with, and the loop ends before the
        // value is used.
        end = from[p * candidates + static_cast<std::size_t>(end)];
    }
    return path;
}
