#pragma once

#include "BeatSelector.h"
#include "RhythmDisplay.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

// One module slot's panel: the rhythm wheel above, the step controls below; carries the module's delete and
// copy requests to the module list.
class BeatModule : public juce::Component, public juce::Button::Listener
{
public:
    BeatModule(juce::AudioProcessorValueTreeState& parameters, int slot);
    ~BeatModule() override;

    int getRhythmNumber() const { return slot; }
    bool getModuleOnState() const { return turnedOn->load() != 0.0f; }
    void setModuleOnState(bool on) { turnedOn->store(on ? 1.0f : 0.0f); }
    bool isBeingDragged() const { return beingDragged; }
    void setBeingDragged(bool dragged) { beingDragged = dragged; }
    bool checkCopyFlag();
    void updateGui() { rhythmDisplay->updateGui(); }

    RhythmDisplay& getRhythmDisplay() { return *rhythmDisplay; }
    BeatSelector& getBeatSelector() { return beatSelector; }

    void paint(juce::Graphics&) override {}
    void resized() override;
    void buttonClicked(juce::Button*) override;

private:
    void deleteRhythm();
    void copyRhythm();

    int slot;
    BeatSelector beatSelector;
    std::unique_ptr<RhythmDisplay> rhythmDisplay;
    bool copyRequested = false;
    bool beingDragged = false;
    std::atomic<float>* moduleCount;
    std::atomic<float>* turnedOn;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BeatModule)
};
