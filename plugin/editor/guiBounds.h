#pragma once

#include "editor/BaseNoteKeyboard.h"
#include "editor/channelButton.h"
#include "editor/keysButton.h"
#include "editor/menuBar.h"
#include "editor/noteSelector.h"
#include "editor/scrollBar.h"
#include "editor/syncSwitch.h"
#include "modules/WindowCommands.h"
#include "modules/pluginBounds.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

// The window's frame: background and wordmarks, the keys' settings, the output channel, the base-note button
// and its pop-up keyboard, the menu row with the Sync switch beside it, and the module list in its scrolling
// viewport. It carries out the menu row's restart and duplicate.
class guiBounds : public juce::Component,
                  public juce::Button::Listener,
                  public CommandHandler,
                  private juce::KeyListener
{
public:
    // What the window reads and sets of the plug-in beside its parameters: the timeline mode, the output
    // channel and the keys' settings.
    struct Settings
    {
        std::function<bool()> followsHost;
        std::function<void(bool)> setFollowsHost;
        std::function<int()> outputChannel;
        std::function<void(int)> setOutputChannel;
        std::function<KeySettings()> keySettings;
        std::function<void(const KeySettings&)> setKeySettings;
    };

    guiBounds(juce::AudioProcessorValueTreeState& state, Settings settings);
    ~guiBounds() override;

    void updateGui(juce::String presetName);

    // Brings every control in line with the stored values, redrawing only what changed.
    void refresh();
    void showPlayhead(int moduleSlot, int beat) { moduleList.showPlayhead(moduleSlot, beat); }
    void showWaitingPattern(const juce::String& name) { menuRow.showWaitingPattern(name); }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void mouseDown(const juce::MouseEvent& event) override;
    bool carryOut(WindowCommand command, juce::Component& from) override;

private:
    using juce::Component::keyPressed;
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    void showKeyboard(bool shouldShow);

    std::shared_ptr<juce::Viewport> viewport;
    pluginBounds moduleList;
    scrollBar scrollLook;
    noteSelector noteButton;
    keysButton keysChoice;
    channelButton channelChoice;
    menuBar menuRow;
    syncSwitch timelineSwitch;
    juce::MidiKeyboardState keyboardState;
    BaseNoteKeyboard keyboard;
    bool keyboardVisible = false;
    std::atomic<float>* resetLoop;
    juce::Path productWordmark;
    juce::Path makerWordmark;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(guiBounds)
};
