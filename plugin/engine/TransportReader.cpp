#include "engine/TransportReader.h"

#include "engine/LoopClock.h"

#include <cmath>

namespace
{
bool onTickGrid(double ppq, double tick)
{
    const double ticks = ppq / tick;
    return std::abs(ticks - std::round(ticks)) < 0.01;
}
} // namespace

void TransportReader::prepare(double newSampleRate)
{
    *this = {};
    sampleRate = newSampleRate;
}

bool TransportReader::read(const Report* report, int numSamples, HostPosition& position)
{
    const double lastQuartersPerSample = quartersPerSample();
    const double lastBpm = bpm;
    double countedPpq = ramping ? ramping->ppq + lastBlockSamples * ramping->quartersPerSample +
                                      0.5 * ramping->acceleration * lastBlockSamples * lastBlockSamples
                                : ppq + lastBlockSamples * lastQuartersPerSample;
    std::optional<std::int64_t> countedTime;
    if (timeInSamples)
        countedTime = *timeInSamples + lastBlockSamples;

    position.continuity = Continuity::continues;
    position.skippedSamples = Samples{};

    if (report == nullptr)
    {
        // Untold, the position moves on as a count-in's does; a stopped host that tells its position again
        // gives it anew.
        timeInSamples = countedTime;
        lastBlockSamples = numSamples;

        if (!announced || !playing)
            return false;

        ppq = countedPpq;
    }
    else
    {
        Report musical = *report;
        report = &musical;
        const bool wasPlaying = announced && playing;
        const bool countedIn = announced && !playing && report->timeInSamples && countedTime &&
                               lastBlockSamples > 0 && *report->timeInSamples == *countedTime;
        announced = true;
        playing = report->playing;

        if (report->bpm && *report->bpm > 0.0 && std::isfinite(*report->bpm))
        {
            bpm = *report->bpm;
            tempoEverChanged = tempoEverChanged || (firstBpm && *firstBpm != bpm);
            firstBpm = firstBpm.value_or(bpm);
        }

        // Through a tempo ramp the last block moved at the mean of the tempi at its two ends.
        if (!ramping)
            countedPpq = ppq + lastBlockSamples * (lastQuartersPerSample + quartersPerSample()) / 2.0;
        if (report->timeSigNumerator && report->timeSigDenominator)
        {
            numerator = *report->timeSigNumerator;
            denominator = *report->timeSigDenominator;
        }

        roundingTick = tick;
        if (musical.barBeat && !musical.ppqPosition)
            readBarsAndBeats(musical, wasPlaying && musical.timeInSamples && countedTime &&
                                          *musical.timeInSamples == *countedTime);

        position.continuity = wasPlaying             ? continuityOf(*report, countedPpq)
                              : countedIn && playing ? Continuity::countInEnds
                                                     : Continuity::unknown;
        if (position.continuity == Continuity::skipped)
            position.skippedSamples = Samples{static_cast<double>(*report->timeInSamples - *countedTime)};

        ppq = positionOf(*report, position.continuity, countedPpq, lastQuartersPerSample);
        barStartPpq = report->ppqPositionOfLastBarStart.value_or(0.0);
        timeInSamples = report->timeInSamples;

        // A ramp is followed while the host follows on, samples and all, at the tempo it reports.
        const bool samplesFollowOn = timeInSamples && countedTime && *timeInSamples == *countedTime;
        const bool steadyFromHere =
            position.continuity != Continuity::continues || !samplesFollowOn || bpm != lastBpm || !playing;
        if (steadyFromHere)
        {
            ramp.clear();
            if (playing && timeInSamples)
                beatRamp.restart(*timeInSamples, ppq, quartersPerSample(),
                                 position.continuity == Continuity::continues
                                     ? beatRamp.uncertainty()
                                     : uncertaintyOf(*report, *timeInSamples));
            else
                beatRamp.clear();
        }
        if (report->ppqPosition && timeInSamples && playing)
        {
            ramp.add(*timeInSamples, *report->ppqPosition);
            if (!steadyFromHere && onTickGrid(*report->ppqPosition, roundingTick))
                beatRamp.add(*timeInSamples, *report->ppqPosition, roundingTick);
        }

        const bool changed = bpm != lastBpm;
        tempoSlope = changed && tempoChangedLastBlock && lastBlockSamples > 0 &&
                             position.continuity == Continuity::continues
                         ? (bpm - lastBpm) / lastBlockSamples
                         : 0.0;
        tempoChangedLastBlock = changed;
    }

    lastBlockSamples = numSamples;
    // A ramp goes on through the block: its mean tempo, and how far its speed changes.
    position.bpm = std::max(bpm + tempoSlope * numSamples / 2.0, bpm / 2.0);
    position.speedChange = tempoSlope * numSamples / position.bpm;

    ramping.reset();
    if (timeInSamples)
    {
        ramping = beatRamp.rampEstimate(*timeInSamples);
        if (!ramping)
            ramping = ramp.estimate(*timeInSamples, quartersPerSample(), roundingTick);
        // At a steady tempo the host's rounded positions, taken together, place it to a fraction of a tick.
        if (const auto steady = beatRamp.steadyPosition(*timeInSamples);
            !ramping && steady && std::abs(*steady - ppq) <= roundingTick)
            ppq = *steady;
    }
    if (ramping)
    {
        ppq = ramping->ppq;
        const double meanQuartersPerSample =
            ramping->quartersPerSample + 0.5 * ramping->acceleration * numSamples;
        position.bpm = meanQuartersPerSample * 60.0 * sampleRate;
        position.speedChange = ramping->acceleration * numSamples / meanQuartersPerSample;
    }
    position.ppqPosition = Quarters{ppq};
    position.ppqPositionOfLastBarStart = Quarters{barStartPpq};
    position.timeSigNumerator = numerator;
    position.timeSigDenominator = denominator;
    return playing;
}

double TransportReader::uncertaintyOf(const Report& report, std::int64_t sample) const
{
    // A rounded position taken as it stands lies up to half a tick from the truth; one the sample count
    // agrees with to half a sample, up to half a sample (which of the two the host rounded is unknown).
    if (!report.ppqPosition || ppq != *report.ppqPosition || !onTickGrid(ppq, roundingTick))
        return 0.0;
    const bool samplesAgree =
        std::abs(ppq - static_cast<double>(sample) * quartersPerSample()) <= 0.5 * quartersPerSample();
    return samplesAgree ? 0.5 * quartersPerSample() : roundingTick / 2.0;
}

void TransportReader::readBarsAndBeats(Report& report, bool followsOn)
{
    const auto countedPpq = ppq + lastBlockSamples * quartersPerSample();
    std::optional<double> fromSamples;
    if (report.timeInSamples && !tempoEverChanged)
        fromSamples = static_cast<double>(*report.timeInSamples) * quartersPerSample();

    const auto reading = barsToQuarters.read(
        *report.barBeat, followsOn ? std::optional(countedPpq) : std::nullopt, fromSamples);
    if (!reading)
        return;

    roundingTick = reading->tick;
    report.ppqPositionOfLastBarStart = reading->barStartPpq;
    if (!reading->wholeBeatOnly)
        report.ppqPosition = reading->ppq;
    else if (!followsOn)
        // Only the beat is told: the samples place the block in it when they count quarters.
        report.ppqPosition = fromSamples && *fromSamples >= reading->ppq &&
                                     *fromSamples < reading->ppq + 4.0 / report.barBeat->beatUnit.value_or(4)
                                 ? *fromSamples
                                 : reading->ppq;
}

HostPosition::Continuity TransportReader::continuityOf(const Report& report, double countedPpq) const
{
    // A musical position that follows on is trusted over the sample count: JUCE's VST3 client reports a
    // pre-roll's negative sample positions as zero.
    if (report.ppqPosition && std::abs(*report.ppqPosition - countedPpq) / quartersPerSample() <=
                                  LoopClock::jumpToleranceSeconds * sampleRate)
        return Continuity::continues;

    if (report.timeInSamples && timeInSamples)
    {
        const auto expected = *timeInSamples + lastBlockSamples;
        const auto gap = *report.timeInSamples - expected;

        if (gap == 0)
            return Continuity::continues;
        if (lastBlockSamples > 0 && *report.timeInSamples == *timeInSamples)
            return Continuity::replayed;

        // Missed cycles move the musical position on as far as the samples: a pre-roll's clamped sample
        // count would make a locate to just past zero look like them.
        const bool musicAgrees =
            !report.ppqPosition ||
            std::abs(*report.ppqPosition - countedPpq - static_cast<double>(gap) * quartersPerSample()) /
                    quartersPerSample() <=
                LoopClock::jumpToleranceSeconds * sampleRate;
        if (gap > 0 && static_cast<double>(gap) <= missedCyclesLimitSeconds * sampleRate && musicAgrees)
            return Continuity::skipped;
        return Continuity::jumped;
    }

    return report.ppqPosition ? Continuity::jumped : Continuity::unknown;
}

double TransportReader::positionOf(const Report& report, Continuity continuity, double countedPpq,
                                   double lastQuartersPerSample) const
{
    const auto fromSamples = [&]
    { return static_cast<double>(report.timeInSamples.value_or(0)) * quartersPerSample(); };

    if (!report.ppqPosition)
        return continuity == Continuity::continues ? countedPpq : fromSamples();

    const double hostPpq = *report.ppqPosition;

    if (!onTickGrid(hostPpq, roundingTick))
        return hostPpq;

    if (continuity == Continuity::continues)
    {
        // A ramp that ended inside the last block reached the tempo now reported on a whole quarter.
        if (report.timeInSamples && quartersPerSample() != lastQuartersPerSample)
            if (const auto ended =
                    beatRamp.endedAt(*report.timeInSamples, ppq, hostPpq, quartersPerSample(), roundingTick))
                return *ended;
        // A tempo that changed inside the last block changed on one of its beats (a marker) unless the
        // host's position says otherwise; a ramp moved it at the mean tempo.
        if (const auto onABeat = tempoChangedOnABeat(hostPpq, lastQuartersPerSample))
            return *onABeat;
        return std::abs(hostPpq - countedPpq) <= roundingTick ? countedPpq : hostPpq;
    }

    // Within half a sample the samples were rounded, not the quarters; within a tick the quarters were.
    const double samplesApart = std::abs(hostPpq - fromSamples()) / quartersPerSample();
    if (report.timeInSamples && samplesApart > 0.5 && std::abs(hostPpq - fromSamples()) <= roundingTick)
        return fromSamples();

    return hostPpq;
}

std::optional<double> TransportReader::tempoChangedOnABeat(double hostPpq, double lastQuartersPerSample) const
{
    // The tempo changed inside the last block: the position where it would stand now had the change come on
    // a beat of that block, where tempo markers sit, kept when the host's rounded position agrees.
    const double newQuartersPerSample = quartersPerSample();
    if (newQuartersPerSample == lastQuartersPerSample)
        return std::nullopt;

    const double blockEnd = ppq + lastBlockSamples * lastQuartersPerSample;
    std::optional<double> found;

    for (double beat = std::floor(ppq) + 1.0; beat < blockEnd; beat += 1.0)
    {
        const double samplesAfterChange = (blockEnd - beat) / lastQuartersPerSample;
        const double position = beat + samplesAfterChange * newQuartersPerSample;

        if (std::abs(position - hostPpq) <= roundingTick)
        {
            if (found)
                return std::nullopt;
            found = position;
        }
    }
    return found;
}
