#include "PatternSpread.h"
#include "PluginHost.h"
#include "engine/ParameterFamilies.h"

#include <gtest/gtest.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <array>
#include <cmath>
#include <set>

namespace
{
const juce::File bundle{QUORVIN_VST3_PATH};

std::unique_ptr<PluginHost> loadQuorvin(double sampleRate = 48000.0, int maximumBlock = 2048)
{
    juce::String error;
    auto host = PluginHost::load(bundle, sampleRate, maximumBlock, error);
    EXPECT_NE(host, nullptr) << error;
    return host;
}

// The plug-in's VST3 component, as the host talks to it.
Steinberg::Vst::IComponent* componentOf(PluginHost& host)
{
    struct ComponentOf : juce::ExtensionsVisitor
    {
        Steinberg::Vst::IComponent* component = nullptr;
        void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
    } visitor;
    host.plugin().getExtensions(visitor);
    return visitor.component;
}

// The component's own state inside the state blob that JUCE's hosting keeps for a project.
juce::MemoryBlock componentStateOf(juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock blob;
    plugin.getStateInformation(blob);
    juce::MemoryBlock state;
    if (const auto xml =
            juce::AudioProcessor::getXmlFromBinary(blob.getData(), static_cast<int>(blob.getSize())))
        if (const auto* component = xml->getChildByName("IComponent"))
            state.fromBase64Encoding(component->getAllSubText());
    return state;
}

// Restores a component state the way a project reload does: the component reads it, then the controller
// takes its values from the component.
void restoreComponentState(juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    juce::XmlElement xml{"VST3PluginState"};
    xml.createNewChildElement("IComponent")->addTextElement(state.toBase64Encoding());
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary(xml, blob);
    plugin.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
}

// The VST3 client publishes each parameter under a hash of its ID, with the top bit cleared.
juce::String vst3IdOf(const std::string& id)
{
    return juce::String(static_cast<juce::uint32>(juce::String(id).hashCode()) & 0x7fffffffu);
}
} // namespace

TEST(HostedPlugin, LoadsAsAMidiEffectWithoutBuses)
{
    auto host = loadQuorvin();
    ASSERT_NE(host, nullptr);
    const auto report = host->report();

    EXPECT_EQ(report.name, "Quorvin");
    EXPECT_EQ(report.vendor, "Brackenhollow");
    EXPECT_EQ(report.version, "1.0.0");
    EXPECT_TRUE(report.category.contains("Fx")) << report.category;
    EXPECT_TRUE(report.acceptsMidi);
    EXPECT_TRUE(report.producesMidi);
    EXPECT_EQ(report.inputBuses, 0);
    EXPECT_EQ(report.outputBuses, 0);

    // One program, published as a program list, whose program carries a name.
    auto* component = componentOf(*host);
    ASSERT_NE(component, nullptr);
    Steinberg::Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ(component->queryInterface(Steinberg::Vst::IUnitInfo::iid, reinterpret_cast<void**>(&units)),
              Steinberg::kResultOk);
    ASSERT_EQ(units->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list{};
    ASSERT_EQ(units->getProgramListInfo(0, list), Steinberg::kResultTrue);
    EXPECT_EQ(list.programCount, 1);
    Steinberg::Vst::String128 name{};
    ASSERT_EQ(units->getProgramName(list.id, 0, name), Steinberg::kResultTrue);
    EXPECT_EQ(
        juce::String(juce::CharPointer_UTF16(reinterpret_cast<juce::CharPointer_UTF16::CharType*>(name))),
        "Default");
    units->release();
}

TEST(HostedPlugin, PublishesItsParametersInOrderWithRangesAndDefaults)
{
    auto host = loadQuorvin();
    ASSERT_NE(host, nullptr);
    const auto& parameters = host->plugin().getParameters();

    // Ours, then the client's bypass and its hidden MIDI-controller parameters.
    ASSERT_EQ(parameters.size(), ParameterFamilies::totalCount + 1 + 2080);

    std::vector<std::string> ids;
    std::vector<const ParameterFamily*> families;
    ParameterFamilies::forEachParameter([&](const ParameterFamily& family, const std::string& id, int)
                                        { ids.push_back(id), families.push_back(&family); });

    std::set<juce::String> distinct;
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        auto* p = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameters[static_cast<int>(i)]);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->getParameterID(), vst3IdOf(ids[i])) << ids[i];
        ASSERT_EQ(p->getName(100), families[i]->name) << ids[i];
        distinct.insert(p->getParameterID());
    }
    EXPECT_EQ(distinct.size(), ids.size()) << "no two IDs share a VST3 parameter number";
    EXPECT_EQ(ids[0], "loadSaveState");
    EXPECT_EQ(ids[5], "numberOfBeats0");
    EXPECT_EQ(ids[165], "BeatOnOffR0B1");
    EXPECT_EQ(ids.back(), "SustainR31B32");

    struct Case
    {
        int index;
        float normalisedDefault;
        int steps; // as the host sees them: 0x7fffffff for continuous
    };
    const Case cases[] = {
        {0, 0.0f, 2},                  // loadSaveState: 0 to 1, step 1
        {2, 35.0f / 126.0f, 127},      // midiNoteNumber 36 of 1 to 127
        {5, 3.0f / 31.0f, 0x7fffffff}, // numberOfBeats0 4 of 1 to 32, continuous
        {9, 0.0f, 33},                 // moduleReadOrder0 0 of 0 to 32
        {167, 0.5f, 0x7fffffff},       // noteLengthR0B1
        {168, 0.5f, 25},               // SemitoneR0B1 0 of -12 to 12
        {169, 0.5f, 9},                // OctaveR0B1 0 of -4 to 4
    };
    for (const auto& c : cases)
    {
        auto* p = parameters[c.index];
        EXPECT_NEAR(p->getDefaultValue(), c.normalisedDefault, 1e-6)
            << ids[static_cast<std::size_t>(c.index)];
        EXPECT_EQ(p->getNumSteps(), c.steps) << ids[static_cast<std::size_t>(c.index)];
    }
}

TEST(HostedPlugin, IncomingMidiPassesThroughUnchanged)
{
    auto host = loadQuorvin();
    ASSERT_NE(host, nullptr);
    host->transport().playing = false;

    struct Sent
    {
        juce::MidiMessage message;
        int offset;
    };
    const Sent sent[] = {
        {juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(90)), 60},
        {juce::MidiMessage::controllerEvent(1, 7, 100), 110},
        {juce::MidiMessage::pitchWheel(1, 12000), 160},
        {juce::MidiMessage::channelPressureChange(1, 40), 210},
        {juce::MidiMessage::noteOff(1, 60, static_cast<juce::uint8>(0)), 260},
        {juce::MidiMessage::noteOn(1, 62, static_cast<juce::uint8>(70)), 260},
    };
    juce::MidiBuffer incoming;
    for (const auto& s : sent)
        incoming.addEvent(s.message, s.offset);

    host->processBlock(512, incoming);
    host->processBlock(512);

    // Notes keep their samples and order. Controllers, pitch bend and aftertouch travel through VST3 as
    // parameter changes, which JUCE's client turns back into MIDI at the start of the block.
    const auto& events = host->events();
    ASSERT_EQ(events.size(), std::size(sent));
    std::vector<HostedEvent> notes;
    for (const auto& event : events)
    {
        if (event.message.isNoteOnOrOff())
            notes.push_back(event);
        else
            EXPECT_EQ(event.sample, 0) << event.message.getDescription();
    }

    std::size_t nextNote = 0;
    for (const auto& s : sent)
    {
        const auto matches = [&s](const HostedEvent& e)
        { return e.message.getDescription() == s.message.getDescription(); };
        EXPECT_EQ(std::count_if(events.begin(), events.end(), matches), 1) << s.message.getDescription();

        if (s.message.isNoteOnOrOff())
        {
            ASSERT_LT(nextNote, notes.size());
            EXPECT_EQ(notes[nextNote].message.getDescription(), s.message.getDescription());
            EXPECT_EQ(notes[nextNote++].sample, s.offset);
        }
    }
}

TEST(HostedPlugin, DefaultPatternKeepsSampleAccurateTimeOverManyLoops)
{
    const std::vector<int> blockSizes{1, 7, 64, 333, 512, 2048};

    for (const double sampleRate : {44100.0, 48000.0})
    {
        for (const double bpm : {120.0, 133.0})
        {
            SCOPED_TRACE(testing::Message() << sampleRate << " Hz, " << bpm << " BPM");
            auto host = loadQuorvin(sampleRate);
            ASSERT_NE(host, nullptr);
            host->transport().bpm = bpm;

            const double samplesPerBeat = 60.0 / bpm * sampleRate; // a step of the default pattern
            const auto loops = 20;
            host->play(static_cast<juce::int64>(loops * 12 * samplesPerBeat) - 10, blockSizes);

            const auto ons = notesOf(host->events(), true);
            const auto offs = notesOf(host->events(), false);
            ASSERT_EQ(ons.size(), static_cast<std::size_t>(loops * 12));
            ASSERT_EQ(offs.size(), ons.size());

            for (std::size_t k = 0; k < ons.size(); ++k)
            {
                const double exactOn = static_cast<double>(k) * samplesPerBeat;
                ASSERT_LE(std::abs(static_cast<double>(ons[k].sample) - exactOn), 1.0) << "note-on " << k;
                ASSERT_LE(std::abs(static_cast<double>(offs[k].sample) - (exactOn + samplesPerBeat / 2)), 1.0)
                    << "note-off " << k;
                ASSERT_EQ(ons[k].message.getChannel(), 2);
                ASSERT_EQ(ons[k].message.getNoteNumber(), 36);
            }

            // A stop in the middle of a note: its note-off comes with the first stopped block.
            host->clearEvents();
            host->play(static_cast<juce::int64>(samplesPerBeat / 4), blockSizes);
            host->transport().playing = false;
            host->processBlock(512);
            std::array<bool, 128> sounding{};
            for (const auto& event : host->events())
                if (event.message.isNoteOnOrOff())
                    sounding[static_cast<std::size_t>(event.message.getNoteNumber())] =
                        event.message.isNoteOn();
            for (bool note : sounding)
                EXPECT_FALSE(note) << "a note is left sounding after the stop";
        }
    }
}

TEST(HostedPlugin, StateBlobCarriesThePatternToAnotherInstance)
{
    auto first = loadQuorvin();
    auto second = loadQuorvin();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const auto& firstParameters = first->plugin().getParameters();
    const auto& secondParameters = second->plugin().getParameters();

    // A spread of values through the host's own parameter interface; no leading silence and a middle base
    // note, so the loop plays.
    int index = 0;
    PatternSpread::apply(
        [&](const std::string& id, float value, const ParameterFamily& family)
        {
            const auto playable = id == ParameterIds::barOffset        ? 0.0f
                                  : id == ParameterIds::midiNoteNumber ? 60.0f
                                                                       : value;
            firstParameters[index++]->setValue((playable - family.minimum) /
                                               (family.maximum - family.minimum));
        });

    juce::MemoryBlock blob;
    first->plugin().getStateInformation(blob);
    second->plugin().setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));

    int mismatches = 0;
    for (int i = 0; i < ParameterFamilies::totalCount; ++i)
        if (std::abs(secondParameters[i]->getValue() - firstParameters[i]->getValue()) > 1.0e-6f &&
            ++mismatches <= 5)
            ADD_FAILURE() << firstParameters[i]->getName(100) << " " << i << ": "
                          << secondParameters[i]->getValue() << " instead of "
                          << firstParameters[i]->getValue();
    EXPECT_EQ(mismatches, 0);

    // Both instances play the same notes at the same samples.
    for (auto* host : {first.get(), second.get()})
    {
        host->transport().playing = true;
        host->play(16 * 96000, {512});
    }

    ASSERT_GT(notesOf(first->events(), true).size(), 0u);
    ASSERT_EQ(first->events().size(), second->events().size());
    for (std::size_t i = 0; i < first->events().size(); ++i)
    {
        const auto& a = first->events()[i];
        const auto& b = second->events()[i];
        ASSERT_EQ(a.sample, b.sample) << i;
        ASSERT_EQ(a.message.getDescription(), b.message.getDescription()) << i;
    }
}

TEST(HostedPlugin, EditorOpensAtItsSizeAndClosesRepeatedly)
{
    auto host = loadQuorvin();
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(host->plugin().hasEditor());

    for (int i = 0; i < 10; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor{host->plugin().createEditorIfNeeded()};
        ASSERT_NE(editor, nullptr);

        juce::Component window;
        window.setBounds(0, 0, 1000, 500);
        window.addAndMakeVisible(*editor);
        window.addToDesktop(0);
        window.setVisible(true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(100);

        EXPECT_EQ(editor->getWidth(), 1000) << i;
        EXPECT_EQ(editor->getHeight(), 500) << i;

        // The plug-in's view goes first, while the window that embeds it still exists.
        editor.reset();
        window.removeFromDesktop();
    }
}

// The client's own trailer ends a component state: the private data's size in 8 bytes, then its identifier.
// A state whose size field no longer fits the state is refused whole, without reading past it; a size
// that still fits leaves the pattern either untouched or loaded intact.
TEST(HostedPlugin, CorruptPrivateDataSizeInAComponentStateIsRefused)
{
    auto host = loadQuorvin();
    ASSERT_NE(host, nullptr);
    auto& plugin = host->plugin();
    auto* numberOfBeats = plugin.getParameters()[5];
    numberOfBeats->setValue(0.5f);
    const auto saved = componentStateOf(plugin);

    const juce::String identifier{"JUCEPrivateData"};
    const auto identifierLength = static_cast<std::size_t>(identifier.length());
    ASSERT_GT(saved.getSize(), identifierLength + 8);
    const auto* bytes = static_cast<const char*>(saved.getData());
    ASSERT_EQ(juce::String(bytes + saved.getSize() - identifierLength, identifierLength), identifier);
    const auto sizeField = saved.getSize() - identifierLength - 8;

    struct Case
    {
        juce::MemoryBlock state;
        bool fits; // the corrupt size still lies within the state
    };
    std::vector<Case> cases;
    for (const int bit : {3, 12, 31, 40, 63})
    {
        auto state = saved;
        static_cast<unsigned char*>(state.getData())[sizeField + static_cast<std::size_t>(bit / 8)] ^=
            static_cast<unsigned char>(1u << (bit % 8));
        cases.push_back({state, bit < 16});
    }
    juce::MemoryBlock fixture; // saved by an earlier build, bit 40 flipped
    ASSERT_TRUE(juce::File{QUORVIN_FIXTURES_DIR}
                    .getChildFile("corrupt-private-size.vst3state")
                    .loadFileAsData(fixture));
    cases.push_back({fixture, false});

    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        numberOfBeats->setValue(0.25f);
        restoreComponentState(plugin, cases[i].state);
        const auto value = numberOfBeats->getValue();
        if (cases[i].fits)
            EXPECT_TRUE(value == 0.25f || std::abs(value - 0.5f) < 1.0e-6f) << "state " << i << ": " << value;
        else
            EXPECT_EQ(value, 0.25f) << "state " << i << " changed the pattern";
    }

    // The instance still works: the saved state loads, and the loop plays.
    restoreComponentState(plugin, saved);
    EXPECT_NEAR(numberOfBeats->getValue(), 0.5f, 1.0e-6f);
    host->transport().playing = true;
    host->play(48000, {512});
    EXPECT_FALSE(notesOf(host->events(), true).empty());
}

// A host that starts rolling 768 samples before its time zero, as a DAW compensating latency does. Following
// the host, the loop's first note is on the host's zero; free running, it opens the first playing block.
TEST(HostedPlugin, SyncPutsTheFirstNoteOnTheHostsZero)
{
    for (const bool followsHost : {true, false})
    {
        auto host = loadQuorvin();
        ASSERT_NE(host, nullptr);
        ASSERT_TRUE(host->setQuorvinFollowsHost(followsHost));
        host->transport().startPpq = -768.0 / 24000.0;
        host->play(3 * 96000, {512});

        const auto ons = notesOf(host->events(), true);
        ASSERT_EQ(ons.size(), 12u) << followsHost;
        for (std::size_t i = 0; i < ons.size(); ++i)
            EXPECT_EQ(ons[i].sample, static_cast<juce::int64>(i) * 24000 + (followsHost ? 768 : 0))
                << followsHost;
    }
}
