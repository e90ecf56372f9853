#include "editor/guiBounds.h"

#include "engine/ParameterFamilies.h"
#include "engine/ParameterIds.h"
#include "look/ArtworkPaths.h"
#include "look/Palette.h"

namespace
{
// The product's wordmark moves from where its artwork stands (x 61.2) to where the panels start (x 27),
// leaving room for the keys' settings after it.
constexpr float productWordmarkShift = -34.2f;
constexpr float makerWordmarkShift = 10.0f;
} // namespace

guiBounds::guiBounds(juce::AudioProcessorValueTreeState& state, Settings settings)
    : viewport(new juce::Viewport(juce::String())), moduleList(state, viewport), noteButton(state),
      keysChoice(std::move(settings.keySettings), std::move(settings.setKeySettings)),
      channelChoice(std::move(settings.outputChannel), std::move(settings.setOutputChannel)), menuRow(state),
      timelineSwitch(std::move(settings.followsHost), std::move(settings.setFollowsHost)),
      keyboard(keyboardState)
{
    noteButton.setComponentID("noteButton");
    menuRow.setComponentID("menuRow");
    viewport->setComponentID("viewport");
    keyboard.setComponentID("keyboard");
    addAndMakeVisible(noteButton);
    addAndMakeVisible(keysChoice);
    addAndMakeVisible(channelChoice);
    addAndMakeVisible(menuRow);
    addAndMakeVisible(timelineSwitch);

    viewport->setViewedComponent(&moduleList, false);
    viewport->setLookAndFeel(&scrollLook);
    viewport->setScrollBarThickness(10);
    addAndMakeVisible(*viewport);

    addAndMakeVisible(keyboard);
    keyboard.setVisible(false);

    // Only the notes the base note can hold are offered.
    keyboard.setAvailableRange(static_cast<int>(ParameterFamilies::midiNoteNumber.minimum),
                               static_cast<int>(ParameterFamilies::midiNoteNumber.maximum));

    keyboard.onNoteChosen = [this](int note) { noteButton.chooseNote(note); };
    noteButton.addListener(this);

    // The keyboard is played with the mouse; typing only closes it (Escape).
    keyboard.clearKeyMappings();
    keyboard.setWantsKeyboardFocus(true);
    keyboard.addKeyListener(this);

    keyboard.setColour(juce::KeyboardComponentBase::upDownButtonBackgroundColourId, Palette::frameGreen);
    keyboard.setColour(juce::KeyboardComponentBase::upDownButtonArrowColourId, Palette::ink);

    resetLoop = state.getRawParameterValue(ParameterIds::resetLoop);
    productWordmark.restoreFromString(ArtworkPaths::productWordmark);
    makerWordmark.restoreFromString(ArtworkPaths::makerWordmark);

    productWordmark.applyTransform(juce::AffineTransform::translation(productWordmarkShift, 0.0f));
    // The maker's wordmark stands clear of the Sync switch.
    makerWordmark.applyTransform(juce::AffineTransform::translation(makerWordmarkShift, 0.0f));
}

guiBounds::~guiBounds()
{
    // The viewport outlives the look it draws with, so it lets go of it first.
    viewport->setLookAndFeel(nullptr);
    // Registered only while the keyboard is up, so this matters when the window goes away with it
    // open.
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
    keyboard.removeKeyListener(this);
    noteButton.removeListener(this);
}

void guiBounds::updateGui(juce::String presetName)
{
    refresh();
    menuRow.updateGui(presetName);
}

void guiBounds::refresh()
{
    moduleList.refresh();
    menuRow.refresh();
    noteButton.refresh();
    keysChoice.refresh();
    channelChoice.refresh();
    timelineSwitch.updateGui();
}

void guiBounds::paint(juce::Graphics& g)
{
    g.setColour(Palette::windowGround);
    g.fillRect(0, 0, 1000, 500);

    g.setColour(Palette::ink);
    g.fillPath(productWordmark);
    g.setColour(Palette::white);
    g.fillPath(makerWordmark);
}

void guiBounds::resized()
{
    keysChoice.setBounds(128, 31, 52, 25);
    channelChoice.setBounds(186, 31, 40, 25);
    noteButton.setBounds(232, 31, 54, 25);
    menuRow.setBounds(294, 31, 416, 25);
    timelineSwitch.setBounds(716, 31, 40, 25);
    moduleList.setBounds(0, 78, 1000, 390);
    keyboard.setBounds(182, 19, 300, 42);
    viewport->setBounds(0, 78, 1000, 402);
}

void guiBounds::buttonClicked(juce::Button*)
{
    // The note button is the only button listened to, so the argument needs no check.
    showKeyboard(!keyboardVisible);
}

// While the keyboard is up, a click anywhere but on it (or on the note button, which closes it itself) closes
// it without choosing a note.
void guiBounds::mouseDown(const juce::MouseEvent& event)
{
    auto* clicked = event.eventComponent;

    // The note button is left out because its click arrives after this press: closing here would
    // make buttonClicked open the keyboard again.
    if (!keyboardVisible || clicked == nullptr || clicked == &keyboard || keyboard.isParentOf(clicked) ||
        clicked == &noteButton || noteButton.isParentOf(clicked))
        return;

    showKeyboard(false);
}

// Restart raises the "resetLoop" trigger itself, as a host does: no edit (nothing to undo, nothing told to
// the host); the engine clears it at the bar line it restarts on.
bool guiBounds::carryOut(WindowCommand command, juce::Component&)
{
    if (command == WindowCommand::restart)
        resetLoop->store(1.0f);
    else if (command == WindowCommand::duplicateRow)
        moduleList.duplicateLoop();
    else
        return false;

    return true;
}

bool guiBounds::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    if (!keyboardVisible || key != juce::KeyPress::escapeKey)
        return false;

    showKeyboard(false);
    return true;
}

void guiBounds::showKeyboard(bool shouldShow)
{
    keyboardVisible = shouldShow;
    keyboard.setVisible(shouldShow);

    if (shouldShow)
    {
        keyboard.showBaseNote(noteButton.getNote());
        juce::Desktop::getInstance().addGlobalMouseListener(this);
        // Comes after setVisible, since a hidden component cannot take the focus.
        keyboard.grabKeyboardFocus();
    }
    else
    {
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
    }
}
