#include "ProcessorHarness.h"
#include "ProjectChanges.h"
#include "StateFixture.h"

namespace
{
const juce::File fixtures{QUORVIN_FIXTURES_DIR};

using OutputChannel = StateFixture;

// The state's XML with the channel property set to `text` (or taken out).
std::string withChannel(QuorvinAudioProcessor& source, const juce::String& text, bool present = true)
{
    juce::MemoryBlock blob;
    source.getStateInformation(blob);
    auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), static_cast<int>(blob.getSize()));
    if (present)
        xml->setAttribute("channel", text);
    else
        xml->removeAttribute("channel");
    return xml->toString().toStdString();
}
} // namespace

// The channel travels with the host state and with preset files, exactly; a change marks the project
// changed; "new beat" keeps it, as it keeps Free or Sync.
TEST_F(OutputChannel, TravelsWithTheHostStateAndPresetFiles)
{
    EXPECT_EQ(processor.getOutputChannel(), 2) << "a new instance plays on channel 2, as notes always did";

    for (const int channel : {1, 5, 16})
    {
        SCOPED_TRACE(channel);
        {
            ProjectChanges host{processor};
            processor.setOutputChannel(channel);
            processor.setOutputChannel(channel);
            EXPECT_EQ(host.count, channel == 2 ? 0 : 1);
        }

        QuorvinAudioProcessor restored;
        restore(restored, stateOf(processor));
        EXPECT_EQ(restored.getOutputChannel(), channel);

        const auto preset = home.getChildFile("channel.qrvn");
        ASSERT_TRUE(processor.savePresetFile(preset));
        QuorvinAudioProcessor loaded;
        ASSERT_TRUE(loaded.loadPresetFile(preset));
        EXPECT_EQ(loaded.getOutputChannel(), channel);
    }

    processor.run(PatternReplacer::Command::newBeat);
    EXPECT_EQ(processor.getOutputChannel(), 16);
}

// Files and host states from before the channel was kept play on channel 2; a bad value is clamped to a
// channel, and reads back the same after another save.
TEST_F(OutputChannel, OlderFilesPlayOnChannelTwoAndBadValuesAreClamped)
{
    juce::MemoryBlock older;
    ASSERT_TRUE(fixtures.getChildFile("host-state.bin").loadFileAsData(older));
    processor.setOutputChannel(9);
    restore(processor, older);
    EXPECT_EQ(processor.getOutputChannel(), 2);

    processor.setOutputChannel(9);
    ASSERT_TRUE(processor.loadPresetFile(fixtures.getChildFile("plain-form.qrvn")));
    EXPECT_EQ(processor.getOutputChannel(), 2);

    struct Case
    {
        const char* text;
        bool present;
        int channel;
    };
    const Case cases[] = {{"", false, 2},
                          {"7", true, 7},
                          {"0", true, 1},
                          {"17", true, 16},
                          {"-3", true, 1},
                          {"abc", true, 1},
                          {"7.6", true, 8},
                          {"nan", true, 1},
                          {"1e30", true, 16},
                          {"-1e30", true, 1},
                          {"", true, 1},
                          {" 12 ", true, 12},
                          {"99999999999999999999", true, 16}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        QuorvinAudioProcessor source;
        source.setOutputChannel(9);
        const auto text = withChannel(source, c.text, c.present);

        QuorvinAudioProcessor fromHost;
        restore(fromHost, *juce::parseXML(text));
        EXPECT_EQ(fromHost.getOutputChannel(), c.channel);

        QuorvinAudioProcessor again;
        restore(again, stateOf(fromHost));
        EXPECT_EQ(again.getOutputChannel(), c.channel) << "the same after another save";

        const auto file = home.getChildFile("input.qrvn");
        ASSERT_TRUE(file.replaceWithText(text));
        QuorvinAudioProcessor fromFile;
        ASSERT_TRUE(fromFile.loadPresetFile(file));
        EXPECT_EQ(fromFile.getOutputChannel(), c.channel);
    }

    for (const int channel : {0, -4, 17, 1000})
    {
        processor.setOutputChannel(channel);
        EXPECT_EQ(processor.getOutputChannel(), channel < 1 ? 1 : 16) << channel;
    }
}

// Every note the plug-in writes leaves on the chosen channel, its note-offs too (when stopped as well);
// incoming MIDI keeps its own.
TEST(OutputChannelNotes, EveryNoteWrittenIsOnTheChosenChannel)
{
    for (const int channel : {1, 2, 7, 16})
    {
        SCOPED_TRACE(channel);
        ProcessorHarness host;
        host.processor.setOutputChannel(channel);

        juce::MidiBuffer incoming;
        incoming.addEvent(juce::MidiMessage::noteOn(3, 64, 0.5f), 10);
        incoming.addEvent(juce::MidiMessage::noteOff(3, 64), 20);
        host.process(512, incoming);
        host.processUntil(60000, 512); // module 0's first three steps
        host.playHead.playing = false;
        host.process(512);

        int ours = 0;
        for (const auto& event : host.events)
        {
            ASSERT_TRUE(event.message.isNoteOnOrOff());
            if (event.message.getNoteNumber() == 64)
            {
                EXPECT_EQ(event.message.getChannel(), 3) << "incoming MIDI passes through unchanged";
                continue;
            }
            EXPECT_EQ(event.message.getChannel(), channel);
            ++ours;
        }
        EXPECT_EQ(ours, 6) << "three steps of the first module, each on and off";
        EXPECT_EQ(host.soundingNotes(), 0);
    }
}
