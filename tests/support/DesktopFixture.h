#pragma once

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <stdexcept>
#include <string>

// A component on a real desktop window, driven through the window's peer with JUCE's own mouse and key
// dispatch, as the operating system would drive it.
struct DesktopFixture : testing::Test
{
    // The window's backdrop is the editor's background tint, so pictures look as they do in a host.
    struct Backdrop : juce::Component
    {
        void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(211, 233, 217)); }
    };

    QuorvinAudioProcessor processor;
    Backdrop window;
    juce::int64 eventTime = 1000;

    void show(juce::Component& content, juce::Rectangle<int> bounds)
    {
        window.setBounds(0, 0, bounds.getRight() + 20, bounds.getBottom() + 20);
        window.setOpaque(true);
        window.addAndMakeVisible(content);
        content.setBounds(bounds);
        window.addToDesktop(0);
        window.setVisible(true);
        ASSERT_NE(window.getPeer(), nullptr);

        // Lets the X server map the window before anything asks it for the keyboard focus.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
        window.toFront(true);
    }

    void TearDown() override { window.removeFromDesktop(); }

    // Any value of the pattern, a host parameter's or one kept only in the pattern.
    std::atomic<float>& raw(const std::string& id)
    {
        auto* value = processor.rawValueOf(id);
        if (value == nullptr)
            throw std::runtime_error("no value " + id);
        return *value;
    }

    juce::Point<float> inWindow(const juce::Component& component, juce::Point<float> local) const
    {
        return window.getLocalPoint(&component, local);
    }

    void sendMouse(juce::Point<float> position, juce::ModifierKeys mods)
    {
        window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                           juce::MouseInputSource::defaultPressure,
                                           juce::MouseInputSource::defaultOrientation, eventTime);
        eventTime += 10;
    }

    void moveTo(const juce::Component& component, juce::Point<float> local)
    {
        sendMouse(inWindow(component, local), juce::ModifierKeys::currentModifiers.withoutMouseButtons());
    }

    // Keys held with a press (Shift, Ctrl) are the desktop's current modifiers, as the window system reports
    // them.
    void press(const juce::Component& component, juce::Point<float> local, juce::ModifierKeys held = {})
    {
        const auto position = inWindow(component, local);
        juce::ModifierKeys::currentModifiers = held;
        sendMouse(position, held);
        sendMouse(position, held.withFlags(juce::ModifierKeys::leftButtonModifier));
    }

    void release(const juce::Component& component, juce::Point<float> local, juce::ModifierKeys held = {})
    {
        sendMouse(inWindow(component, local), held);
        juce::ModifierKeys::currentModifiers = {};
        eventTime += 1000; // far enough apart that the next press is not a double click
    }

    void click(const juce::Component& component, juce::Point<float> local, juce::ModifierKeys extra = {})
    {
        press(component, local, extra);
        release(component, local, extra);
    }

    // A press at `from`, a drag of `up` pixels upwards in four moves and the release, with `held` keys.
    void dragUp(const juce::Component& component, juce::Point<float> from, float up,
                juce::ModifierKeys held = {})
    {
        press(component, from, held);
        const auto start = inWindow(component, from);
        for (int move = 1; move <= 4; ++move)
            sendMouse({start.x, start.y - up * static_cast<float>(move) / 4.0f},
                      held.withFlags(juce::ModifierKeys::leftButtonModifier));
        release(component, {from.x, from.y - up}, held);
    }

    // A press at `from`, a move sideways by each of `steps` pixels in turn, and the release where the last
    // move ended; in the window's coordinates, since a dragged panel moves under the pointer.
    void dragAcross(const juce::Component& component, juce::Point<float> from,
                    std::initializer_list<float> steps)
    {
        const auto start = inWindow(component, from);
        press(component, from);
        auto x = start.x;
        for (const auto step : steps)
        {
            x += step;
            sendMouse({x, start.y}, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
        }
        sendMouse({x, start.y}, {});
        juce::ModifierKeys::currentModifiers = {};
        eventTime += 1000;
    }

    // Types into whatever has the keyboard focus, then presses Return (or Escape).
    void type(const juce::String& text, bool confirm = true)
    {
        auto* peer = window.getPeer();
        for (auto character : text)
            peer->handleKeyPress(juce::KeyPress(static_cast<int>(character), {}, character));
        peer->handleKeyPress(confirm ? juce::KeyPress(juce::KeyPress::returnKey)
                                     : juce::KeyPress(juce::KeyPress::escapeKey));

        // A text editor hands Return and Escape on through a posted message.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }

    // Clicks the label open, types, and confirms with Return (or drops the text with Escape).
    void typeInto(juce::Label& label, const juce::String& text, bool confirm = true)
    {
        click(label, label.getLocalBounds().getCentre().toFloat());
        ASSERT_NE(label.getCurrentTextEditor(), nullptr) << "a single click opens the editor";
        EXPECT_TRUE(label.getCurrentTextEditor()->getText().isEmpty()) << "the editor opens empty";
        type(text, confirm);
        EXPECT_EQ(label.getCurrentTextEditor(), nullptr);
    }

    // A key pressed on the keyboard, for whatever has the focus.
    void pressKey(const juce::KeyPress& key) { window.getPeer()->handleKeyPress(key); }

    juce::Image snapshot(juce::Component& component)
    {
        return component.createComponentSnapshot(component.getLocalBounds());
    }

    // Saves a picture of the component under the build folder, for a person to look at.
    void savePicture(juce::Component& component, const juce::String& name)
    {
        const auto folder = juce::File{QUORVIN_ARTEFACTS_DIR};
        folder.createDirectory();
        const auto file = folder.getChildFile(name + ".png");
        file.deleteFile();
        juce::FileOutputStream out{file};
        juce::PNGImageFormat().writeImageToStream(snapshot(component), out);
    }
};
