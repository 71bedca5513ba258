#include "tools/tarvello/analysis/PhaseSpline.h"

#include <algorithm>
#include <cmath>

namespace
{
// A symmetric positive definite matrix with two diagonals beside the main one, and its
// solution in place by Cholesky's factors.
class BandMatrix
{
public:
    static constexpr std::size_t width = 3; // the main diagonal and two above it

    explicit BandMatrix(std::size_t size) : size_(size), band_(size * width, 0.0) {}

    // Adds row^T row for a row that is zero except row[0..2] at columns first..first+2.
    void addOuter(std::size_t first, const double* row, double weight)
    {
        for (std::size_t a = 0; a < width; ++a)
            for (std::size_t b = a; b < width; ++b)
                at(first + a, b - a) += weight * row[a] * row[b];
    }
    void addDiagonal(double value)
    {
        for (std::size_t i = 0; i < size_; ++i)
            at(i, 0) += value;
    }
    double trace() const
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < size_; ++i)
            sum += band_[i * width];
        return sum;
    }

    // Solves this x = rhs; rhs becomes x.
    void solve(std::vector<double>& rhs)
    {
        // L D L^T, L unit lower triangular with two subdiagonals, stored over the band.
        for (std::size_t i = 0; i < size_; ++i)
        {
            // Nearest the band's edge first: each L[i][j] needs those left of it.
            for (std::size_t off = std::min(width - 1, i); off >= 1; --off)
            {
                const std::size_t j = i - off;
                // L[i][j] = (A[i][j] - sum_{m<j} L[i][m] L[j][m] D[m]) / D[j]
                double value = at(j, off);
                for (std::size_t m = (i >= width - 1 ? i - (width - 1) : 0); m < j; ++m)
                    value -= at(m, i - m) * at(m, j - m) * at(m, 0);
                at(j, off) = value / at(j, 0);
            }
            double diagonal = at(i, 0);
            for (std::size_t off = 1; off < width && off <= i; ++off)
            {
                const double l = at(i - off, off);
                diagonal -= l * l * at(i - off, 0);
            }
            at(i, 0) = diagonal;
        }
        for (std::size_t i = 0; i < size_; ++i)
            for (std::size_t off = 1; off < width && off <= i; ++off)
                rhs[i] -= at(i - off, off) * rhs[i - off];
        for (std::size_t i = 0; i < size_; ++i)
            rhs[i] /= at(i, 0);
        for (std::size_t i = size_; i-- > 0;)
            for (std::size_t off = 1; off < width && i + off < size_; ++off)
                rhs[i] -= at(i, off) * rhs[i + off];
    }

private:
    // Row `row`, `offset` columns right of the diagonal (for L: column `row`, `offset` below).
    double& at(std::size_t row, std::size_t offset) { return band_[row * width + offset]; }

    std::size_t size_;
    std::vector<double> band_;
};
} // namespace

PhaseSpline::PhaseSpline(std::size_t points, double hopSeconds)
    : coefficients_(std::max<std::size_t>(points, 2) + 1, 0.0), hop_(hopSeconds)
{
}

PhaseSpline::Basis PhaseSpline::basis(double seconds) const
{
    const std::size_t intervals = coefficients_.size() - 2;
    const double position = std::max(0.0, seconds / hop_);
    const std::size_t interval = std::min(static_cast<std::size_t>(position), intervals - 1);
    const double u = position - static_cast<double>(interval);
    return {interval, {0.5 * (1.0 - u) * (1.0 - u), 0.5 + u - u * u, 0.5 * u * u}};
}

double PhaseSpline::at(double seconds) const
{
    const Basis b = basis(seconds);
    return b.weights[0] * coefficients_[b.first] + b.weights[1] * coefficients_[b.first + 1] +
           b.weights[2] * coefficients_[b.first + 2];
}

void PhaseSpline::fit(const std::vector<Measurement>& measurements, double slopeSpread,
                      double slopeChangeSpread)
{
    const std::size_t size = coefficients_.size();
    BandMatrix normal(size);
    std::vector<double> rhs(size, 0.0);
    for (const Measurement& m : measurements)
    {
        if (!(m.weight > 0.0))
            continue;
        const Basis b = basis(m.seconds);
        normal.addOuter(b.first, b.weights, m.weight);
        for (std::size_t a = 0; a < 3; ++a)
            rhs[b.first + a] += m.weight * b.weights[a] * m.cycles;
    }
    // The slope at a knot is the coefficients' difference over the hop, its change their
    // second difference over the hop.
    const double slopePenalty = 1.0 / (slopeSpread * slopeSpread * hop_ * hop_);
    const double changePenalty = 1.0 / (slopeChangeSpread * slopeChangeSpread * hop_ * hop_);
    const double difference[3] = {-1.0, 1.0, 0.0};
    const double secondDifference[3] = {1.0, -2.0, 1.0};
    for (std::size_t first = 0; first + 1 < size; ++first)
        normal.addOuter(first, difference, slopePenalty);
    for (std::size_t first = 0; first + 2 < size; ++first)
        normal.addOuter(first, secondDifference, changePenalty);
    // Keeps the system definite where nothing is measured, without pulling where it is.
    normal.addDiagonal(1e-12 * normal.trace() / static_cast<double>(size) + 1e-300);
    normal.solve(rhs);
    coefficients_ = std::move(rhs);
}
