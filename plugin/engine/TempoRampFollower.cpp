#include "engine/TempoRampFollower.h"

#include <algorithm>
#include <cmath>

void TempoRampFollower::add(std::int64_t sample, double ppq)
{
    points[next] = {sample, ppq};
    next = (next + 1) % capacity;
    if (count < capacity)
        ++count;
}

std::optional<TempoRampFollower::Estimate>
TempoRampFollower::estimate(std::int64_t sample, double reportedQuartersPerSample, double tick) const
{
    if (count < minimumPoints || !(reportedQuartersPerSample > 0.0))
        return std::nullopt;

    // Least squares of ppq = a + b x + c x^2, x in units of the span from `sample`, from the newest points
    // within the span.
    double sums[5] = {};
    double moments[3] = {};
    std::size_t used = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto& point = points[(next + capacity - 1 - i) % capacity];
        const double x = static_cast<double>(point.sample - sample) / span;
        if (x < -1.0)
            break;
        double power = 1.0;
        for (double& sum : sums)
        {
            sum += power;
            power *= x;
        }
        moments[0] += point.ppq;
        moments[1] += point.ppq * x;
        moments[2] += point.ppq * x * x;
        ++used;
    }
    if (used < minimumPoints)
        return std::nullopt;

    // Cramer's rule on the normal equations.
    const auto det3 =
        [](double a, double b, double c, double d, double e, double f, double g, double h, double k)
    { return a * (e * k - f * h) - b * (d * k - f * g) + c * (d * h - e * g); };
    const double determinant =
        det3(sums[0], sums[1], sums[2], sums[1], sums[2], sums[3], sums[2], sums[3], sums[4]);
    if (!(std::abs(determinant) > 1.0e-12))
        return std::nullopt;

    const double a =
        det3(moments[0], sums[1], sums[2], moments[1], sums[2], sums[3], moments[2], sums[3], sums[4]) /
        determinant;
    const double b =
        det3(sums[0], moments[0], sums[2], sums[1], moments[1], sums[3], sums[2], moments[2], sums[4]) /
        determinant;
    const double c =
        det3(sums[0], sums[1], moments[0], sums[1], sums[2], moments[1], sums[2], sums[3], moments[2]) /
        determinant;

    const Estimate fitted{a, b / span, 2.0 * c / (span * span)};

    // A speed the host's rounding can explain is no ramp: rounding to a tick spreads each position by
    // tick / sqrt(12), and the fit's speed by that times the spread the points' places give it.
    const double roundingSpread = tick / std::sqrt(12.0);
    const double speedSpread =
        roundingSpread * std::sqrt(std::max(sums[0] * sums[4] - sums[2] * sums[2], 0.0) / determinant) / span;
    const double difference = std::abs(fitted.quartersPerSample - reportedQuartersPerSample);
    if (!(fitted.quartersPerSample > 0.0) || difference < 6.0 * speedSpread ||
        difference < 1.0e-4 * reportedQuartersPerSample)
        return std::nullopt;
    return fitted;
}
