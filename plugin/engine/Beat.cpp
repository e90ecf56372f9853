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

void Beat::applyMidiMessages(const LoopClock& clock, NoteScheduler& scheduler, Bars modulePosition)
{
    const Bars onBar = modulePosition + Bars{barPosition};

    if (values.beatOnOff->load() == 0.0f || !clock.coversBar(onBar))
        return;

    const auto noteNumber =
        static_cast<int>(noteOf(midiNoteNumber->load(), values.octave->load(), values.semitone->load()));

    // Offsets can reach past either end of the MIDI note range; such notes are not played.
    if (noteNumber < 0 || noteNumber > 127)
        return;

    // A step whose note-on would carry velocity 0 is a rest: such a note-on would end a note instead.
    const float velocity = Families::velocity.clamp(values.velocity->load());
    if (qvMidiMessage::velocityByte(velocity) == 0)
        return;

    noteOnMessage.setNoteNumber(noteNumber);
    noteOffMessage.setNoteNumber(noteNumber);
    noteOnMessage.setVelocity(velocity);

    const Bars offBar{std::fma(
        barLength, static_cast<double>(Families::noteLength.clamp(values.noteLength->load())), onBar.in())};

    if (const auto place = clock.placeNote(onBar, offBar))
        scheduler.schedule(noteOnMessage, noteOffMessage, *place, values.sustain->load() != 0.0f);
}
