#pragma once

#include "engine/RawValues.h"
#include "modules/BeatModule.h"
#include "modules/WindowCommands.h"
#include "modules/addModule.h"
#include "modules/componentDragger.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// The scrolling row of module panels with the add card at its end. All 32 panels exist for the list's life;
// adding, copying, duplicating, deleting and reordering only change raw values, and the row shows the
// turned-on panels in list order. The row is laid out only when what it shows changes. It carries out its
// panels' delete and copy.
class pluginBounds : public juce::Component, public juce::Button::Listener, public CommandHandler
{
public:
    pluginBounds(juce::AudioProcessorValueTreeState& parameters, std::shared_ptr<juce::Viewport> viewport);
    ~pluginBounds() override;

    void populateValueMatrix(juce::AudioProcessorValueTreeState& parameters);
    void copyValueEntries(int from, int to);

    // Repeats the row as shown behind itself; refused when there are not as many free slots.
    void duplicateLoop();

    // Brings the row's order, the panels shown and every panel in view in line with the stored values, which
    // the host, a restore or a preset may have changed; a drag in progress is left alone.
    void refresh();

    // Marks the step sounding now: the module slot (-1 for none) and its beat.
    void showPlayhead(int moduleSlot, int beat);

    void resized() override;
    void moved() override;
    void buttonClicked(juce::Button* button) override;
    bool carryOut(WindowCommand command, juce::Component& from) override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void reorderdrag();

    BeatModule& getModule(int position) { return *modules[static_cast<std::size_t>(position)]; }

private:
    static constexpr int slots = 32;

    // The list position of the last turned-on panel, or -1 when none is on.
    int lastOnPosition() const;
    std::vector<BeatModule*> shownPanels() const;
    void copyToEnd(BeatModule& source);
    // Turns the panel off, unless it is the last one.
    void deleteModule(BeatModule& panel);
    void store(std::atomic<float>& value, float newValue);
    void refreshPanelsInView();
    void writeReadOrder();
    bool followStoredOrder();
    std::uint64_t shownSignature() const;

    std::shared_ptr<juce::Viewport> viewport;
    std::vector<std::unique_ptr<BeatModule>> modules;
    addModule addButton;
    std::vector<RawValues::Module> moduleValues;
    std::vector<std::array<RawValues::Beat, slots>> beatValues;
    componentDragger dragger;
    juce::ComponentBoundsConstrainer constrainer;
    std::array<std::atomic<float>*, slots> readOrder{};
    std::atomic<float>* moduleCount;
    std::uint64_t laidOutSignature = 0;
    std::pair<int, int> shownPlayhead{-1, 0}; // the module slot and beat the panels show playing

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(pluginBounds)
};
