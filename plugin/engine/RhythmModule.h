#pragma once

#include "engine/Beat.h"
#include "engine/LoopClock.h"
#include "engine/NoteScheduler.h"
#include "engine/RawValues.h"
#include "engine/StepDecision.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One module slot: its bars divided into equal steps, of which the first `selectionOfBeats` play.
class RhythmModule
{
public:
    RhythmModule(std::map<std::string, std::atomic<float>*>& parameterValues, int moduleIndex);

    // Places a switched-on module at runningBars and advances runningBars by its length.
    void getNumberOfBars(double& runningBars);
    double calculateBarSpan() const;
    void generateMidi(const LoopClock& clock, NoteScheduler& scheduler, StepDecision::PatternDice dice);

    // Called before each layout: a module that no playing-order entry places stays silent.
    void leaveLoop() { placedInLoop = false; }

    double getModulePosition() const { return modulePosition; }
    const RawValues::Module& getValues() const { return values; }

    // The beat (from 1) sounding at this bar of the loop, or 0 when the module does not play there.
    int beatAt(double loopBars) const;

private:
    // Computed in double precision: at slow tempi a float's rounding of a step's place is heard.
    struct Grid
    {
        double bars;
        double steps;
        double selection;
        double stepLength() const { return bars / steps; }
        double stepPosition(int step) const { return step * bars / steps; }
    };

    bool isTurnedOn() const { return values.moduleTurnedOn->load() != 0.0f; }
    Grid readGrid() const;
    // Whether a beat (from 1) that sounds a note plays it in this pass: its condition and chance let it. The
    // first beat has no beat before it in a pass: to PRE it never played.
    bool playsInPass(int beat, std::int64_t pass, StepDecision::PatternDice dice) const;
    bool allows(int beat, std::int64_t pass, StepDecision::PatternDice dice, bool previousPlayed) const;

    int moduleIndex;
    RawValues::Module values;
    std::vector<std::unique_ptr<Beat>> beats;
    double modulePosition = 0.0;
    bool placedInLoop = false;
};
