#include "engine/LoopClock.h"

#include "engine/ParameterIds.h"
#include "engine/RawValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The shortest loop that is played; anything shorter, or a tempo that gives no finite length, plays nothing.
constexpr double minimumLoopSamples = 1.0;

// Far below a sample, far above the rounding of the host's positions: how close a bar line must be to a
// block's edge to count as on it.
constexpr double barLineTolerance = 1.0e-6;

// Above what a host's rounding of its position moves it in a block (Ardour: 1/1920 quarter, 0.26 ms at 120
// BPM).
constexpr double roundingToleranceSeconds = 0.0005;

// How far a ramp the host does not tell may carry its position from what was forecast between the positions
// it does tell (Ardour tells an LV2 about once a beat through a ramp at short periods), in bars.
constexpr double untoldRampDriftBars = 1.0 / 16.0;

// A note plays at the sample nearest its exact time, so a block's span begins half a sample before it.
constexpr double halfSample = 0.5;

double wrapInto(double position, double length)
{
    return position - std::floor(position / length) * length;
}

bool contains(const std::pair<double, double>& window, double samples)
{
    return window.first <= samples && samples < window.second;
}

double quartersPerHostBar(const HostPosition& position)
{
    if (position.timeSigNumerator < 1 || position.timeSigDenominator < 1)
        return 4.0;
    return position.timeSigNumerator * 4.0 / position.timeSigDenominator;
}
} // namespace

LoopClock::LoopClock(std::map<std::string, std::atomic<float>*>& parameterValues)
    : resetLoop(RawValues::find(RawValues::from(parameterValues), ParameterIds::resetLoop))
{
}

void LoopClock::initialise(double newSampleRate)
{
    playedThisBlock = false;
    sampleRate = newSampleRate;
    loopPosition = 0.0;
    pass = 0;
    fromTheTop = true;
    positionSamplesPerBar = 0.0;
    loopBars = 0.0;
    loopLength = 0.0;
    secondWindow = {-1.0, -1.0};
    expectingPosition = false;
    lastBlockStart = {};
    lastBlockSamples = 0;
}

void LoopClock::setFollowsHost(bool shouldFollowHost)
{
    if (followsHost == shouldFollowHost)
        return;

    followsHost = shouldFollowHost;
    expectingPosition = false;
}

std::optional<Bars> LoopClock::getPlayedBars() const
{
    if (!playedThisBlock)
        return std::nullopt;
    return Bars{wrapInto(loopPosition + halfSample, loopLength) * loopBars / loopLength};
}

void LoopClock::playNothing()
{
    firstWindow = secondWindow = {-1.0, -1.0};
    samplesLeft = windowsLength = 0.0;
}

ClockChange LoopClock::startBlock(const HostPosition& position, Bars newLoopBars, int n)
{
    // Free running, the loop moves on over cycles the host missed; a block played again after them moves on
    // over them again, from where the last block began.
    double skipped = 0.0;
    if (position.continuity == Continuity::replayed)
    {
        takeBackLastBlock();
        skipped = lastBlockStart.skippedSamples;
    }
    else if (position.continuity == Continuity::skipped)
    {
        clockSample += static_cast<std::int64_t>(std::llround(position.skippedSamples.in()));
        skipped = position.skippedSamples.in();
    }

    lastBlockStart = {loopPosition, pass, positionSamplesPerBar, clockSample, fromTheTop, false, skipped};

    change = {};
    atLoopStart = false;
    nextRestart = numRestarts;
    numSamples = std::max(n, 0);
    blockStart = clockSample;
    clockSample += numSamples;
    loopBars = newLoopBars.in();
    playedThisBlock = false;

    barsPerMinute = position.bpm / 4.0;
    blockSpeedChange = std::clamp(position.speedChange, -1.0, 1.0);

    if (!setLoopLength())
    {
        positionSamplesPerBar = 0.0;
        return change;
    }

    // Free running, a count-in's last block is not the start yet.
    if (!followsHost && position.continuity == Continuity::countInEnds)
    {
        playNothing();
        return change;
    }

    const double previousSamplesPerBar = positionSamplesPerBar;
    double behindHost = followsHost ? 0.0 : followHostsBars(position);
    stretchToTempo(60.0 * sampleRate / barsPerMinute);
    if (previousSamplesPerBar > 0.0)
        behindHost *= positionSamplesPerBar / previousSamplesPerBar;

    // A block takes the notes that round to its samples: from half a sample before it to half a sample
    // before its end. The loop's very first block starts exactly at the loop's start. Free running behind
    // (or ahead of) the host's position, the windows begin that much earlier (or later): what lies between
    // plays at the block's start, nothing twice.
    windowsOffset = fromTheTop ? 0.0 : -halfSample - behindHost;
    change.movedOn = Samples{behindHost};
    samplesLeft = numSamples - halfSample - windowsOffset;

    if (followsHost)
    {
        if (!placeOnHostTimeline(position))
        {
            firstWindow = secondWindow = {-1.0, -1.0};
            windowsLength = samplesLeft;
            return change;
        }
    }
    else
    {
        loopPosition += skipped;

        // The loop may have become shorter than the position reached so far.
        wrapCountingPasses();

        if (resetLoop->load() != 0.0f)
            realignToBarLine(position);
    }

    fromTheTop = false;
    nextRestart = followsHost ? numRestarts : 0;
    restartWhereDue();
    setUpWindows(std::min({samplesLeft, loopLength, samplesToNextRestart()}));
    playedThisBlock = true;
    return change;
}

bool LoopClock::setLoopLength()
{
    loopLength = loopBars / barsPerMinute * 60.0 * sampleRate;
    if (loopLength >= minimumLoopSamples && std::isfinite(loopLength))
        return true;

    loopLength = 0.0;
    loopPosition = 0.0;
    pass = 0;
    fromTheTop = true;
    playedThisBlock = false;
    playNothing();
    return false;
}

void LoopClock::startLoop(Bars newLoopBars)
{
    if (followsHost)
        anchorBars += static_cast<double>(loopPosition > 0.0 ? pass + 1 : pass) * loopBars;
    atLoopStart = false;
    loopPosition = 0.0;
    pass = 0;
    loopBars = newLoopBars.in();
    setLoopLength();
}

void LoopClock::restartWhereDue()
{
    for (; nextRestart < numRestarts && restarts[nextRestart] - halfSample <= windowsOffset; ++nextRestart)
    {
        loopPosition = windowsOffset - restarts[nextRestart];
        pass = 0;
        wrapCountingPasses();
    }
}

double LoopClock::samplesToNextRestart() const
{
    return nextRestart < numRestarts ? restarts[nextRestart] - halfSample - windowsOffset
                                     : std::numeric_limits<double>::infinity();
}

void LoopClock::stretchToTempo(double samplesPerBar)
{
    // A new tempo keeps the loop's position in bars, as it stands at the block's start; what is left of a
    // sounding note lasts as many bars as it did, so through a ramp its end follows the host's tempo.
    if (positionSamplesPerBar > 0.0 && samplesPerBar != positionSamplesPerBar)
    {
        change.tempoStretch = samplesPerBar / positionSamplesPerBar;
        if (!fromTheTop)
            loopPosition = (loopPosition + halfSample) * change.tempoStretch - halfSample;
    }
    positionSamplesPerBar = samplesPerBar;
}

double LoopClock::followHostsBars(const HostPosition& position)
{
    // Free running, the loop moves on by as many bars as the host's position did: a tempo change inside the
    // last block moved it by less (or more) than that block's length at its starting tempo.
    // At a steady tempo the loop keeps its own count of samples: the host's rounding of its position to
    // whole samples, at every cycle of a loop range, would otherwise add up. A host whose position runs
    // away from its tempo by more than its rounding (a ramp it does not tell) is followed.
    const double samplesPerBar = 60.0 * sampleRate / (position.bpm / 4.0);
    const bool followsOn = position.continuity == Continuity::continues && !fromTheTop &&
                           positionSamplesPerBar > 0.0 && lastBlockSamples > 0;

    double correction = 0.0;
    if (followsOn)
    {
        const double hostBars = (position.ppqPosition - lastBlockPpq).in() / 4.0;
        const double toHost = hostBars * positionSamplesPerBar - lastBlockSamples;
        const bool tempoChanged = samplesPerBar != positionSamplesPerBar;

        const double largestCorrection =
            std::max(static_cast<double>(lastBlockSamples), untoldRampDriftBars * positionSamplesPerBar);
        if (std::abs(toHost) <= largestCorrection &&
            (tempoChanged || std::abs(toHost) > roundingToleranceSeconds * sampleRate))
            correction = toHost;
    }

    lastBlockPpq = position.ppqPosition;
    lastBlockSamples = numSamples;
    return correction;
}

void LoopClock::wrapCountingPasses()
{
    const double passes = std::floor(loopPosition / loopLength);
    loopPosition -= passes * loopLength;
    pass += static_cast<std::int64_t>(passes);
}

void LoopClock::takeBackLastBlock()
{
    loopPosition = lastBlockStart.loopPosition;
    pass = lastBlockStart.pass;
    positionSamplesPerBar = lastBlockStart.positionSamplesPerBar;
    clockSample = lastBlockStart.clockSample;
    fromTheTop = lastBlockStart.fromTheTop;

    if (lastBlockStart.restarted)
        resetLoop->store(1.0f);
}

std::optional<double> LoopClock::samplesToHostBarLine(const HostPosition& position) const
{
    // Decided in samples: quarter-note sums land a hair off the bar line that falls on a block's end.
    const double samplesPerQuarter = 60.0 * sampleRate / position.bpm;
    const double samplesPerHostBar = quartersPerHostBar(position) * samplesPerQuarter;
    const double samplesIntoBar =
        wrapInto((position.ppqPosition - position.ppqPositionOfLastBarStart).in() * samplesPerQuarter,
                 samplesPerHostBar);

    if (!std::isfinite(samplesIntoBar))
        return std::nullopt;

    // A bar line less than half a sample before the block's first sample is this block's: its note rounds
    // to that sample (a host's sample count rounds a bar line that falls between samples).
    if (samplesIntoBar < halfSample)
        return -samplesIntoBar;

    const double samplesToBarLine = samplesPerHostBar - samplesIntoBar;
    if (samplesToBarLine > numSamples + barLineTolerance)
        return std::nullopt;
    return samplesToBarLine;
}

void LoopClock::realignToBarLine(const HostPosition& position)
{
    const auto barLine = samplesToHostBarLine(position);

    if (!barLine)
        return;

    // The loop's end, and so its next start, now falls on the bar line, even when that is more than a
    // loop away; never before the first window, which would lose the loop's first note.
    // The pass that starts on the bar line is the first.
    const double samplesToBarLine = std::max(*barLine, windowsOffset);
    const double toBarLine = samplesToBarLine - windowsOffset;
    loopPosition = wrapInto(loopLength - toBarLine, loopLength);
    pass = -static_cast<std::int64_t>(std::llround((loopPosition + toBarLine) / loopLength));
    resetLoop->store(0.0f);
    lastBlockStart.restarted = true;
}

bool LoopClock::placeOnHostTimeline(const HostPosition& position)
{
    const double samplesPerQuarter = 60.0 * sampleRate / position.bpm;
    const double tolerance = jumpToleranceSeconds * sampleRate;
    const double ppq = position.ppqPosition.in();

    // Without the host's sample count, a block follows on when its position is where the last one ended.
    const bool continues =
        expectingPosition &&
        (position.continuity == Continuity::unknown
             ? std::abs((position.ppqPosition - expectedPpq).in()) * samplesPerQuarter <= tolerance
             : position.continuity == Continuity::continues);

    // A relocation, a cycle jump, a scrub or a block played again: whatever sounds ends here, and playing
    // goes on from the new position. After cycles the host missed, notes end at their own times.
    if (expectingPosition && !continues && position.continuity != Continuity::skipped)
        change.jumped = true;

    expectedPpq = Quarters{ppq + numSamples / samplesPerQuarter};
    expectingPosition = true;

    bool reanchored = false;
    if (resetLoop->load() != 0.0f)
    {
        if (const auto samplesToBarLine = samplesToHostBarLine(position))
        {
            anchorBars = (ppq + *samplesToBarLine / samplesPerQuarter) / 4.0;
            resetLoop->store(0.0f);
            reanchored = true;
        }
    }

    // Nothing plays before the host's time zero: the windows begin there when the block reaches it, a hair
    // early for a note on zero that the rounding of an anchor near zero puts just before it.
    const double zeroInBlock = -ppq * samplesPerQuarter - barLineTolerance;
    const auto atZero = hostPlace(-anchorBars, -barLineTolerance);

    if (zeroInBlock >= numSamples - halfSample)
    {
        std::tie(loopPosition, pass) = atZero;
        return false;
    }

    if (zeroInBlock > -halfSample)
    {
        windowsOffset = zeroInBlock;
        std::tie(loopPosition, pass) = atZero;
    }
    else
    {
        const auto [hostPosition, hostPass] = hostPlace(ppq / 4.0 - anchorBars, -halfSample);

        // Blocks that follow on pick up exactly where the last one's windows ended, so that the host's
        // rounding neither plays a note twice nor skips one; notes keep the host's times. A restart is a
        // jump: what lay between the old loop's place and the new one's plays in neither.
        double drift = hostPosition - loopPosition;
        std::int64_t passOfLoopPosition = hostPass;
        if (drift > loopLength / 2.0)
        {
            drift -= loopLength;
            ++passOfLoopPosition;
        }
        else if (drift < -loopLength / 2.0)
        {
            drift += loopLength;
            --passOfLoopPosition;
        }

        windowsOffset = -halfSample;
        const double absorbed = std::max(tolerance, untoldRampDriftBars * 4.0 * samplesPerQuarter);
        if (continues && !reanchored && std::abs(drift) <= absorbed)
        {
            windowsOffset -= drift;
            change.movedOn += Samples{drift};
            pass = passOfLoopPosition;
        }
        else
        {
            loopPosition = hostPosition;
            pass = hostPass;
        }
    }

    samplesLeft = numSamples - halfSample - windowsOffset;
    return true;
}

std::pair<double, std::int64_t> LoopClock::hostPlace(double barsFromAnchor, double samplesOn) const
{
    const double passes = std::floor(barsFromAnchor / loopBars);
    const double position = toLoopSamples(Bars{barsFromAnchor - passes * loopBars}) + samplesOn;
    const double turns = std::floor(position / loopLength);
    return {position - turns * loopLength, static_cast<std::int64_t>(passes + turns)};
}

void LoopClock::setUpWindows(double length)
{
    const double toLoopStart = loopPosition > 0.0 ? loopLength - loopPosition : 0.0;
    atLoopStart = toLoopStart <= length && throughRamp(windowsOffset + toLoopStart) >= switchPosition;
    if (atLoopStart)
        length = toLoopStart;

    windowsLength = length;
    // Ending at the loop's start, the windows reach the loop's end exactly: the sum may round past it, which
    // would wrap them into a next pass (and so move a new pattern's anchor a loop too far).
    const double end = atLoopStart && loopPosition > 0.0 ? loopLength : loopPosition + length;
    firstWindowPass = pass;

    if (end > loopLength)
    {
        firstWindow = {loopPosition, loopLength};
        secondWindow = {0.0, end - loopLength};
        loopPosition = end - loopLength;
        ++pass;
    }
    else
    {
        firstWindow = {loopPosition, end};
        secondWindow = {-1.0, -1.0};
        loopPosition = end;
    }
}

bool LoopClock::nextWindows()
{
    const double left = samplesLeft - windowsLength;

    if (!playsLoop() || left <= 0.0)
        return false;

    windowsOffset += windowsLength;
    samplesLeft = left;
    restartWhereDue();
    setUpWindows(std::min({samplesLeft, loopLength, samplesToNextRestart()}));
    return true;
}

bool LoopClock::coversBars(Bars fromBar, Bars toBar) const
{
    if (!playsLoop())
        return false;

    const double from = toLoopSamples(fromBar);
    const double to = toLoopSamples(toBar);
    const auto overlaps = [&](const std::pair<double, double>& window)
    { return from < window.second && to >= window.first; };

    return overlaps(firstWindow) || overlaps(secondWindow);
}

std::optional<double> LoopClock::blockPositionOf(Bars bar) const
{
    if (!playsLoop())
        return std::nullopt;

    const double d = toLoopSamples(bar);

    if (contains(firstWindow, d))
        return throughRamp(windowsOffset + (d - firstWindow.first));
    if (contains(secondWindow, d))
        return throughRamp(windowsOffset + (firstWindow.second - firstWindow.first) + d);
    return std::nullopt;
}

std::int64_t LoopClock::passOf(Bars bar) const
{
    return contains(secondWindow, toLoopSamples(bar)) ? firstWindowPass + 1 : firstWindowPass;
}

std::optional<NotePlace> LoopClock::placeNote(Bars on, Bars off) const
{
    const auto blockPosition = blockPositionOf(on);
    if (!blockPosition)
        return std::nullopt;

    const double end = toLoopSamples(Bars{std::min(off.in(), loopBars)});
    return NotePlace{Samples{*blockPosition}, Samples{std::max(end - toLoopSamples(on), 0.0)}};
}

double LoopClock::throughRamp(double steadyPosition) const
{
    // The windows run at the block's mean speed; through a ramp the host moves at (1 - c/2) of it at the
    // block's start and (1 + c/2) at its end, so a place the mean speed reaches after u samples is reached
    // after t, where c t^2 / 2n + (1 - c/2) t = u.
    const double speedChange = blockSpeedChange;
    if (speedChange == 0.0 || numSamples <= 0)
        return steadyPosition;
    const double linear = 1.0 - speedChange / 2.0;
    const double discriminant = linear * linear + 2.0 * speedChange * steadyPosition / numSamples;
    if (!(discriminant > 0.0))
        return steadyPosition;
    return 2.0 * steadyPosition / (linear + std::sqrt(discriminant));
}
