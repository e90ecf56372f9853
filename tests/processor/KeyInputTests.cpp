#include "ProcessorHarness.h"
#include "ProjectChanges.h"
#include "StateFixture.h"

#include <vector>

static std::ostream& operator<<(std::ostream& out, const KeySettings& s)
{
    return out << "channel " << s.channel << ", mode " << static_cast<int>(s.mode) << ", velocity "
               << s.followsVelocity;
}

namespace
{
using Mode = KeySettings::Mode;
using KeyInput = StateFixture;

// The state's XML with the keys' attributes set as given (an empty name leaves it out).
std::string withKeys(QuorvinAudioProcessor& source, const char* channel, const char* mode,
                     const char* velocity)
{
    juce::MemoryBlock blob;
    source.getStateInformation(blob);
    auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), static_cast<int>(blob.getSize()));
    const std::pair<const char*, const char*> attributes[] = {
        {"inputChannel", channel}, {"keyMode", mode}, {"keyVelocity", velocity}};
    for (const auto& [name, value] : attributes)
        if (value != nullptr)
            xml->setAttribute(name, value);
        else
            xml->removeAttribute(name);
    return xml->toString().toStdString();
}
} // namespace

// The keys' settings travel with the host state and with preset files, as the output channel does; a change
// marks the project changed once; "new beat" and a factory program keep them.
TEST_F(KeyInput, SettingsTravelWithTheHostStateAndPresetFiles)
{
    EXPECT_EQ(processor.getKeySettings(), KeySettings{}) << "any channel, off, no velocity";

    for (const auto& settings : {KeySettings{5, Mode::hold, true}, KeySettings{16, Mode::retrigger, false},
                                 KeySettings{0, Mode::transpose, true}})
    {
        SCOPED_TRACE(testing::Message() << settings);
        {
            ProjectChanges host{processor};
            processor.setKeySettings(settings);
            processor.setKeySettings(settings);
            EXPECT_EQ(host.count, 1);
        }

        expectKeptByStateAndPresetFile([](QuorvinAudioProcessor& p) { return p.getKeySettings(); }, settings);
    }

    const KeySettings chosen{3, Mode::hold, true};
    processor.setKeySettings(chosen);
    processor.run(PatternReplacer::Command::newBeat);
    EXPECT_EQ(processor.getKeySettings(), chosen);
    processor.setCurrentProgram(1);
    EXPECT_EQ(processor.getKeySettings(), chosen);
}

// A host state from before the settings plays with the defaults; a preset file sets only those it names; a
// bad value reads as its default.
TEST_F(KeyInput, OlderStatesPlayWithTheDefaultsFilesSetWhatTheyNameAndBadValuesReadAsDefaults)
{
    struct Case
    {
        const char* channel;
        const char* mode;
        const char* velocity;
        KeySettings fromHost; // the file's reading, from a processor set to {9, transpose, velocity}
        KeySettings fromFile;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, {}, {9, Mode::transpose, true}},
        {"4", nullptr, nullptr, {4, Mode::off, false}, {4, Mode::transpose, true}},
        {nullptr, "hold", "0", {0, Mode::hold, false}, {9, Mode::hold, false}},
        {"17", "sideways", "yes", {}, {0, Mode::off, false}},
        {"-1", "retrigger", "1", {0, Mode::retrigger, true}, {0, Mode::retrigger, true}},
        {"nan", "", "", {}, {0, Mode::off, false}},
        {"15.6", "transpose", "1", {16, Mode::transpose, true}, {16, Mode::transpose, true}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.channel ? c.channel : "-") << " " << (c.mode ? c.mode : "-"));
        const auto text = withKeys(processor, c.channel, c.mode, c.velocity);

        QuorvinAudioProcessor fromHost;
        fromHost.setKeySettings({9, Mode::transpose, true});
        restore(fromHost, *juce::parseXML(text));
        EXPECT_EQ(fromHost.getKeySettings(), c.fromHost);

        const auto file = home.getChildFile("input.qrvn");
        ASSERT_TRUE(file.replaceWithText(text));
        QuorvinAudioProcessor fromFile;
        fromFile.setKeySettings({9, Mode::transpose, true});
        ASSERT_TRUE(fromFile.loadPresetFile(file));
        EXPECT_EQ(fromFile.getKeySettings(), c.fromFile);
    }
}

// The keys and program changes taken for control (on the input channel, in a mode) are left out of what
// passes on; every other message passes unchanged, in order, at its sample. The pattern's notes follow the
// keys.
TEST(KeyInputMidi, ControlKeysAreTakenEverythingElsePassesInOrder)
{
    for (const auto mode : {Mode::off, Mode::transpose, Mode::hold})
    {
        SCOPED_TRACE(static_cast<int>(mode));
        ProcessorHarness host;
        host.processor.setOutputChannel(16);
        host.processor.setKeySettings({1, mode, false});

        const std::vector<std::pair<juce::MidiMessage, bool>> incoming{
            {juce::MidiMessage::controllerEvent(1, 7, 90), false},
            {juce::MidiMessage::noteOn(1, 43, 0.5f), true},
            {juce::MidiMessage::pitchWheel(1, 9000), false},
            {juce::MidiMessage::noteOn(2, 50, 0.5f), false},
            {juce::MidiMessage::programChange(1, 3), true},
            {juce::MidiMessage::programChange(2, 5), false},
            {juce::MidiMessage::noteOn(1, 47, 0.5f), true},
            {juce::MidiMessage::noteOff(2, 50), false},
            {juce::MidiMessage::aftertouchChange(1, 43, 20), false}};
        const int samples[] = {0, 10, 10, 20, 30, 30, 30, 40, 500};
        juce::MidiBuffer buffer;
        for (std::size_t i = 0; i < incoming.size(); ++i)
            buffer.addEvent(incoming[i].first, samples[i]);
        host.process(512, buffer);
        host.processUntil(48000, 512);

        std::vector<std::pair<juce::int64, juce::String>> passed, expected;
        std::vector<int> ours;
        for (const auto& event : host.events)
            if (event.message.getChannel() == 16)
            {
                if (event.message.isNoteOn())
                    ours.push_back(event.message.getNoteNumber());
            }
            else
                passed.emplace_back(event.sample, juce::String::toHexString(event.message.getRawData(),
                                                                            event.message.getRawDataSize()));
        for (std::size_t i = 0; i < incoming.size(); ++i)
            if (mode == Mode::off || !incoming[i].second)
                expected.emplace_back(samples[i],
                                      juce::String::toHexString(incoming[i].first.getRawData(),
                                                                incoming[i].first.getRawDataSize()));
        EXPECT_EQ(passed, expected);

        // Module 0's first two steps: the keys come after the first one's sample.
        const std::vector<int> asWritten{36, 36};
        const std::vector<int> moved{36, 47};
        const std::vector<int> held{47};
        EXPECT_EQ(ours, mode == Mode::off ? asWritten : mode == Mode::transpose ? moved : held);
    }
}

// Bypassed, everything passes on; a key held from before is let go meanwhile, and one pressed meanwhile
// passes on with its note-off after the bypass.
TEST(KeyInputMidi, BypassedEverythingPassesAndNoKeyHangs)
{
    ProcessorHarness host;
    host.processor.setKeySettings({KeySettings::anyChannel, Mode::hold, false});

    juce::MidiBuffer before;
    before.addEvent(juce::MidiMessage::noteOn(1, 40, 0.5f), 0);
    host.process(512, before);

    juce::MidiBuffer during;
    during.addEvent(juce::MidiMessage::noteOff(1, 40), 5);
    during.addEvent(juce::MidiMessage::noteOn(1, 41, 0.5f), 6);
    juce::AudioBuffer<float> audio(2, 512);
    host.processor.processBlockBypassed(audio, during);
    int passedOn = 0;
    for (const auto metadata : during)
        passedOn += metadata.getMessage().getChannel() == 1 ? 1 : 0;
    EXPECT_EQ(passedOn, 2) << "both passed on, beside the note-off of ours the bypass ends";

    juce::MidiBuffer after;
    after.addEvent(juce::MidiMessage::noteOff(1, 41), 0);
    host.process(512, after);
    host.processUntil(96000, 512);

    int passedOffs = 0;
    int ours = 0;
    for (const auto& event : host.events)
    {
        passedOffs += event.message.isNoteOff() && event.message.getNoteNumber() == 41 ? 1 : 0;
        ours += event.message.isNoteOn() && event.message.getChannel() == 2 ? 1 : 0;
    }
    EXPECT_EQ(passedOffs, 1) << "the key pressed while bypassed is let go in the synth too";
    EXPECT_EQ(ours, 1) << "no key is held after the bypass: only the first block's note played";
    EXPECT_EQ(host.processor.getKeySettings().mode, Mode::hold);
}

// The keys are read with the transport stopped too: a key held before the start plays the pattern from its
// first step, and one let go while stopped leaves it silent.
TEST(KeyInputMidi, KeysAreReadWithTheTransportStopped)
{
    ProcessorHarness host;
    host.processor.setKeySettings({KeySettings::anyChannel, Mode::hold, false});
    const auto keyBlock = [&](const juce::MidiMessage& key)
    {
        juce::MidiBuffer buffer;
        buffer.addEvent(key, 3);
        host.process(512, buffer);
    };

    host.playHead.playing = false;
    keyBlock(juce::MidiMessage::noteOn(1, 40, 0.5f));
    host.playHead.playing = true;
    host.process(512);
    host.playHead.playing = false;
    keyBlock(juce::MidiMessage::noteOff(1, 40));
    host.playHead.playing = true;
    host.processUntil(200000, 512);

    std::vector<std::pair<bool, int>> notes;
    for (const auto& event : host.events)
        notes.emplace_back(event.message.isNoteOn(), event.message.getNoteNumber());
    EXPECT_EQ(notes, (std::vector<std::pair<bool, int>>{{true, 40}, {false, 40}}))
        << "the first step under the key, ended by the stop; no key passed on, nothing played after";
}
