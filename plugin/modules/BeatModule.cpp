#include "BeatModule.h"

#include "ParameterIds.h"

BeatModule::BeatModule(juce::AudioProcessorValueTreeState& parameters, int moduleSlot)
    : slot(moduleSlot), beatSelector(parameters, static_cast<float>(moduleSlot)),
      moduleCount(parameters.getRawParameterValue(ParameterIds::numberOfModules)),
      turnedOn(
          parameters.getRawParameterValue(ParameterIds::module(ParameterIds::moduleTurnedOn, moduleSlot)))
{
    rhythmDisplay = std::make_unique<RhythmDisplay>(
        parameters, slot, [this](float count) { beatSelector.updateRhythmSelection(count); },
        [this] { deleteRhythm(); }, [this] { copyRhythm(); });

    addAndMakeVisible(beatSelector);
    addAndMakeVisible(*rhythmDisplay);
    updateGui();
}

BeatModule::~BeatModule() = default;

bool BeatModule::checkCopyFlag()
{
    const bool requested = copyRequested;
    copyRequested = false;
    return requested;
}

void BeatModule::resized()
{
    rhythmDisplay->setBounds(0, 0, 193, 223);
    beatSelector.setBounds(7, 220, 178, 139);
}

void BeatModule::buttonClicked(juce::Button*)
{
    if (auto* parent = getParentComponent())
    {
        parent->repaint();
        parent->resized();
    }
    repaint();
    resized();
}

void BeatModule::deleteRhythm()
{
    if (moduleCount->load() > 1.0f)
    {
        turnedOn->store(0.0f);
        moduleCount->store(moduleCount->load() - 1.0f);
    }
}

void BeatModule::copyRhythm()
{
    copyRequested = true;

    if (auto* parent = getParentComponent())
        parent->resized();
}
