#include "engine/MidiController.h"

#include "engine/ParameterIds.h"
#include "engine/ProjectSettings.h"
#include "engine/RawValues.h"

#include <algorithm>
#include <cmath>
#include <tuple>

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

int sampleOf(double position)
{
    return static_cast<int>(std::floor(position + 0.5));
}

double quartersPerHostBar(const MidiController::playPositionInformation& position)
{
    if (position.timeSigNumerator < 1 || position.timeSigDenominator < 1)
        return 4.0;
    return position.timeSigNumerator * 4.0 / position.timeSigDenominator;
}
} // namespace

MidiController::MidiController(std::map<std::string, std::atomic<float>*>& parameterValues)
    : spareMessages(maximumMessages),
      resetLoop(RawValues::find(RawValues::from(parameterValues), ParameterIds::resetLoop))
{
    scheduledNotes.reserve(static_cast<std::size_t>(ProjectSettings::numberOfModuleSlots) *
                           static_cast<std::size_t>(ProjectSettings::numberOfBeatSlots));
}

void MidiController::initialise(double newSampleRate, int)
{
    playedThisBlock = false;
    sampleRate = newSampleRate;
    shortestNoteSamples = static_cast<std::int64_t>(std::ceil(sampleRate * shortestNoteSeconds));
    loopPosition = 0.0;
    fromTheTop = true;
    positionSamplesPerBar = 0.0;
    loopBars = 0.0;
    loopLength = 0.0;
    secondWindow = {-1.0, -1.0};
    expectingPosition = false;
    lastBlockStart = {};
    lastBlockSamples = 0;
}

void MidiController::setFollowsHost(bool shouldFollowHost)
{
    if (followsHost == shouldFollowHost)
        return;

    followsHost = shouldFollowHost;
    expectingPosition = false;
}

double MidiController::getPlayedBars() const
{
    if (!playedThisBlock)
        return -1.0;
    return wrapInto(loopPosition + halfSample, loopLength) * loopBars / loopLength;
}

void MidiController::calculateBufferSamples(playPositionInformation& position, double newLoopBars, int n)
{
    if (position.continuity == Continuity::replayed)
        takeBackLastBlock();
    else if (position.continuity == Continuity::skipped)
        clockSample += static_cast<std::int64_t>(std::llround(position.skippedSamples));

    lastBlockStart = {loopPosition, positionSamplesPerBar, clockSample, fromTheTop, false};

    numSamples = std::max(n, 0);
    blockStart = clockSample;
    clockSample += numSamples;
    loopBars = newLoopBars;
    scheduledNotes.clear();
    playedThisBlock = false;

    const double barsPerMinute = position.bpm / 4.0;
    blockSpeedChange = std::clamp(position.speedChange, -1.0, 1.0);
    loopLength = loopBars / barsPerMinute * 60.0 * sampleRate;

    if (!(loopLength >= minimumLoopSamples) || !std::isfinite(loopLength))
    {
        loopLength = 0.0;
        loopPosition = 0.0;
        fromTheTop = true;
        positionSamplesPerBar = 0.0;
        firstWindow = secondWindow = {-1.0, -1.0};
        return;
    }

    // Free running, a count-in's last block is not the start yet.
    if (!followsHost && position.continuity == Continuity::countInEnds)
    {
        firstWindow = secondWindow = {-1.0, -1.0};
        samplesLeft = windowsLength = 0.0;
        return;
    }

    const double previousSamplesPerBar = positionSamplesPerBar;
    double behindHost = followsHost ? 0.0 : followHostsBars(position);
    rescaleToTempo(60.0 * sampleRate / barsPerMinute);
    if (previousSamplesPerBar > 0.0)
        behindHost *= positionSamplesPerBar / previousSamplesPerBar;

    // A block takes the notes that round to its samples: from half a sample before it to half a sample
    // before its end. The loop's very first block starts exactly at the loop's start. Free running behind
    // (or ahead of) the host's position, the windows begin that much earlier (or later): what lies between
    // plays at the block's start, nothing twice.
    windowsOffset = fromTheTop ? 0.0 : -halfSample - behindHost;
    endSoundingNotesSooner(behindHost);
    samplesLeft = numSamples - halfSample - windowsOffset;

    if (followsHost)
    {
        if (!placeOnHostTimeline(position))
        {
            firstWindow = secondWindow = {-1.0, -1.0};
            windowsLength = samplesLeft;
            return;
        }
    }
    else
    {
        if (position.continuity == Continuity::skipped)
            loopPosition += position.skippedSamples;

        // The loop may have become shorter than the position reached so far.
        loopPosition = wrapInto(loopPosition, loopLength);

        if (resetLoop->load() != 0.0f)
            realignToBarLine(position);
    }

    fromTheTop = false;
    setUpWindows(std::min(samplesLeft, loopLength));
    playedThisBlock = true;
}

void MidiController::rescaleToTempo(double samplesPerBar)
{
    // A new tempo keeps the loop's position in bars, as it stands at the block's start, and what is left of a
    // sounding note lasts as many bars as it did: through a ramp its end follows the host's tempo.
    if (positionSamplesPerBar > 0.0 && samplesPerBar != positionSamplesPerBar)
    {
        const double stretch = samplesPerBar / positionSamplesPerBar;
        if (!fromTheTop)
            loopPosition = (loopPosition + halfSample) * stretch - halfSample;

        const auto from = static_cast<double>(blockStart);
        for (auto& note : soundingNotes)
            if (note.active && !note.held && note.endSample > from)
                note.endSample = std::max(from + (note.endSample - from) * stretch,
                                          static_cast<double>(note.startSample + shortestNoteSamples));
    }
    positionSamplesPerBar = samplesPerBar;
}

void MidiController::endSoundingNotesSooner(double samples)
{
    // The host's position moved on further than the loop counted: the notes sounding end as much sooner.
    if (samples == 0.0)
        return;
    for (auto& note : soundingNotes)
        if (note.active && !note.held)
            note.endSample = std::max(note.endSample - samples,
                                      static_cast<double>(note.startSample + shortestNoteSamples));
}

double MidiController::followHostsBars(const playPositionInformation& position)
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
        const double hostBars = (position.ppqPosition - lastBlockPpq) / 4.0;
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

void MidiController::takeBackLastBlock()
{
    loopPosition = lastBlockStart.loopPosition;
    positionSamplesPerBar = lastBlockStart.positionSamplesPerBar;
    clockSample = lastBlockStart.clockSample;
    fromTheTop = lastBlockStart.fromTheTop;

    if (lastBlockStart.restarted)
        resetLoop->store(1.0f);
}

std::optional<double> MidiController::samplesToHostBarLine(const playPositionInformation& position) const
{
    // Decided in samples: quarter-note sums land a hair off the bar line that falls on a block's end.
    const double samplesPerQuarter = 60.0 * sampleRate / position.bpm;
    const double samplesPerHostBar = quartersPerHostBar(position) * samplesPerQuarter;
    const double samplesIntoBar = wrapInto(
        (position.ppqPosition - position.ppqPositionOfLastBarStart) * samplesPerQuarter, samplesPerHostBar);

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

void MidiController::realignToBarLine(const playPositionInformation& position)
{
    const auto barLine = samplesToHostBarLine(position);

    if (!barLine)
        return;

    // The loop's end, and so its next start, now falls on the bar line, even when that is more than a
    // loop away; never before the first window, which would lose the loop's first note.
    const double samplesToBarLine = std::max(*barLine, windowsOffset);
    loopPosition = wrapInto(loopLength - samplesToBarLine + windowsOffset, loopLength);
    resetLoop->store(0.0f);
    lastBlockStart.restarted = true;
}

bool MidiController::placeOnHostTimeline(const playPositionInformation& position)
{
    const double samplesPerQuarter = 60.0 * sampleRate / position.bpm;
    const double tolerance = jumpToleranceSeconds * sampleRate;

    // Without the host's sample count, a block follows on when its position is where the last one ended.
    const bool continues =
        expectingPosition &&
        (position.continuity == Continuity::unknown
             ? std::abs(position.ppqPosition - expectedPpq) * samplesPerQuarter <= tolerance
             : position.continuity == Continuity::continues);

    // A relocation, a cycle jump, a scrub or a block played again: whatever sounds ends here, and playing
    // goes on from the new position. After cycles the host missed, notes end at their own times.
    if (expectingPosition && !continues && position.continuity != Continuity::skipped)
        endAllNotesAtStart();

    expectedPpq = position.ppqPosition + numSamples / samplesPerQuarter;
    expectingPosition = true;

    bool reanchored = false;
    if (resetLoop->load() != 0.0f)
    {
        if (const auto samplesToBarLine = samplesToHostBarLine(position))
        {
            anchorBars = (position.ppqPosition + *samplesToBarLine / samplesPerQuarter) / 4.0;
            resetLoop->store(0.0f);
            reanchored = true;
        }
    }

    // Nothing plays before the host's time zero: the windows begin there when the block reaches it, a hair
    // early for a note on zero that the rounding of an anchor near zero puts just before it.
    const double zeroInBlock = -position.ppqPosition * samplesPerQuarter - barLineTolerance;
    const double positionAtZero =
        wrapInto(toLoopSamples(wrapInto(-anchorBars, loopBars)) - barLineTolerance, loopLength);

    if (zeroInBlock >= numSamples - halfSample)
    {
        loopPosition = positionAtZero;
        return false;
    }

    if (zeroInBlock > -halfSample)
    {
        windowsOffset = zeroInBlock;
        loopPosition = positionAtZero;
    }
    else
    {
        const double hostPosition =
            toLoopSamples(wrapInto(position.ppqPosition / 4.0 - anchorBars, loopBars)) - halfSample;

        // Blocks that follow on pick up exactly where the last one's windows ended, so that the host's
        // rounding neither plays a note twice nor skips one; notes keep the host's times. A restart is a
        // jump: what lay between the old loop's place and the new one's plays in neither.
        double drift = hostPosition - loopPosition;
        if (drift > loopLength / 2.0)
            drift -= loopLength;
        else if (drift < -loopLength / 2.0)
            drift += loopLength;

        windowsOffset = -halfSample;
        const double absorbed = std::max(tolerance, untoldRampDriftBars * 4.0 * samplesPerQuarter);
        if (continues && !reanchored && std::abs(drift) <= absorbed)
        {
            windowsOffset -= drift;
            endSoundingNotesSooner(drift);
        }
        else
            loopPosition = wrapInto(hostPosition, loopLength);
    }

    samplesLeft = numSamples - halfSample - windowsOffset;
    return true;
}

void MidiController::setUpWindows(double length)
{
    windowsLength = length;
    const double end = loopPosition + length;

    if (end > loopLength)
    {
        firstWindow = {loopPosition, loopLength};
        secondWindow = {0.0, end - loopLength};
        loopPosition = end - loopLength;
    }
    else
    {
        firstWindow = {loopPosition, end};
        secondWindow = {-1.0, -1.0};
        loopPosition = end;
    }
}

bool MidiController::nextWindows()
{
    const double left = samplesLeft - windowsLength;

    if (!hasLoop() || left <= 0.0)
        return false;

    startScheduledNotes();
    windowsOffset += windowsLength;
    samplesLeft = left;
    setUpWindows(std::min(samplesLeft, loopLength));
    return true;
}

bool MidiController::coversBars(double fromBar, double toBar) const
{
    if (!hasLoop())
        return false;

    const double from = toLoopSamples(fromBar);
    const double to = toLoopSamples(toBar);
    const auto overlaps = [&](const std::pair<double, double>& window)
    { return from < window.second && to >= window.first; };

    return overlaps(firstWindow) || overlaps(secondWindow);
}

bool MidiController::findBlockPosition(double bar, double& blockPosition) const
{
    if (!hasLoop())
        return false;

    const double d = toLoopSamples(bar);

    if (contains(firstWindow, d))
        blockPosition = windowsOffset + (d - firstWindow.first);
    else if (contains(secondWindow, d))
        blockPosition = windowsOffset + (firstWindow.second - firstWindow.first) + d;
    else
        return false;

    blockPosition = throughRamp(blockPosition);
    return true;
}

double MidiController::throughRamp(double steadyPosition) const
{
    // The windows run at the block's mean speed; through a ramp the host moves at (1 - c/2) of it at the
    // block's start and (1 + c/2) at its end, so a place the mean speed reaches after u samples is reached
    // after t, where c t^2 / 2n + (1 - c/2) t = u.
    const double change = blockSpeedChange;
    if (change == 0.0 || numSamples <= 0)
        return steadyPosition;
    const double linear = 1.0 - change / 2.0;
    const double discriminant = linear * linear + 2.0 * change * steadyPosition / numSamples;
    if (!(discriminant > 0.0))
        return steadyPosition;
    return 2.0 * steadyPosition / (linear + std::sqrt(discriminant));
}

int MidiController::toBlockOffset(double blockPosition) const
{
    return std::clamp(sampleOf(blockPosition), 0, std::max(numSamples - 1, 0));
}

int MidiController::getLocation(double bar) const
{
    double blockPosition = 0.0;
    return findBlockPosition(bar, blockPosition) ? toBlockOffset(blockPosition) : -1;
}

void MidiController::addMidiMessage(qvMidiMessage& noteOn, double noteOnBar, qvMidiMessage& noteOff,
                                    double noteOffBar, bool sustain)
{
    double blockPosition = 0.0;

    if (!findBlockPosition(noteOnBar, blockPosition) || scheduledNotes.size() == scheduledNotes.capacity())
        return;

    if (noteOn.getNoteNumber() < 0 || noteOn.getNoteNumber() >= numberOfNotes)
        return;

    // A note reaching past the loop's end ends where the loop wraps.
    const double endBar = std::min(noteOffBar, loopBars);
    const double lengthSamples = std::max(toLoopSamples(endBar) - toLoopSamples(noteOnBar), 0.0);

    scheduledNotes.push_back({blockPosition, toBlockOffset(blockPosition),
                              static_cast<int>(scheduledNotes.size()), noteOn, noteOff, lengthSamples,
                              sustain});
}

void MidiController::startScheduledNotes()
{
    std::sort(scheduledNotes.begin(), scheduledNotes.end(),
              [](const ScheduledNote& a, const ScheduledNote& b) {
                  return std::tie(a.location, a.blockPosition, a.order) <
                         std::tie(b.location, b.blockPosition, b.order);
              });

    for (const auto& note : scheduledNotes)
        startNote(note);

    scheduledNotes.clear();
}

void MidiController::startNote(const ScheduledNote& note)
{
    // Every sounding note keeps a record for its note-off; this note needs one for each of its two.
    if (spareMessages.size() < soundingCount + 2)
        return;

    if (holdingNoteOffs)
    {
        for (auto& sounding : soundingNotes)
            if (sounding.active && sounding.held)
                endHeldNote(sounding, note.location);
        holdingNoteOffs = false;
    }

    auto& sameNumber = soundingNotes[static_cast<std::size_t>(note.noteOn.getNoteNumber())];

    if (sameNumber.active)
        endNote(sameNumber, std::min(note.location, endOffset(sameNumber)));

    outgoingMessages.splice(outgoingMessages.end(), spareMessages, spareMessages.begin());
    outgoingMessages.back() = note.noteOn;
    outgoingMessages.back().setTimeStamp(note.location);
    outgoingMessages.back().setMidiChannel(outputChannelBits);

    sameNumber.noteOff = note.noteOff;
    sameNumber.noteOff.setNoteNumber(note.noteOn.getNoteNumber());
    sameNumber.noteOff.setMidiChannel(outputChannelBits);
    sameNumber.startSample = blockStart + note.location;
    sameNumber.endSample = std::max(static_cast<double>(blockStart) + note.blockPosition + note.lengthSamples,
                                    static_cast<double>(sameNumber.startSample + shortestNoteSamples));
    sameNumber.active = true;
    sameNumber.held = note.sustain;
    holdingNoteOffs = holdingNoteOffs || note.sustain;
    ++soundingCount;
}

int MidiController::endOffset(const SoundingNote& note) const
{
    return std::max(sampleOf(note.endSample - static_cast<double>(blockStart)), 0);
}

void MidiController::endNote(SoundingNote& note, int location)
{
    // At one sample, the note-off of a note begun earlier goes before the note-ons there, so a new note of
    // the same number is not cut off; a note that began at that sample ends after its own note-on.
    const bool beganEarlier = note.startSample < blockStart + location;
    const auto stamp = static_cast<double>(location);

    auto before = outgoingMessages.end();
    while (before != outgoingMessages.begin())
    {
        const double previous = std::prev(before)->getTimeStamp();

        if (previous < stamp || (previous == stamp && !beganEarlier))
            break;
        --before;
    }

    outgoingMessages.splice(before, spareMessages, spareMessages.begin());
    auto& noteOff = *std::prev(before);
    noteOff = note.noteOff;
    noteOff.setTimeStamp(stamp);

    note.active = false;
    --soundingCount;
}

void MidiController::endHeldNote(SoundingNote& note, int location)
{
    // Held until this note-on, but no shorter than the shortest note: a note-on too soon leaves it timed.
    const auto shortestEnd = note.startSample + shortestNoteSamples;

    if (blockStart + location >= shortestEnd)
    {
        endNote(note, location);
        return;
    }

    note.held = false;
    note.endSample = static_cast<double>(shortestEnd);
}

void MidiController::checkNoteOffMessages()
{
    // Without a loop nothing will play again to end the held notes.
    if (!hasLoop())
    {
        endAllNotesAtStart();
        return;
    }

    for (auto& sounding : soundingNotes)
    {
        if (soundingCount == 0)
            break;
        if (!sounding.active || sounding.held)
            continue;

        const int location = endOffset(sounding);

        if (location < numSamples)
            endNote(sounding, location);
    }
}

void MidiController::applyMidiMessages(std::list<qvMidiMessage>& out)
{
    startScheduledNotes();
    checkNoteOffMessages();
    out.splice(out.end(), outgoingMessages);
}

void MidiController::endAllNotesAtStart()
{
    for (auto& sounding : soundingNotes)
        if (sounding.active)
            endNote(sounding, 0);
    holdingNoteOffs = false;
}

void MidiController::releaseNoteOffs(std::list<qvMidiMessage>& out)
{
    endAllNotesAtStart();
    out.splice(out.end(), outgoingMessages);
}

void MidiController::recycle(std::list<qvMidiMessage>& used)
{
    spareMessages.splice(spareMessages.end(), used);
}
