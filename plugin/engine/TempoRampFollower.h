#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// Follows a tempo ramp that the host's tempo does not tell. Through a ramp Ardour reports the tempo the ramp
// starts from, for as long as it lasts, while its position (rounded to 1/1920 quarter) moves ever faster.
// The host's last positions, fitted with a parabola over about a second, give where the host stands now and
// how fast it moves; when that speed is not the reported tempo's, the host ramps.
class TempoRampFollower
{
public:
    struct Estimate
    {
        double ppq;               // where the host stands at the sample asked about
        double quartersPerSample; // how fast it moves there
        double acceleration;      // quarters per sample, per sample
    };

    void clear() { count = 0; }

    // A position the host reported while following on, at its own sample.
    void add(std::int64_t sample, double ppq);

    // The host's position and speed at `sample`, when its positions, rounded to `tick` quarters, show a ramp
    // that `reportedQuartersPerSample` does not explain.
    std::optional<Estimate> estimate(std::int64_t sample, double reportedQuartersPerSample,
                                     double tick) const;

private:
    static constexpr std::size_t capacity = 64;
    static constexpr std::size_t minimumPoints = 6;
    static constexpr double span = 48000.0; // samples fitted, about a second

    struct Point
    {
        std::int64_t sample;
        double ppq;
    };
    std::array<Point, capacity> points{};
    std::size_t next = 0;
    std::size_t count = 0;
};
