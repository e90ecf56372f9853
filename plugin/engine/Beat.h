#pragma once

#include "engine/MidiController.h"
#include "engine/qvMidiMessage.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>

// One step of a module: hands its note to the controller when its time falls in the current block.
class Beat
{
public:
    Beat(std::map<std::string, std::atomic<float>*>& parameterValues, int moduleIndex, int beatIndex);

    void setBarPositionLength(double newBarPosition, double newBarLength);
    void applyMidiMessages(std::unique_ptr<MidiController>& controller, double modulePosition);

private:
    int moduleIndex;
    int beatIndex;
    double barPosition = 0.0;
    double barLength = 0.0;
    qvMidiMessage noteOnMessage;
    qvMidiMessage noteOffMessage;

    std::atomic<float>* beatOnOff;
    std::atomic<float>* velocity;
    std::atomic<float>* noteLength;
    std::atomic<float>* semitone;
    std::atomic<float>* octave;
    std::atomic<float>* sustainValue;
    std::atomic<float>* midiNoteNumber;
};
