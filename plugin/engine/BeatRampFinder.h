#pragma once

#include "engine/TempoRampFollower.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// Reads a rounding host's positions against a steady tempo, and follows a tempo ramp the way Ardour's ramps
// run: from a whole quarter q0 (its tempo markers sit on beats), the speed changing evenly with the quarters,
// v(q) = v0 + k (q - q0), the ramp's starting speed v0 reported throughout. Every position the host reports,
// rounded to a tick, bounds the truth from both sides:
// - at the steady tempo, the truth is the steady line plus an offset, which each position narrows (a start
//   from a rounded position is placed to a sample within a few blocks);
// - once the steady line no longer explains the host, a ramp does. Each is kept with the range of k that
//   explains every position since, and dropped when no k does. A ramp may begin on any whole quarter the
//   steady line passed; or, when the line fails soon after a start or a jump, the host landed inside one,
//   begun on one of the whole quarters before.
class BeatRampFinder
{
public:
    // The host stands at `ppq` at `sample` and moves on at a steady speed; `uncertainty`, in quarters, is how
    // far the truth may lie from `ppq` (half a tick for a rounded position, none for one counted exactly).
    void restart(std::int64_t sample, double ppq, double quartersPerSample, double uncertainty);
    void clear() { steady = false; }

    // How far, in quarters, the truth may lie from the steady line's middle (a ramp's: from where it stands).
    double uncertainty() const;

    // A position the host reported while following on, rounded to `tick` quarters.
    void add(std::int64_t sample, double hostPpq, double tick);

    // At the steady tempo: where the host stands at `sample`, the middle of what its positions allow.
    std::optional<double> steadyPosition(std::int64_t sample) const;

    // Where the host stands at `sample` and how fast it moves there, once the steady tempo no longer explains
    // its positions and a ramp does.
    std::optional<TempoRampFollower::Estimate> rampEstimate(std::int64_t sample) const;

    // The ramp ended on a whole quarter before `sample`, where it reached the tempo the host now reports: the
    // host's position at `sample`, when the whole quarters after `fromPpq` that could be the end agree with
    // `hostPpq` and with each other.
    std::optional<double> endedAt(std::int64_t sample, double fromPpq, double hostPpq,
                                  double newQuartersPerSample, double tick) const;

private:
    static constexpr std::size_t rampCapacity = 200;
    static constexpr std::size_t toldCapacity = 32;

    // From `anchorSample`, where it stands at `anchorPpq`, a ramp begun at the whole quarter `startPpq`.
    struct Ramp
    {
        double anchorSample, anchorPpq, startPpq;
        double lowestRate, highestRate; // the range of k that explains every position since
        double slack;                   // how far beyond a position's rounding it may stray, in quarters
    };
    struct Told
    {
        double sample, ppq, halfTick;
    };

    double steadyPpqAt(double sample) const;
    double ppqAt(const Ramp& ramp, double rate, double sample) const;
    double speedAt(const Ramp& ramp, double rate, double sample) const;
    // The k that brings the ramp to `ppq` at `sample`; minus infinity when none brings it that far.
    double rateFor(const Ramp& ramp, double sample, double ppq) const;
    bool narrow(Ramp& ramp, const Told& told) const;
    void keep(const Ramp& ramp, std::size_t most = rampCapacity);
    void beginInsideARamp();

    bool steady = false;
    bool rampSeen = false; // the steady line no longer explains the host
    double referenceSample = 0.0;
    double referencePpq = 0.0;
    double referenceUncertainty = 0.0;
    double speed = 0.0; // quarters per sample on the steady line, the speed a ramp starts from
    double lowestOffset = 0.0, highestOffset = 0.0; // the truth less the steady line, in quarters
    double passedPpq = 0.0;                         // on the steady line, at the last position it explained
    std::array<Ramp, rampCapacity> ramps{};
    std::size_t rampCount = 0;
    std::array<Told, toldCapacity> toldSinceRestart{};
    std::size_t toldCount = 0; // past the capacity: more were told than are kept
};
