/*
 * Turns a step's current parameter values into a scheduled note. noteToPlay() decides whether and
 * what it sounds; schedule() does not repeat those checks, so it needs a number that came from
 * there.
 */
#include "engine/Beat.h"

#include "engine/ParameterFamilies.h"

#include <cmath>

namespace Families = ParameterFamilies;

Beat::Beat(std::map<std::string, std::atomic<float>*>& parameterValues, int moduleIndex, int beatIndex)
    : values(RawValues::beat(RawValues::from(parameterValues), moduleIndex, beatIndex)),
      midiNoteNumber(RawValues::find(RawValues::from(parameterValues), ParameterIds::midiNoteNumber))
{
    const auto note = static_cast<int>(Families::midiNoteNumber.clamp(midiNoteNumber->load()));
    noteOnMessage = qvMidiMessage::noteOn(1, note, 0.5f);
    noteOffMessage = qvMidiMessage::noteOff(1, note);
}

void Beat::setBarPositionLength(double newBarPosition, double newBarLength)
{
    barPosition = newBarPosition;
    barLength = newBarLength;
}

std::optional<int> Beat::noteToPlay() const
{
    if (values.beatOnOff->load() == 0.0f)
        return std::nullopt;

    const auto noteNumber =
        static_cast<int>(noteOf(midiNoteNumber->load(), values.octave->load(), values.semitone->load()));
    if (noteNumber < 0 || noteNumber > 127)
        return std::nullopt;

    // Tests the byte to be sent, so a velocity above 0 that converts to 0 is silent too.
    if (qvMidiMessage::velocityByte(Families::velocity.clamp(values.velocity->load())) == 0)
        return std::nullopt;
    return noteNumber;
}

void Beat::schedule(const LoopClock& clock, NoteScheduler& scheduler, Bars on, int noteNumber)
{
    // Both messages need the same number, or the note-off would not end this note.
    noteOnMessage.setNoteNumber(noteNumber);
    noteOffMessage.setNoteNumber(noteNumber);
    noteOnMessage.setVelocity(Families::velocity.clamp(values.velocity->load()));

    // A length of 0.5 on a step of 0.25 bars starting at bar 1 ends at 1.125.
    const Bars offBar{std::fma(
        barLength, static_cast<double>(Families::noteLength.clamp(values.noteLength->load())), on.in())};

    // Without a place from the clock, nothing is scheduled.
    if (const auto place = clock.placeNote(on, offBar))
        scheduler.schedule(noteOnMessage, noteOffMessage, *place, values.sustain->load() != 0.0f);
}
