#include "MidiController.h"

#include "ParameterIds.h"

#include <algorithm>
#include <cmath>

namespace
{
// The shortest loop that is played; anything shorter, or a tempo that gives no finite length, plays nothing.
constexpr double minimumLoopSamples = 1.0;

double wrapInto(double position, double length)
{
    return position - std::floor(position / length) * length;
}

bool contains(const std::pair<double, double>& window, double samples)
{
    return window.first <= samples && samples < window.second;
}
} // namespace

MidiController::MidiController(std::map<std::string, std::atomic<float>*>& parameterValues)
    : spareMessages(maximumMessages),
      sparePendingNoteOffs(maximumMessages),
      resetLoop(parameterValues[ParameterIds::resetLoop])
{
}

void MidiController::initialise(double newSampleRate, int)
{
    sampleRate = newSampleRate;
    loopPosition = 0.0;
    loopBars = 0.0;
    loopLength = 0.0;
    secondWindow = {-1.0, -1.0};
}

void MidiController::calculateBufferSamples(playPositionInformation& position, double newLoopBars, int n)
{
    ++blockCount;
    numSamples = std::max(n, 0);
    loopBars = newLoopBars;
    windowsOffset = 0.0;
    samplesLeft = numSamples;

    const double barsPerMinute = position.bpm / 4.0;
    loopLength = loopBars / barsPerMinute * 60.0 * sampleRate;

    if (!(loopLength >= minimumLoopSamples) || !std::isfinite(loopLength))
    {
        loopLength = 0.0;
        loopPosition = 0.0;
        firstWindow = secondWindow = {-1.0, -1.0};
        return;
    }

    // The loop may have become shorter than the position reached so far.
    if (loopPosition > loopLength)
        loopPosition = wrapInto(loopPosition, loopLength);

    if (resetLoop->load() != 0.0f)
    {
        const double blockBeats = (position.bpm / 60.0) * (numSamples / sampleRate);
        const double beatsIntoBar = position.ppqPosition - position.ppqPositionOfLastBarStart;

        if (beatsIntoBar + blockBeats >= 4.0)
        {
            const double samplesToBarLine = (4.0 - beatsIntoBar) / 4.0 / barsPerMinute * 60.0 * sampleRate;
            loopPosition = loopLength - samplesToBarLine;

            // A bar line further away than one loop still gets a loop start on it.
            if (loopPosition < 0.0 || loopPosition > loopLength)
                loopPosition = wrapInto(loopPosition, loopLength);

            resetLoop->store(0.0f);
        }
    }

    setUpWindows(std::min(samplesLeft, loopLength));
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

    checkNoteOffMessages();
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

int MidiController::toBlockOffset(double samplesIntoWindows) const
{
    const double offset = std::round(windowsOffset + samplesIntoWindows);
    return static_cast<int>(std::clamp(offset, 0.0, static_cast<double>(std::max(numSamples - 1, 0))));
}

int MidiController::getLocation(double bar) const
{
    if (!hasLoop())
        return -1;

    const double d = toLoopSamples(bar);

    if (contains(firstWindow, d))
        return toBlockOffset(d - firstWindow.first);

    if (contains(secondWindow, d))
        return toBlockOffset((firstWindow.second - firstWindow.first) + d);

    return -1;
}

int MidiController::getWrapLocation() const
{
    return secondWindow.first >= 0.0 ? toBlockOffset(firstWindow.second - firstWindow.first) : -1;
}

void MidiController::queueOutgoing(const qvMidiMessage& message, std::list<qvMidiMessage>::iterator before)
{
    outgoingMessages.splice(before, spareMessages, spareMessages.begin());
    *std::prev(before) = message;
}

void MidiController::addMidiMessage(qvMidiMessage& noteOn, double noteOnBar, qvMidiMessage& noteOff,
                                    double noteOffBar, bool sustain)
{
    const int location = getLocation(noteOnBar);

    if (location < 0)
        return;

    // Each pending note-off keeps a spare node for the moment it goes out; this note needs two more.
    if (spareMessages.size() < pendingNoteOffs.size() + 2 || (!sustain && sparePendingNoteOffs.empty()))
        return;

    noteOn.setTimeStamp(location);
    queueOutgoing(noteOn, outgoingMessages.end());

    if (holdingNoteOffs)
    {
        for (auto it = heldNoteOffs.begin(); it != heldNoteOffs.end();)
        {
            const auto held = it++;
            held->setTimeStamp(location);

            // A held note of the same number simply sounds on under the new note-on.
            auto& destination = held->getNoteNumber() != noteOn.getNoteNumber() ? outgoingMessages : spareMessages;
            destination.splice(destination.end(), heldNoteOffs, held);
        }
        holdingNoteOffs = false;
    }

    if (sustain)
    {
        heldNoteOffs.splice(heldNoteOffs.end(), spareMessages, spareMessages.begin());
        heldNoteOffs.back() = noteOff;
        holdingNoteOffs = true;
        return;
    }

    pendingNoteOffs.splice(pendingNoteOffs.end(), sparePendingNoteOffs, sparePendingNoteOffs.begin());
    pendingNoteOffs.back() = {noteOff, noteOffBar, blockCount, location};
}

void MidiController::sendNoteOff(const PendingNoteOff& pending)
{
    // At one sample, the note-off of an earlier note of the same number goes before the new note-on, so the
    // new note is not cut off at once; a note too short to span a sample ends after its own note-on.
    const auto& noteOff = pending.noteOff;
    const bool endsEarlierNote =
        pending.noteOnBlock != blockCount || pending.noteOnLocation < static_cast<int>(noteOff.getTimeStamp());

    auto before = outgoingMessages.end();

    if (endsEarlierNote)
        before = std::find_if(outgoingMessages.begin(), outgoingMessages.end(),
                              [&noteOff](const qvMidiMessage& message)
                              {
                                  return message.isNoteOn() && message.getNoteNumber() == noteOff.getNoteNumber()
                                         && message.getTimeStamp() == noteOff.getTimeStamp();
                              });

    queueOutgoing(noteOff, before);
}

void MidiController::checkNoteOffMessages()
{
    // Without a loop nothing will reach these times again.
    if (!hasLoop())
    {
        queueAllNoteOffsAtStart();
        return;
    }

    const int wrapLocation = getWrapLocation();

    for (auto it = pendingNoteOffs.begin(); it != pendingNoteOffs.end();)
    {
        const auto pending = it++;
        int location = getLocation(pending->noteOffBar);

        // A note-off at or past the loop's end goes out where the loop wraps.
        if (location < 0 && wrapLocation >= 0 && toLoopSamples(pending->noteOffBar) >= loopLength)
            location = wrapLocation;

        if (location < 0)
            continue;

        pending->noteOff.setTimeStamp(location);
        sendNoteOff(*pending);
        sparePendingNoteOffs.splice(sparePendingNoteOffs.end(), pendingNoteOffs, pending);
    }
}

void MidiController::applyMidiMessages(std::list<qvMidiMessage>& out)
{
    checkNoteOffMessages();
    out.splice(out.end(), outgoingMessages);
}

void MidiController::queueAllNoteOffsAtStart()
{
    for (auto& pending : pendingNoteOffs)
    {
        pending.noteOff.setTimeStamp(0.0);
        queueOutgoing(pending.noteOff, outgoingMessages.end());
    }
    sparePendingNoteOffs.splice(sparePendingNoteOffs.end(), pendingNoteOffs);

    for (auto& held : heldNoteOffs)
        held.setTimeStamp(0.0);
    outgoingMessages.splice(outgoingMessages.end(), heldNoteOffs);
    holdingNoteOffs = false;
}

void MidiController::releaseNoteOffs(std::list<qvMidiMessage>& out)
{
    queueAllNoteOffsAtStart();
    out.splice(out.end(), outgoingMessages);
}

void MidiController::recycle(std::list<qvMidiMessage>& used)
{
    spareMessages.splice(spareMessages.end(), used);
}
