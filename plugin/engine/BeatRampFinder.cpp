#include "engine/BeatRampFinder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// A rounded position lies within half a tick of the truth; a little more allows for the host's own
// arithmetic.
double halfTickOf(double tick)
{
    return 0.51 * tick;
}

// (e^x - 1) / x, and its slope.
double growth(double x)
{
    return std::abs(x) < 1.0e-5 ? 1.0 + x / 2.0 + x * x / 6.0 : std::expm1(x) / x;
}
double growthSlope(double x)
{
    return std::abs(x) < 1.0e-3 ? 0.5 + x / 3.0 + x * x / 8.0 : (x * std::exp(x) - std::expm1(x)) / (x * x);
}

// A ramp's exponent over the stretch since its anchor stays far below this at any tempo a host plays.
constexpr double largestExponent = 60.0;

// Where the host may have landed inside a ramp: a ramp begun on one of these whole quarters before (further
// back, a ramp's start changes its curve less), tried from evenly spaced places across a rounded landing
// position. Each place stands for those around it, so its positions may stray by as far again.
constexpr std::array<double, 20> quartersBackToRampStarts{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                                          10, 11, 12, 13, 14, 15, 19, 23, 27, 31};
constexpr int landingOffsets = 9;
constexpr double landingSlack = 0.6 * 2.0 / (landingOffsets - 1);
// Ramps begun while the steady line held, on the latest whole quarters it passed: a ramp shows within a few.
constexpr std::size_t rampsFromTheSteadyLine = 8;
} // namespace

void BeatRampFinder::restart(std::int64_t sample, double ppq, double quartersPerSample, double uncertainty)
{
    steady = quartersPerSample > 0.0 && std::isfinite(ppq);
    rampSeen = false;
    referenceSample = static_cast<double>(sample);
    referencePpq = ppq;
    referenceUncertainty = uncertainty;
    speed = quartersPerSample;
    lowestOffset = -uncertainty;
    highestOffset = uncertainty;
    passedPpq = ppq;
    rampCount = 0;
    toldCount = 0;
    if (ppq == std::round(ppq))
        keep({referenceSample, ppq, ppq, -speed, speed, uncertainty});
}

double BeatRampFinder::uncertainty() const
{
    if (!steady)
        return 0.0;
    if (!rampSeen)
        return (highestOffset - lowestOffset) / 2.0;
    double slack = 0.0;
    for (std::size_t i = 0; i < rampCount; ++i)
        slack = std::max(slack, ramps[i].slack);
    return slack;
}

double BeatRampFinder::steadyPpqAt(double sample) const
{
    return referencePpq + (sample - referenceSample) * speed + (lowestOffset + highestOffset) / 2.0;
}

double BeatRampFinder::ppqAt(const Ramp& ramp, double rate, double sample) const
{
    // q = qa + v0 (e^x - 1) / k + (qa - q0) (e^x - 1), x = k (s - sa).
    const double samples = sample - ramp.anchorSample;
    const double x = rate * samples;
    return ramp.anchorPpq + growth(x) * samples * (speed + rate * (ramp.anchorPpq - ramp.startPpq));
}

double BeatRampFinder::speedAt(const Ramp& ramp, double rate, double sample) const
{
    return (speed + rate * (ramp.anchorPpq - ramp.startPpq)) * std::exp(rate * (sample - ramp.anchorSample));
}

double BeatRampFinder::rateFor(const Ramp& ramp, double sample, double ppq) const
{
    // Solves for x = k (s - sa) by Newton's method kept inside a bracket; the place reached rises with x.
    const double samples = sample - ramp.anchorSample;
    const double quarters = ppq - ramp.anchorPpq;
    const double fromStart = ramp.anchorPpq - ramp.startPpq;
    const double steadyQuarters = speed * samples;
    const auto excess = [&](double x) { return growth(x) * (steadyQuarters + fromStart * x) - quarters; };

    if (excess(-largestExponent) >= 0.0)
        return -std::numeric_limits<double>::infinity();
    if (excess(largestExponent) <= 0.0)
        return largestExponent / samples;

    double low = -largestExponent, high = largestExponent;
    double x = std::clamp((quarters - steadyQuarters) / (steadyQuarters / 2.0 + fromStart), low, high);
    for (int i = 0; i < 60; ++i)
    {
        const double error = excess(x);
        if (std::abs(error) <= 1.0e-13)
            break;
        (error > 0.0 ? high : low) = x;
        const double slope = growthSlope(x) * steadyQuarters + fromStart * std::exp(x);
        const double next = x - error / slope;
        x = next > low && next < high ? next : (low + high) / 2.0;
    }
    return x / samples;
}

bool BeatRampFinder::narrow(Ramp& ramp, const Told& told) const
{
    if (told.sample > ramp.anchorSample)
    {
        // The place reached rises with k: a bound is solved for only where the position cuts the range.
        const double reach = told.halfTick + ramp.slack;
        if (ppqAt(ramp, ramp.lowestRate, told.sample) < told.ppq - reach)
            ramp.lowestRate = std::max(ramp.lowestRate, rateFor(ramp, told.sample, told.ppq - reach));
        if (ppqAt(ramp, ramp.highestRate, told.sample) > told.ppq + reach)
            ramp.highestRate = std::min(ramp.highestRate, rateFor(ramp, told.sample, told.ppq + reach));
    }
    return ramp.lowestRate <= ramp.highestRate;
}

void BeatRampFinder::keep(const Ramp& ramp, std::size_t most)
{
    // Past `most`, the oldest goes.
    if (rampCount >= most)
    {
        std::move(ramps.begin() + 1, ramps.begin() + static_cast<std::ptrdiff_t>(rampCount), ramps.begin());
        --rampCount;
    }
    ramps[rampCount++] = ramp;
}

void BeatRampFinder::beginInsideARamp()
{
    if (toldCount > toldCapacity)
        return;
    const double latestStart = std::ceil(referencePpq) - 1.0;
    const int offsets = referenceUncertainty > 0.0 ? landingOffsets : 1;
    for (const double back : quartersBackToRampStarts)
        for (int i = 0; i < offsets; ++i)
        {
            const double offset = offsets == 1 ? 0.0 : referenceUncertainty * (2.0 * i / (offsets - 1) - 1.0);
            const double startPpq = latestStart - back;
            // The speed at the landing stays positive.
            Ramp ramp{referenceSample, referencePpq + offset,
                      startPpq,        -speed / (referencePpq + offset - startPpq),
                      speed,           offsets == 1 ? 0.0 : landingSlack * referenceUncertainty};
            bool possible = true;
            for (std::size_t t = 0; t < toldCount && possible; ++t)
                possible = narrow(ramp, toldSinceRestart[t]);
            if (possible)
                keep(ramp);
        }
}

void BeatRampFinder::add(std::int64_t at, double hostPpq, double tick)
{
    if (!steady)
        return;
    const Told told{static_cast<double>(at), hostPpq, halfTickOf(tick)};

    if (!rampSeen)
    {
        // The whole quarters the steady line passed since its last explained position may have begun a ramp.
        const double linePpq = steadyPpqAt(told.sample);
        for (double quarter = std::floor(passedPpq) + 1.0; quarter <= linePpq; quarter += 1.0)
        {
            keep({told.sample - (linePpq - quarter) / speed, quarter, quarter, -speed, speed,
                  (highestOffset - lowestOffset) / 2.0},
                 rampsFromTheSteadyLine);
        }

        const double offset = hostPpq - (linePpq - (lowestOffset + highestOffset) / 2.0);
        const double lowest = std::max(lowestOffset, offset - told.halfTick);
        const double highest = std::min(highestOffset, offset + told.halfTick);
        if (lowest <= highest)
        {
            lowestOffset = lowest;
            highestOffset = highest;
            passedPpq = steadyPpqAt(told.sample);
        }
        else
        {
            rampSeen = true;
            beginInsideARamp();
        }
    }

    std::size_t kept = 0;
    for (std::size_t i = 0; i < rampCount; ++i)
        if (Ramp ramp = ramps[i]; narrow(ramp, told))
            ramps[kept++] = ramp;
    rampCount = kept;
    if (rampSeen && rampCount == 0)
        steady = false;

    if (toldCount < toldCapacity)
        toldSinceRestart[toldCount] = told;
    toldCount = std::min(toldCount + 1, toldCapacity + 1);
}

std::optional<double> BeatRampFinder::steadyPosition(std::int64_t sample) const
{
    if (!steady || rampSeen || toldCount == 0)
        return std::nullopt;
    return steadyPpqAt(static_cast<double>(sample));
}

std::optional<TempoRampFollower::Estimate> BeatRampFinder::rampEstimate(std::int64_t at) const
{
    if (!steady || !rampSeen || rampCount == 0)
        return std::nullopt;

    // Each ramp still possible gives a place, weighted by how wide a range of k explains the host: tried
    // evenly, each stands for as many ways the host may run.
    const double sample = static_cast<double>(at);
    double weights = 0.0, ppqs = 0.0, speeds = 0.0, accelerations = 0.0;
    for (std::size_t i = 0; i < rampCount; ++i)
    {
        const auto& ramp = ramps[i];
        const double rate = (ramp.lowestRate + ramp.highestRate) / 2.0;
        const double weight = ramp.highestRate - ramp.lowestRate + 1.0e-30;
        const double speedThere = speedAt(ramp, rate, sample);
        weights += weight;
        ppqs += weight * ppqAt(ramp, rate, sample);
        speeds += weight * speedThere;
        accelerations += weight * rate * speedThere;
    }
    return TempoRampFollower::Estimate{ppqs / weights, speeds / weights, accelerations / weights};
}

std::optional<double> BeatRampFinder::endedAt(std::int64_t at, double fromPpq, double hostPpq,
                                              double newQuartersPerSample, double tick) const
{
    if (!steady || !rampSeen || rampCount == 0 || !(newQuartersPerSample > 0.0))
        return std::nullopt;

    // Each ramp still possible that reaches the new tempo on a whole quarter inside the last block places the
    // host; they are weighted as in rampEstimate, and must agree to within a tick.
    const double sample = static_cast<double>(at);
    const double halfTick = halfTickOf(tick);
    double weights = 0.0, ppqs = 0.0;
    double lowest = std::numeric_limits<double>::infinity(), highest = -lowest;
    for (std::size_t i = 0; i < rampCount; ++i)
    {
        const auto& ramp = ramps[i];
        for (double end = std::floor(std::max(fromPpq, ramp.anchorPpq)) + 1.0; end <= hostPpq + halfTick;
             end += 1.0)
        {
            // The speed changes evenly with the quarters: reaching the new tempo at `end` fixes k.
            const double rate = (newQuartersPerSample - speed) / (end - ramp.startPpq);
            const double slack = 1.0e-6 * std::max(std::abs(ramp.lowestRate), std::abs(ramp.highestRate));
            if (rate < ramp.lowestRate - slack || rate > ramp.highestRate + slack)
                continue;
            const double anchorSpeed = speedAt(ramp, rate, ramp.anchorSample);
            const double toEnd = std::abs(rate) * (end - ramp.anchorPpq) < 1.0e-12 * anchorSpeed
                                     ? (end - ramp.anchorPpq) / anchorSpeed
                                     : std::log(newQuartersPerSample / anchorSpeed) / rate;
            const double endSample = ramp.anchorSample + toEnd;
            const double ppq = end + (sample - endSample) * newQuartersPerSample;
            if (endSample > sample || std::abs(ppq - hostPpq) > halfTick + ramp.slack)
                continue;
            const double weight = ramp.highestRate - ramp.lowestRate + 1.0e-30;
            weights += weight;
            ppqs += weight * ppq;
            lowest = std::min(lowest, ppq);
            highest = std::max(highest, ppq);
        }
    }
    if (!(weights > 0.0) || highest - lowest > tick)
        return std::nullopt;
    return ppqs / weights;
}
