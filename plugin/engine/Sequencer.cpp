/*
 * Runs the engine block by block: it lays the modules end to end, lets the clock cut the block
 * into windows, and has each module schedule its notes there. readKeys() comes before
 * generateMidi(), which uses the keys and pattern choices read for the block. Modules, pattern
 * switch and layout share the same raw values, so a pattern written at a loop start requires a new
 * layout, base note and dice before playing goes on.
 */
#include "engine/Sequencer.h"

#include "engine/ParameterFamilies.h"

Sequencer::Sequencer(std::map<std::string, std::atomic<float>*>& parameterValues)
    : clock(parameterValues), scheduler(static_cast<std::size_t>(ProjectSettings::numberOfModuleSlots *
                                                                 ProjectSettings::numberOfBeatSlots))
{
    for (int r = 0; r < ProjectSettings::numberOfModuleSlots; ++r)
    {
        rhythmModules.push_back(std::make_unique<RhythmModule>(parameterValues, r));
        readOrder.push_back(rhythmModules.back()->getValues().moduleReadOrder);
    }
    scheduler.followKeys(&keys);

    baseNote = RawValues::find(RawValues::from(parameterValues), ParameterIds::midiNoteNumber);
    barOffset = RawValues::find(RawValues::from(parameterValues), ParameterIds::barOffset);
    fill = RawValues::find(RawValues::from(parameterValues), ParameterIds::fill);
    patternSeed = RawValues::find(RawValues::from(parameterValues), ParameterIds::patternSeed);
}

void Sequencer::initialise(double sampleRate, int)
{
    clock.initialise(sampleRate);
    scheduler.initialise(sampleRate);
}

Bars Sequencer::layOutModules()
{
    // Places from the last layout are withdrawn first, otherwise a module dropped from the order
    // would keep sounding at its old position.
    for (auto& module : rhythmModules)
        module->leaveLoop();

    // With an offset of 0.5 and modules spanning 1 and 0.75 bars, they start at 0.5 and 1.5, and
    // the returned loop end is 2.25.
    double runningBars = ParameterFamilies::barOffset.clamp(barOffset->load());

    for (auto* entry : readOrder)
    {
        // An entry that names no slot (32, negative, NaN) is skipped.
        const float slot = entry->load();

        if (slot >= 0.0f && slot < static_cast<float>(rhythmModules.size()))
            rhythmModules[static_cast<size_t>(slot)]->getNumberOfBars(runningBars);
    }

    return Bars{runningBars};
}

void Sequencer::readKeys(IncomingMidi& incoming)
{
    keys.read(incoming, static_cast<int>(ParameterFamilies::midiNoteNumber.clamp(baseNote->load())));
    patternSwitch->read(incoming);
}

void Sequencer::switchPatternNow()
{
    if (patternSwitch->switchNow() >= 0)
        followNewPattern();
    patternSwitch->finishBlock();
}

void Sequencer::followNewPattern()
{
    keys.setBaseNote(static_cast<int>(ParameterFamilies::midiNoteNumber.clamp(baseNote->load())));
}

void Sequencer::generateMidi(std::list<qvMidiMessage>& out, const HostPosition& position, int numSamples)
{
    // The clock needs the key restarts and the earliest waiting choice before startBlock(), which
    // sets up the block's first windows.
    clock.restartAt(keys.getRestarts(), keys.getNumRestarts());
    clock.switchFrom(patternSwitch->waitingFrom());
    const auto change = clock.startBlock(position, layOutModules(), numSamples);
    scheduler.startBlock(clock.getBlockStart(), clock.getBlockLength(), change);

    // Without a loop to start, a chosen pattern takes over at once.
    if (!clock.playsLoop() && patternSwitch->switchNow() >= 0)
        followNewPattern();

    auto dice = readDice();
    for (bool windows = true; windows; windows = clock.nextWindows())
    {
        for (auto& module : rhythmModules)
            module->generateMidi(clock, scheduler, dice);
        // Modules are read and their notes started before the switch below can overwrite the raw
        // values.
        scheduler.startScheduledNotes();

        // The windows end at the loop's start: the chosen pattern plays from there.
        if (clock.endsAtLoopStart())
        {
            patternSwitch->switchAt(clock.getLoopStartPosition());
            followNewPattern();
            // The new pattern may change lengths, order and offset, so the loop starts with a
            // fresh layout. The clock is then told of the next choice still waiting, which may
            // fall to a later loop start in this same block.
            clock.startLoop(layOutModules());
            clock.switchFrom(patternSwitch->waitingFrom());
            dice = readDice();
        }
    }

    scheduler.finishBlock(out, clock.playsLoop());
    keys.finishBlock();
    patternSwitch->finishBlock();
}

StepDecision::PatternDice Sequencer::readDice() const
{
    // The seed's highest value, 16777215 (2^24 - 1), is still exact in a float, so the conversion
    // loses nothing.
    return {static_cast<std::uint32_t>(ParameterFamilies::patternSeed.clamp(patternSeed->load())),
            fill->load() != 0.0f};
}

Sequencer::PlayingStep Sequencer::findPlayingStep() const
{
    const auto played = clock.getPlayedBars();

    if (!played)
        return {};

    const double bars = played->in();
    // The first slot with a sounding beat wins, in slot order and not playing order. If none
    // sounds, the position is still returned with slot -1; if nothing was played, it stays at
    // -1.0.
    for (std::size_t r = 0; r < rhythmModules.size(); ++r)
        if (const int beat = rhythmModules[r]->beatAt(bars); beat > 0)
            return {static_cast<int>(r), beat, bars};

    return {-1, 0, bars};
}
