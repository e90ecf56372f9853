#pragma once

#include "engine/MidiController.h"
#include "engine/RawValues.h"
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

    RawValues::Beat values;
    std::atomic<float>* midiNoteNumber;
};
