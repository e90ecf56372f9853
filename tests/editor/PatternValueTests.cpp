#include "TestFamilies.h"
#include "editor/PluginEditor.h"
#include "modules/StoredValues.h"
#include "modules/WindowEdits.h"

#include <gtest/gtest.h>

// A value kept only in the pattern (TestFamilies' chance) goes the one way every edit goes: the window finds
// it as it finds the host's parameters, stores it through WindowEdits, and undoes and redoes it; the host
// hears nothing of it, neither a change nor a gesture.
TEST(PatternValue, IsEditedAndUndoneInTheWindowAndNeverToldToTheHost)
{
    QuorvinAudioProcessor processor{TestFamilies::nextFormat()};

    struct HostSide : juce::AudioProcessorListener
    {
        int heard = 0;
        void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override { ++heard; }
        void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override { ++heard; }
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    } host;
    processor.addListener(&host);

    {
        std::unique_ptr<QuorvinAudioProcessorEditor> editor{
            dynamic_cast<QuorvinAudioProcessorEditor*>(processor.createEditorIfNeeded())};
        ASSERT_NE(editor, nullptr);

        const auto id = ParameterIds::beat(TestFamilies::chanceBase, 2, 5);
        auto* chance = storedValuesOf(processor.getValueTreeState())(id);
        ASSERT_NE(chance, nullptr);
        EXPECT_EQ(chance, processor.rawValueOf(id)) << "the window's value is the one the pattern saves";

        // Any control of the window stores as this one does.
        juce::Component control;
        editor->addAndMakeVisible(control);
        WindowEdits::store(control, *chance, 0.3f);
        processor.getEditHistory().endGesture();
        EXPECT_EQ(chance->load(), 0.3f);

        ASSERT_TRUE(editor->undo());
        EXPECT_EQ(chance->load(), 1.0f);
        ASSERT_TRUE(editor->redo());
        EXPECT_EQ(chance->load(), 0.3f);

        juce::MemoryBlock blob;
        processor.getStateInformation(blob);
        QuorvinAudioProcessor restored{TestFamilies::nextFormat()};
        restored.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
        EXPECT_EQ(restored.rawValueOf(id)->load(), 0.3f) << "saved with the host's state";
        editor->removeChildComponent(&control);
    }

    processor.removeListener(&host);
    EXPECT_EQ(host.heard, 0);
}
