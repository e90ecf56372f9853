#pragma once

#include "engine/LoopClock.h"
#include "engine/NoteScheduler.h"
#include "engine/ParameterFamilies.h"
#include "engine/RawValues.h"
#include "engine/qvMidiMessage.h"

#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>

// One step of a module: hands its note to the scheduler when its time falls in the current block.
class Beat
{
public:
    Beat(std::map<std::string, std::atomic<float>*>& parameterValues, int moduleIndex, int beatIndex);

    void setBarPositionLength(double newBarPosition, double newBarLength);
    Bars onBar(Bars modulePosition) const { return modulePosition + Bars{barPosition}; }

    // The note number the step sounds, when it sounds one at all: a step switched off, a note past either
    // end of the MIDI range or a note-on of velocity 0 (which would end a note instead) plays nothing.
    std::optional<int> noteToPlay() const;

    // Hands the step's note, decided to play at this bar of the clock's windows, to the scheduler.
    void schedule(const LoopClock& clock, NoteScheduler& scheduler, Bars on, int noteNumber);

    const RawValues::Beat& getValues() const { return values; }

    // The note a step plays, from raw values each clamped to its range: the base note moved by the step's
    // octaves and semitones. Its whole part is the note number; outside 0 to 127 nothing plays.
    static float noteOf(float baseNote, float octave, float semitone)
    {
        namespace Families = ParameterFamilies;
        return std::fma(Families::octave.clamp(octave), 12.0f, Families::midiNoteNumber.clamp(baseNote)) +
               Families::semitone.clamp(semitone);
    }

private:
    double barPosition = 0.0;
    double barLength = 0.0;
    qvMidiMessage noteOnMessage;
    qvMidiMessage noteOffMessage;

    RawValues::Beat values;
    std::atomic<float>* midiNoteNumber;
};
