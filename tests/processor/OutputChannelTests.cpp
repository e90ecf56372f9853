#include "ProcessorHarness.h"
#include "ProjectChanges.h"
#include "StateFixture.h"

#include <functional>
#include <map>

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

        expectKeptByStateAndPresetFile([](QuorvinAudioProcessor& p) { return p.getOutputChannel(); },
                                       channel);
    }

    processor.run(PatternReplacer::Command::newBeat);
    EXPECT_EQ(processor.getOutputChannel(), 16);
}

// Host states from before the channel was kept play on channel 2; a preset file without one (every factory
// file, every file from before) keeps the channel playing, as a factory program does; a bad value is clamped
// to a channel, and reads back the same after another save.
TEST_F(OutputChannel, OlderStatesPlayOnChannelTwoFilesWithoutOneKeepItAndBadValuesAreClamped)
{
    juce::MemoryBlock older;
    ASSERT_TRUE(fixtures.getChildFile("host-state.bin").loadFileAsData(older));
    processor.setOutputChannel(9);
    restore(processor, older);
    EXPECT_EQ(processor.getOutputChannel(), 2);

    processor.setOutputChannel(9);
    ASSERT_TRUE(processor.loadPresetFile(fixtures.getChildFile("plain-form.qrvn")));
    EXPECT_EQ(processor.getOutputChannel(), 9);
    ASSERT_TRUE(
        processor.loadPresetFile(juce::File{QUORVIN_PRESETS_DIR}.getChildFile("Seven Eight 2+2+3.qrvn")));
    EXPECT_EQ(processor.getOutputChannel(), 9) << "a factory file, as the factory program";
    processor.setCurrentProgram(1);
    EXPECT_EQ(processor.getOutputChannel(), 9);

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

// A new channel never hangs a note: what sounds when the channel changes ends on the channel it began on, and
// every note begun later plays on the new one; so for the window's choice, a host restore and a preset file
// that carry another channel.
TEST(OutputChannelNotes, ANoteSoundingWhenTheChannelChangesEndsOnItsOwnChannel)
{
    TemporaryHome home;
    QuorvinAudioProcessor carrier;
    carrier.setOutputChannel(11);
    juce::MemoryBlock restoredState;
    carrier.getStateInformation(restoredState);
    carrier.setOutputChannel(5);
    const auto presetFile = home.folder.getChildFile("channel five.qrvn");
    ASSERT_TRUE(carrier.savePresetFile(presetFile));

    struct Case
    {
        const char* name;
        std::function<void(QuorvinAudioProcessor&)> change;
        int channel;
    };
    const Case cases[] = {
        {"chosen in the window", [](QuorvinAudioProcessor& p) { p.setOutputChannel(7); }, 7},
        {"a host restore",
         [&](QuorvinAudioProcessor& p)
         { p.setStateInformation(restoredState.getData(), static_cast<int>(restoredState.getSize())); },
         11},
        {"a preset file", [&](QuorvinAudioProcessor& p) { ASSERT_TRUE(p.loadPresetFile(presetFile)); }, 5},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProcessorHarness host;
        for (int slot = 0; slot < 3; ++slot)
            for (int step = 1; step <= 4; ++step)
                host.setRaw(ParameterIds::beat(ParameterIds::noteLength, slot, step), 1.0f);

        // Halfway through the second step, whose note sounds to the end of it.
        host.processUntil(18000, 512);
        ASSERT_EQ(host.soundingNotes(), 1);
        const auto changedAt = host.runner.processed;
        c.change(host.processor);
        host.processUntil(changedAt + 96000, 512);
        host.playHead.playing = false;
        host.process(512);

        std::map<std::pair<int, int>, bool> sounding; // {channel, note}
        int laterNotes = 0;
        for (const auto& event : host.events)
        {
            const auto& message = event.message;
            auto& note = sounding[{message.getChannel(), message.getNoteNumber()}];
            EXPECT_NE(message.isNoteOn(), note)
                << (message.isNoteOn() ? "a note-on of a sounding note" : "a note-off of a silent note")
                << " on channel " << message.getChannel() << " at " << event.sample;
            note = message.isNoteOn();

            if (message.isNoteOn() && event.sample >= changedAt)
            {
                EXPECT_EQ(message.getChannel(), c.channel)
                    << "a note begun after the change, at " << event.sample;
                ++laterNotes;
            }
        }
        EXPECT_GE(laterNotes, 4);
        for (const auto& [note, on] : sounding)
            EXPECT_FALSE(on) << "left sounding: channel " << note.first << ", note " << note.second;
    }
}
