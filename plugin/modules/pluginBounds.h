#pragma once

#include "BeatModule.h"
#include "addModule.h"
#include "componentDragger.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// The scrolling row of module panels with the add card at its end. All 32 panels exist for the list's life;
// adding, copying, duplicating, deleting and reordering only change raw values, and the row shows the
// turned-on panels in list order.
class pluginBounds : public juce::Component, public juce::Button::Listener
{
public:
    pluginBounds(juce::AudioProcessorValueTreeState& parameters, std::shared_ptr<juce::Viewport> viewport);
    ~pluginBounds() override;

    void populateValueMatrix(juce::AudioProcessorValueTreeState& parameters);
    void copyValueEntries(int from, int to);
    void duplicateLoop() { duplicatePending = true; }
    void updateGui();

    // Every repaint lays the list out again, which also carries out pending copy and duplicate requests.
    void paint(juce::Graphics&) override { resized(); }
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void reorderdrag();

    BeatModule& getModule(int position) { return *modules[static_cast<std::size_t>(position)]; }
    addModule& getAddButton() { return addButton; }

private:
    static constexpr int slots = 32;

    // The list position of the last turned-on panel, or -1 when none is on.
    int lastOnPosition() const;
    void duplicate(float count);
    void copyToEnd(BeatModule& source);

    std::shared_ptr<juce::Viewport> viewport;
    std::vector<std::unique_ptr<BeatModule>> modules;
    addModule addButton;
    std::vector<std::array<std::atomic<float>*, 4>> moduleValues;
    std::vector<std::array<std::array<std::atomic<float>*, 6>, slots>> beatValues;
    componentDragger dragger;
    juce::ComponentBoundsConstrainer constrainer;
    std::array<std::atomic<float>*, slots> readOrder{};
    std::atomic<float>* moduleCount;
    bool duplicatePending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(pluginBounds)
};
