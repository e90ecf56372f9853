/*
 * Looks up the parts of the plug-in's window for tests, by component ID. The named accessors below
 * go through find, which walks a path of IDs with the recursive search in below and then casts the
 * last part to the wanted type. Nothing found is kept: each call searches the tree again, so it
 * sees the window as it is at that moment. shownSlots stands apart, as it reads a given list
 * rather than the scope.
 */
#pragma once

#include "editor/channelButton.h"
#include "editor/display.h"
#include "editor/fileButton.h"
#include "editor/fillButton.h"
#include "editor/keysButton.h"
#include "editor/noteSelector.h"
#include "editor/syncSwitch.h"
#include "modules/BeatModule.h"
#include "modules/ConditionChoice.h"
#include "modules/DotMenu.h"
#include "modules/StepCounter.h"
#include "modules/StepLane.h"
#include "modules/StepModifier.h"
#include "modules/StepSelector.h"
#include "modules/StepValueBox.h"
#include "modules/StepValues.h"
#include "modules/pluginBounds.h"
#include "modules/sustain.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

// The window's parts as a user finds them, looked up by component ID anywhere below a scope (the editor, the
// module list, one panel, ...). A part that is missing, or not of the expected kind, fails the test at once.
class WindowPage
{
public:
    // Only a reference is kept, so the searched component must outlive the page.
    explicit WindowPage(juce::Component& searched) : scope(searched) {}

    // The part at a path of component IDs, each found below the one before: "module1/numberOfBeats".
    template <typename Part = juce::Component> Part& find(const juce::String& path) const
    {
        // An empty path has no IDs to follow, so it gives the scope itself if that is of the
        // wanted kind.
        juce::Component* found = &scope;
        for (const auto& id : juce::StringArray::fromTokens(path, "/", {}))
        {
            // The first match for an ID is final. If two parts share an ID and only the second
            // holds the next one in the path, the search still fails, so IDs early in a path need
            // to be unique or come first.
            found = below(*found, id);
            if (found == nullptr)
                throw std::runtime_error(("no part \"" + path + "\" in the window").toStdString());
        }

        // Only the last part's type is checked; the parts passed on the way may be of any kind.
        if (auto* part = dynamic_cast<Part*>(found))
            return *part;
        throw std::runtime_error(("the part \"" + path + "\" is of another kind").toStdString());
    }

    // The menu row and the base note.
    juce::Button& restartButton() const { return find<juce::Button>("restart"); }
    fillButton& fillSwitch() const { return find<fillButton>("fill"); }
    juce::Button& duplicateButton() const { return find<juce::Button>("duplicate"); }
    juce::Button& diceButton() const { return find<juce::Button>("dice"); }
    display& nameDisplay() const { return find<display>("name"); }
    fileButton& fileMenu() const { return find<fileButton>("file"); }
    juce::Button& saveButton() const { return find<juce::Button>("save"); }
    syncSwitch& syncToggle() const { return find<syncSwitch>("sync"); }
    noteSelector& noteButton() const { return find<noteSelector>("noteButton"); }
    // The text is a copy, so call again after a change to see the new name.
    juce::String noteName() const { return find<juce::Label>("noteButton/noteName").getText(); }
    channelButton& channelChoice() const { return find<channelButton>("channel"); }
    keysButton& keysChoice() const { return find<keysButton>("keys"); }
    juce::MidiKeyboardComponent& keyboard() const { return find<juce::MidiKeyboardComponent>("keyboard"); }

    // The row of panels.
    juce::Viewport& viewport() const { return find<juce::Viewport>("viewport"); }
    pluginBounds& moduleList() const { return find<pluginBounds>("moduleList"); }
    // With the default type the cast cannot fail, so only a missing part throws.
    juce::Component& addCard() const { return find("add"); }
    // The slot goes into the ID as it is: panel(2) looks for "module2". Use the result as the
    // scope of another WindowPage to reach the wheel or labels of that panel rather than of the
    // first one.
    BeatModule& panel(int slot) const { return find<BeatModule>("module" + juce::String(slot)); }

    // Within a panel (or the first panel below the scope).
    RhythmWheel& wheel() const { return find<RhythmWheel>("wheel"); }
    DotMenu& dotMenu() const { return find<DotMenu>("dotMenu"); }
    juce::Label& selectionLabel() const { return find<juce::Label>("selectionOfBeats"); }
    juce::Label& beatsLabel() const { return find<juce::Label>("numberOfBeats"); }
    juce::Label& barsLabel() const { return find<juce::Label>("numberOfBars"); }
    BeatSelector& beatSelector() const { return find<BeatSelector>("beatSelector"); }
    StepSelector& stepRow() const { return find<StepSelector>("stepRow"); }
    juce::Button& previousSteps() const { return find<juce::Button>("stepRow/previousSteps"); }
    juce::Button& nextSteps() const { return find<juce::Button>("stepRow/nextSteps"); }
    StepModifier& stepModifier() const { return find<StepModifier>("stepModifier"); }
    juce::String stepTitle() const { return find<juce::Label>("stepModifier/title").getText(); }
    StepCounter& noteBox() const { return find<StepCounter>("noteBox"); }
    juce::Label& noteLabel() const { return find<juce::Label>("noteBox/noteLabel"); }
    // The ID "up" serves both octave and semitone, so the group's ID has to come first in the
    // path.
    juce::Button& octaveUp() const { return find<juce::Button>("octave/up"); }
    juce::Button& octaveDown() const { return find<juce::Button>("octave/down"); }
    juce::Button& semitoneUp() const { return find<juce::Button>("semitone/up"); }
    juce::Button& semitoneDown() const { return find<juce::Button>("semitone/down"); }
    sustain& sustainToggle() const { return find<sustain>("sustain"); }
    StepValues& stepValues() const { return find<StepValues>("stepValues"); }
    StepValueBox& velocityBox() const { return find<StepValueBox>("stepValues/velocity"); }
    StepValueBox& lengthBox() const { return find<StepValueBox>("stepValues/length"); }
    // Velocity, length and chance each hold a part called "value"; the box before it in the path
    // tells them apart.
    juce::Label& velocityLabel() const { return find<juce::Label>("stepValues/velocity/value"); }
    juce::Label& lengthLabel() const { return find<juce::Label>("stepValues/length/value"); }
    juce::Button& allSteps() const { return find<juce::Button>("stepValues/allSteps"); }
    StepValueBox& chanceBox() const { return find<StepValueBox>("beatSelector/chance"); }
    juce::Label& chanceLabel() const { return find<juce::Label>("beatSelector/chance/value"); }
    ConditionChoice& conditionChoice() const { return find<ConditionChoice>("beatSelector/condition"); }
    StepLane& stepLane() const { return find<StepLane>("stepLane"); }

    // The slots of the row's panels on show, left to right.
    static std::vector<int> shownSlots(pluginBounds& list)
    {
        // X comes first in each pair, so that sorting the pairs orders them from left to right:
        // panels 5 at x 300 and 2 at x 0 give {2, 5}.
        std::vector<std::pair<int, int>> byX;
        // Goes through the list's 32 modules and takes a width of zero to mean not on show;
        // visibility flags are not looked at.
        for (int p = 0; p < 32; ++p)
            if (list.getModule(p).getWidth() > 0)
                byX.emplace_back(list.getModule(p).getX(), list.getModule(p).getRhythmNumber());
        std::sort(byX.begin(), byX.end());
        std::vector<int> slots;
        for (const auto& entry : byX)
            slots.push_back(entry.second);
        return slots;
    }

private:
    // Depth first, in the order the children were added.
    static juce::Component* below(juce::Component& parent, const juce::String& id)
    {
        // A child's whole subtree is searched before its next sibling, so a match deep in an
        // earlier child wins over a direct child added later. The parent's own ID is not compared.
        for (auto* child : parent.getChildren())
        {
            if (child->getComponentID() == id)
                return child;
            if (auto* deeper = below(*child, id))
                return deeper;
        }
        // Null sends the caller on to its next sibling; from the outermost call it becomes the
        // exception in find.
        return nullptr;
    }

    juce::Component& scope;
};
