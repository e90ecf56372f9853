/*
 * Each block, the slots are placed one after another along the bars, the resulting loop length
 * goes to the MIDI controller, and the slots then generate their notes for one round of windows
 * after another. The layout is redone at the start of generateMidi because it depends on
 * parameters that may have changed since the last block. findPlayingStep reads the positions that
 * this layout left behind.
 */
#include "engine/Sequencer.h"

#include "engine/ParameterFamilies.h"

Sequencer::Sequencer(std::map<std::string, std::atomic<float>*>& parameterValues)
    : midiController(std::make_unique<MidiController>(parameterValues))
{
    for (int r = 0; r < ProjectSettings::numberOfModuleSlots; ++r)
    {
        rhythmModules.push_back(std::make_unique<RhythmModule>(parameterValues, r));
        // The pointer is kept rather than its value, so a changed playing order takes effect at
        // the next layout.
        readOrder.push_back(rhythmModules.back()->getValues().moduleReadOrder);
    }

    barOffset = RawValues::find(RawValues::from(parameterValues), ParameterIds::barOffset);
}

void Sequencer::initialise(double sampleRate, int samplesPerBlock)
{
    midiController->initialise(sampleRate, samplesPerBlock);
}

double Sequencer::layOutModules()
{
    for (auto& module : rhythmModules)
        module->leaveLoop();

    // The offset is the starting point of the first placed module, so it is part of the returned
    // loop length.
    double runningBars = ParameterFamilies::barOffset.clamp(barOffset->load());

    for (auto* entry : readOrder)
    {
        // An entry that names no slot (32, negative, NaN) is skipped.
        const float slot = entry->load();

        // The range is tested before the cast: -0.5 is refused instead of truncating to slot 0,
        // while 2.7 picks slot 2.
        if (slot >= 0.0f && slot < static_cast<float>(rhythmModules.size()))
            rhythmModules[static_cast<size_t>(slot)]->getNumberOfBars(runningBars);
    }

    return runningBars;
}

void Sequencer::generateMidi(std::list<qvMidiMessage>& out, MidiController::playPositionInformation& position,
                             int numSamples)
{
    midiController->calculateBufferSamples(position, layOutModules(), numSamples);

    do
    {
        for (auto& module : rhythmModules)
            module->generateMidi(midiController);
    } while (midiController->nextWindows());

    midiController->applyMidiMessages(out);
}

Sequencer::PlayingStep Sequencer::findPlayingStep() const
{
    const double bars = midiController->getPlayedBars();

    if (bars < 0.0)
        return {};

    for (std::size_t r = 0; r < rhythmModules.size(); ++r)
        if (const int beat = rhythmModules[r]->beatAt(bars); beat > 0)
            return {static_cast<int>(r), beat, bars};

    // In a silent stretch the bars are still returned, unlike the -1.0 given when there is no
    // position.
    return {-1, 0, bars};
}
