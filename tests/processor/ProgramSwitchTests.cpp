#include "FactoryProgram.h"
#include "HostView.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>

namespace
{
using Mode = KeySettings::Mode;

std::optional<juce::int64> firstNoteOn(const ProcessorHarness& host, int note)
{
    for (const auto& event : host.notes(true))
        if (event.message.getNoteNumber() == note)
            return event.sample;
    return std::nullopt;
}

std::map<std::string, float> rawValues(QuorvinAudioProcessor& processor)
{
    std::map<std::string, float> values;
    for (const auto& id : processor.getParameterIds())
        values[id] = processor.rawValueOf(id)->load();
    return values;
}
} // namespace

// A program change through processBlock, on the input channel, from a one-bar pattern (Tresillo, 96000
// samples a loop at 120 BPM and 48 kHz) to one whose first note is 60: its first note plays at the loop's
// start, exactly, and the window's name shows it waiting until then. Once the message thread finishes the
// switch, the host has heard of every parameter whose value changed, and only of those (and of the window's
// notice), the program number and the name are the new pattern's, and the notes never hang.
TEST(ProgramSwitch, AtTheLoopStartThenTheHostHearsOfIt)
{
    const int from = factoryProgram("Tresillo 3+3+2");
    const int to = factoryProgram("Reordered Triplets 2-0-1");

    ProcessorHarness host;
    host.processor.setCurrentProgram(from);
    host.processor.setKeySettings({1, Mode::transpose, false});
    host.processor.finishPatternSwitch();
    const auto before = rawValues(host.processor);
    HostView view(host.processor);

    juce::MidiBuffer change;
    change.addEvent(juce::MidiMessage::programChange(1, to), 100);
    host.processUntil(30000, 512);
    host.process(512, change);
    EXPECT_EQ(host.processor.getWaitingPatternName(), "Reordered Triplets 2-0-1");
    EXPECT_FALSE(host.processor.finishPatternSwitch());
    host.processUntil(96000 + 300, 512);

    EXPECT_EQ(firstNoteOn(host, 60), 96000);
    EXPECT_EQ(host.processor.getWaitingPatternName(), "");
    EXPECT_TRUE(view.told.empty()) << "the audio thread tells the host nothing";

    ASSERT_TRUE(host.processor.finishPatternSwitch());
    EXPECT_EQ(host.processor.getCurrentProgram(), to);
    EXPECT_EQ(view.programsChanged, 1);
    EXPECT_EQ(host.processor.getPresetName(), "Reordered Triplets 2-0-1");

    const auto after = rawValues(host.processor);
    const auto& ids = host.processor.getParameterIds();
    const auto& parameters = host.processor.getParameters();
    int index = 0, changed = 0;
    for (const auto& id : ids)
    {
        SCOPED_TRACE(id);
        const bool differs = before.at(id) != after.at(id);
        const bool notice = id == ParameterIds::loadSaveState;
        changed += differs ? 1 : 0;
        EXPECT_EQ(view.told.count(index) > 0, differs || notice);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(parameters[index]);
        EXPECT_EQ(parameter->getValue(), parameter->convertTo0to1(after.at(id)));
        ++index;
    }
    EXPECT_GT(changed, 10);

    // The host's state is the new pattern, the keys kept.
    juce::MemoryBlock state;
    host.processor.getStateInformation(state);
    QuorvinAudioProcessor restored;
    restored.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    EXPECT_EQ(restored.getPresetName(), "Reordered Triplets 2-0-1");
    EXPECT_EQ(restored.getCurrentProgram(), to);
    EXPECT_EQ(rawValues(restored), after);
    EXPECT_EQ(restored.getKeySettings().mode, Mode::transpose);

    host.playHead.playing = false;
    host.process(512);
    EXPECT_EQ(host.soundingNotes(), 0);
}

// Stopped, a program change switches at once; the window's own choice cancels one waiting; keys off, a
// program change passes on and switches nothing.
TEST(ProgramSwitch, StoppedCancelledAndOff)
{
    const int from = factoryProgram("Tresillo 3+3+2");
    const int to = factoryProgram("Reordered Triplets 2-0-1");
    const int other = factoryProgram("Son Clave 3-2");
    juce::MidiBuffer change;
    change.addEvent(juce::MidiMessage::programChange(1, to), 10);

    {
        ProcessorHarness host;
        host.processor.setCurrentProgram(from);
        host.processor.setKeySettings({0, Mode::hold, false});
        host.playHead.playing = false;
        host.process(512, change);
        EXPECT_TRUE(host.processor.finishPatternSwitch());
        EXPECT_EQ(host.processor.getPresetName(), "Reordered Triplets 2-0-1");
        EXPECT_TRUE(host.notes(true).empty());
    }
    {
        ProcessorHarness host;
        host.processor.setCurrentProgram(from);
        host.processor.setKeySettings({0, Mode::transpose, false});
        host.process(512, change);
        EXPECT_EQ(host.processor.getWaitingPatternName(), "Reordered Triplets 2-0-1");
        host.processor.setCurrentProgram(other);
        host.processUntil(3 * 96000, 512);
        EXPECT_EQ(host.processor.getWaitingPatternName(), "");
        EXPECT_FALSE(host.processor.finishPatternSwitch());
        EXPECT_EQ(host.processor.getPresetName(), "Son Clave 3-2");
        EXPECT_EQ(firstNoteOn(host, 60), std::nullopt);
    }
    {
        ProcessorHarness host;
        host.processor.setCurrentProgram(from);
        host.process(512, change);
        host.processUntil(3 * 96000, 512);
        EXPECT_FALSE(host.processor.finishPatternSwitch());
        EXPECT_EQ(host.processor.getPresetName(), "Tresillo 3+3+2");
        EXPECT_TRUE(std::any_of(host.events.begin(), host.events.end(),
                                [](const HostedEvent& e)
                                { return e.message.isProgramChange() && e.sample == 10; }));
    }
}
