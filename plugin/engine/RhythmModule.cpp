/*
 * Plays one module slot: it takes a place in the loop, then schedules those of its beats that
 * start within the clock's current windows. The layout comes first, because getNumberOfBars() sets
 * the position that generateMidi() and beatAt() measure from, and both treat a module without a
 * place as silent. The grid is read afresh from the raw values on each call, so a changed pattern
 * takes effect without any copying.
 */
#include "engine/RhythmModule.h"

#include "engine/ParameterFamilies.h"

#include <algorithm>
#include <cmath>

namespace Families = ParameterFamilies;

RhythmModule::RhythmModule(std::map<std::string, std::atomic<float>*>& parameterValues, int moduleIndex_)
    : moduleIndex(moduleIndex_), values(RawValues::module(RawValues::from(parameterValues), moduleIndex_))
{
    for (int b = 1; b <= ProjectSettings::numberOfBeatSlots; ++b)
        beats.push_back(std::make_unique<Beat>(parameterValues, moduleIndex, b));
}

RhythmModule::Grid RhythmModule::readGrid() const
{
    return {static_cast<double>(Families::numberOfBars.clamp(values.numberOfBars->load())),
            static_cast<double>(Families::numberOfBeats.clamp(values.numberOfBeats->load())),
            static_cast<double>(Families::selectionOfBeats.clamp(values.selectionOfBeats->load()))};
}

void RhythmModule::getNumberOfBars(double& runningBars)
{
    if (!isTurnedOn())
        return;

    modulePosition = runningBars;
    placedInLoop = true;
    runningBars += calculateBarSpan();
}

double RhythmModule::calculateBarSpan() const
{
    // A selection of 2.5 in one bar of 4 steps spans 0.25 * 2.5 = 0.625 bars: the next module
    // starts halfway through this one's third step.
    const Grid grid = readGrid();
    return grid.stepLength() * grid.selection;
}

void RhythmModule::generateMidi(const LoopClock& clock, NoteScheduler& scheduler,
                                StepDecision::PatternDice dice)
{
    if (!placedInLoop || !isTurnedOn())
        return;

    const Grid grid = readGrid();

    // Beats 1 to ceil(selection) play; steps past numberOfBeats continue the same grid.
    const auto lastBeat = static_cast<int>(std::ceil(grid.selection));
    // Start of the last beat, not its end: with 4 steps to a bar and a selection of 2.5, beat 3
    // starts at 0.5. Only beat starts matter for the early return below.
    const double lastBeatBar = grid.stepPosition(lastBeat - 1);

    if (!clock.coversBars(Bars{modulePosition}, Bars{modulePosition + lastBeatBar}))
        return;

    for (int j = 1; j <= lastBeat; ++j)
    {
        auto& beat = beats[static_cast<size_t>(j - 1)];
        beat->setBarPositionLength(grid.stepPosition(j - 1), grid.stepLength());
        const Bars on = beat->onBar(Bars{modulePosition});
        if (!clock.coversBar(on))
            continue;

        if (const auto noteNumber = beat->noteToPlay(); noteNumber && playsInPass(j, clock.passOf(on), dice))
            beat->schedule(clock, scheduler, on, *noteNumber);
    }
}

bool RhythmModule::playsInPass(int beat, std::int64_t pass, StepDecision::PatternDice dice) const
{
    // A chain of beats that look back is decided from the nearest beat before it that does not.
    int first = beat;
    // If beats 3 and 4 look back and beat 2 does not, beat 4 is decided from beat 2 onwards. Beat
    // 1 ends the search whatever its condition.
    while (first > 1 && StepDecision::dependsOnPreviousStep(StepDecision::legalCondition(
                            beats[static_cast<size_t>(first - 1)]->getValues().condition->load())))
        --first;

    bool played = false;
    // Earlier results are worked out again instead of remembered, so the answer does not depend on
    // which block played those beats. A beat without a note counts as not played, even if its
    // condition and chance would let it.
    for (int b = first; b < beat; ++b)
        played = beats[static_cast<size_t>(b - 1)]->noteToPlay() && allows(b, pass, dice, played);
    return allows(beat, pass, dice, played);
}

bool RhythmModule::allows(int beat, std::int64_t pass, StepDecision::PatternDice dice,
                          bool previousPlayed) const
{
    const auto& stepValues = beats[static_cast<size_t>(beat - 1)]->getValues();
    return StepDecision::conditionAllows(StepDecision::legalCondition(stepValues.condition->load()), pass,
                                         dice.fill, previousPlayed) &&
           StepDecision::chanceAllows(Families::chance.clamp(stepValues.chance->load()), dice.seed, pass,
                                      moduleIndex, beat);
}

int RhythmModule::beatAt(double loopBars) const
{
    if (!placedInLoop || !isTurnedOn() || loopBars < modulePosition ||
        loopBars >= modulePosition + calculateBarSpan())
        return 0;

    const Grid grid = readGrid();
    // For a module at bar 1.0 with steps of 0.25, bar 1.6 gives 0.6 / 0.25 = 2.4, cut to step 2,
    // which is beat 3. The limit below keeps rounding near the module's end from naming a beat
    // past the last.
    const auto step = static_cast<int>((loopBars - modulePosition) / grid.stepLength());
    return std::min(
        step + 1, std::min(static_cast<int>(std::ceil(grid.selection)), ProjectSettings::numberOfBeatSlots));
}
