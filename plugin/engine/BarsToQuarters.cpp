/*
 * Converts a bar-and-beat position into quarters. read() rejects unusable input, works out how far
 * into the bar the block starts and adds the bar's start, taken from a table of metres in rising
 * bar order. It may extend or restart that table first, so a result depends on earlier calls until
 * reset().
 */
#include "engine/BarsToQuarters.h"

#include <cmath>

namespace
{
// Ardour writes the beat's fraction as ticks, 1920 to a beat.
constexpr double ticksPerBeat = 1920.0;

bool isWhole(double value, double tolerance)
{
    return std::abs(value - std::round(value)) <= tolerance;
}
} // namespace

std::optional<BarsToQuarters::Reading> BarsToQuarters::read(const BarBeatPosition& position,
                                                            std::optional<double> counted,
                                                            std::optional<double> fromSamples)
{
    if (!position.bar || !position.beatsPerBar || !position.beatUnit || *position.beatUnit <= 0 ||
        !(*position.beatsPerBar > 0.0) || !std::isfinite(*position.beatsPerBar) || *position.bar < 0)
        return std::nullopt;

    const auto bar = *position.bar;
    const double beatsPerBar = *position.beatsPerBar;
    // In 7/8 a beat is 4 / 8 = 0.5 quarters and a bar 3.5; bar 2 has 14 beats before it.
    const double quartersPerBeat = 4.0 / *position.beatUnit;
    const double quartersPerBar = beatsPerBar * quartersPerBeat;
    const double beatsBefore = static_cast<double>(bar) * beatsPerBar;

    Reading reading;
    reading.tick = quartersPerBeat / ticksPerBeat;

    double beatsIntoBar = 0.0;
    // Tested first because in bar 0 a barBeat of 0 would otherwise pass for the bar's start. In
    // 4/4 at bar 2, barBeat 8 with beat 3 means 2 whole beats into the bar.
    const bool qtractorStyle =
        position.beat && position.barBeat && std::abs(*position.barBeat - beatsBefore) < 1.0e-6 &&
        isWhole(*position.beat, 0.0) && *position.beat >= 1.0 && *position.beat <= beatsPerBar &&
        std::abs(*position.beat - (beatsBefore + *position.barBeat)) > 1.0e-6;
    if (qtractorStyle)
    {
        beatsIntoBar = *position.beat - 1.0;
        reading.wholeBeatOnly = true;
    }
    else if (position.barBeat && *position.barBeat >= 0.0 && *position.barBeat < beatsPerBar + 1.0e-6)
        beatsIntoBar = *position.barBeat;
    else if (position.beat && *position.beat >= beatsBefore && *position.beat < beatsBefore + beatsPerBar)
        beatsIntoBar = *position.beat - beatsBefore;
    else
        return std::nullopt;

    const double wholeBeats = std::floor(beatsIntoBar);
    // In 7/8, 2.25 beats give 2 * 0.5 + 0.25 = 1.25 quarters when the fraction is in quarters,
    // otherwise 2.25 * 0.5 = 1.125.
    const double intoBar = position.beatFractionInQuarters
                               ? wholeBeats * quartersPerBeat + (beatsIntoBar - wholeBeats)
                               : beatsIntoBar * quartersPerBeat;
    if (position.beatFractionInQuarters)
        reading.tick = 1.0 / ticksPerBeat;

    if (metreCount == 0)
        startMetre(0, 0.0, quartersPerBar);

    // Looks the metre up afresh at each call, so the last call below sees a metre started in
    // between.
    const auto barStartByMetres = [&]
    {
        const auto& metre = metreAt(bar);
        return metre.fromPpq + static_cast<double>(bar - metre.fromBar) * metre.quartersPerBar;
    };

    if (counted && metreAt(bar).quartersPerBar != quartersPerBar)
        startMetre(bar, *counted - intoBar, quartersPerBar);
    else if (!counted && fromSamples)
    {
        // Samples that put the bar on a beat, where the metres met so far do not, tell where it starts.
        const double barStart = *fromSamples - intoBar;
        // Within a tick of a whole beat counts as on it; the start is then stored rounded, which
        // keeps the samples' small error out of later bars.
        const bool onABeat = isWhole(barStart / quartersPerBeat, 1.0 / ticksPerBeat);
        const bool metresDisagree = metreAt(bar).quartersPerBar != quartersPerBar ||
                                    std::abs(barStartByMetres() - barStart) > reading.tick;
        if (metresDisagree && onABeat)
            startMetre(bar, std::round(barStart / quartersPerBeat) * quartersPerBeat, quartersPerBar);
        else if (metreAt(bar).quartersPerBar != quartersPerBar)
            startMetre(0, 0.0, quartersPerBar);
    }
    else if (metreAt(bar).quartersPerBar != quartersPerBar)
        startMetre(0, 0.0, quartersPerBar);

    reading.barStartPpq = barStartByMetres();
    reading.ppq = reading.barStartPpq + intoBar;
    return reading;
}

const BarsToQuarters::Metre& BarsToQuarters::metreAt(std::int64_t bar) const
{
    // Entry 0 starts at bar 0, so it fits when no later one does. The table must not be empty,
    // which read() ensures before its first lookup.
    std::size_t found = 0;
    for (std::size_t i = 0; i < metreCount; ++i)
        if (metres[i].fromBar <= bar)
            found = i;
    return metres[found];
}

void BarsToQuarters::startMetre(std::int64_t bar, double barStartPpq, double quartersPerBar)
{
    // A metre starting at a bar replaces what was known from that bar on.
    while (metreCount > 0 && metres[metreCount - 1].fromBar >= bar)
        --metreCount;
    // A full table is forgotten whole, and the next step gives it a bar 0 entry again, in the new
    // metre.
    if (metreCount == maximumMetres)
        metreCount = 0;
    if (metreCount == 0 && bar > 0)
        metres[metreCount++] = {0, 0.0, quartersPerBar};
    metres[metreCount++] = {bar, barStartPpq, quartersPerBar};
}
