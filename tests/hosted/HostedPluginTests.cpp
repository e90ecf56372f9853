#include "EnginePlayer.h"
#include "Lv2WindowHost.h"
#include "PatternSpread.h"
#include "PluginHost.h"
#include "PublishedParameters.h"
#include "TemporaryHome.h"
#include "TurtleTriples.h"
#include "WaitUntil.h"
#include "XServer.h"
#include "engine/ParameterFamilies.h"
#include "engine/StepDecision.h"

#include <gtest/gtest.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <set>

namespace
{
const juce::File vst3Bundle{QUORVIN_VST3_PATH};
const juce::File lv2Bundle{QUORVIN_LV2_PATH};
const juce::File bothBundles[] = {vst3Bundle, lv2Bundle};
const juce::String lv2Uri{"https://brackenhollow.invalid/plugins/quorvin"};

// The LV2 bundle's description of the plug-in (dsp.ttl), read once.
const TurtleTriples& lv2Description()
{
    static const TurtleTriples description{lv2Bundle.getChildFile("dsp.ttl")};
    return description;
}

std::unique_ptr<PluginHost> loadQuorvin(const juce::File& bundle = vst3Bundle, double sampleRate = 48000.0,
                                        int maximumBlock = 2048)
{
    // Nothing the plug-in or its host writes under HOME reaches the user's own folders.
    TemporaryHome home;
    juce::String error;
    auto host = PluginHost::load(bundle, sampleRate, maximumBlock, error);
    EXPECT_NE(host, nullptr) << error;

    // Whatever is installed in ~/.lv2 or ~/.vst3, every copy of the plug-in in the process is one built here.
    if (host != nullptr)
        for (const auto& binary : host->report().binaries)
        {
            const juce::File file{binary};
            EXPECT_TRUE(file.isAChildOf(vst3Bundle) || file.isAChildOf(lv2Bundle)) << "loaded " << binary;
            static std::set<juce::String> told;
            if (told.insert(binary).second)
                std::cout << "[ loaded   ] " << binary << std::endl;
        }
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

// Quorvin's parameters as the host holds them, by Quorvin's own IDs: the VST3 client publishes each under a
// hash of its ID; JUCE's LV2 hosting names each "des:" and its URI, which is the plug-in's URI, a colon and
// the ID.
std::map<std::string, juce::AudioProcessorParameter*> parametersById(PluginHost& host)
{
    std::map<juce::String, juce::AudioProcessorParameter*> byHostId;
    for (auto* parameter : host.plugin().getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameter))
            byHostId[hosted->getParameterID()] = parameter;

    const auto isLv2 = host.report().format == "LV2";
    std::map<std::string, juce::AudioProcessorParameter*> byId;
    ParameterFamilies::forEachParameter(
        [&](const ParameterFamily&, const std::string& id, int)
        {
            const auto hostId =
                isLv2 ? "des:https://brackenhollow.invalid/plugins/quorvin:" + id : vst3IdOf(id);
            if (const auto found = byHostId.find(hostId); found != byHostId.end())
                byId[id] = found->second;
        });
    return byId;
}

// The host parameters of the table: those hosts saw and any added since.
std::size_t hostParameterCount()
{
    const auto& places = ParameterFamilies::tablePlaces();
    return static_cast<std::size_t>(std::count_if(
        places.begin(), places.end(),
        [](const ParameterPlace& place) { return place.family->kind == ParameterFamily::Kind::host; }));
}

// The index of the LV2's port with `symbol`, as its description gives it.
std::uint32_t lv2PortIndex(const juce::String& symbol)
{
    const auto& description = lv2Description();
    for (const auto& port : description.objects(lv2Uri, "http://lv2plug.in/ns/lv2core#port"))
        if (description.object(port, "http://lv2plug.in/ns/lv2core#symbol") == symbol)
            return static_cast<std::uint32_t>(
                description.object(port, "http://lv2plug.in/ns/lv2core#index").getIntValue());
    ADD_FAILURE() << "the description has no port " << symbol;
    return 0;
}

// An LV2 host of the plug-in's window, with its atom ports where the description puts them.
struct Lv2Window
{
    const TemporaryHome home;
    const std::uint32_t controlPort = lv2PortIndex("in");
    Lv2WindowHost host{lv2Bundle, lv2Uri.toStdString(), controlPort, lv2PortIndex("out")};

    bool opens()
    {
        host.idle(10000, [this] { return host.windowShown(); });
        return host.windowShown();
    }

    // Until the window ends the gesture that `act` makes: the host hears the port let go.
    void gesture(const std::function<void()>& act)
    {
        act();
        host.idle(
            5000, [this]
            { return !host.heard.empty() && host.heard.back().kind == Lv2WindowHost::Heard::Kind::release; });
    }

    // What the host heard from the window since last asked, a line each: "grab", "SemitoneR0B1 = 1",
    // "release"; a grab or release of any other port, or a write that is no patch:Set of one of the
    // plug-in's parameters to the control port, is told as such.
    std::vector<std::string> told()
    {
        std::vector<std::string> lines;
        const auto prefix = (lv2Uri + ":").toStdString();
        for (const auto& heard : host.heard)
        {
            const auto onPort = heard.port == controlPort ? "" : " port " + std::to_string(heard.port);
            if (heard.kind == Lv2WindowHost::Heard::Kind::grab)
                lines.push_back("grab" + onPort);
            else if (heard.kind == Lv2WindowHost::Heard::Kind::release)
                lines.push_back("release" + onPort);
            else if (heard.property.rfind(prefix, 0) != 0)
                lines.push_back("no patch:Set of a parameter" + onPort);
            else
                lines.push_back(heard.property.substr(prefix.size()) + " = " +
                                juce::String(heard.value).toStdString() + onPort);
        }
        host.heard.clear();
        return lines;
    }
};

// Where the default window (docs/window-default.png) draws module 1's SEMITONE + and VEL box, which edit its
// selected step, step 1: a change of the window's layout moves them.
constexpr int semitonePlusX = 183, semitonePlusY = 352;
constexpr int velocityX = 79, velocityY = 286;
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

    // The factory patterns, published as a program list.
    auto* component = componentOf(*host);
    ASSERT_NE(component, nullptr);
    Steinberg::Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ(component->queryInterface(Steinberg::Vst::IUnitInfo::iid, reinterpret_cast<void**>(&units)),
              Steinberg::kResultOk);
    ASSERT_EQ(units->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list{};
    ASSERT_EQ(units->getProgramListInfo(0, list), Steinberg::kResultTrue);
    EXPECT_EQ(list.programCount, 12);
    Steinberg::Vst::String128 name{};
    ASSERT_EQ(units->getProgramName(list.id, 0, name), Steinberg::kResultTrue);
    EXPECT_EQ(
        juce::String(juce::CharPointer_UTF16(reinterpret_cast<juce::CharPointer_UTF16::CharType*>(name))),
        "Eleven Sixteenths 5+6");
    units->release();
}

// Every parameter the VST3 published stays where hosts saw it, as the fixture written once from that build
// lists it: Quorvin's at their indices, then any added since, then the client's bypass, program and
// MIDI-controller parameters in their order.
TEST(HostedPlugin, PublishesTheParametersHostsSawWhereTheySawThem)
{
    auto host = loadQuorvin();
    ASSERT_NE(host, nullptr);
    const auto& parameters = host->plugin().getParameters();
    const auto& published = PublishedParameters::vst3();
    const auto ours = PublishedParameters::host().size();
    ASSERT_EQ(published.size(), ours + 2 + 2080);
    ASSERT_GE(static_cast<std::size_t>(parameters.size()), published.size());
    const auto added = static_cast<std::size_t>(parameters.size()) - published.size();

    std::set<juce::String> distinct;
    for (std::size_t i = 0; i < published.size(); ++i)
    {
        const auto& expected = published[i];
        const auto index = static_cast<int>(i < ours ? i : i + added);
        auto* p = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameters[index]);
        ASSERT_NE(p, nullptr);
        SCOPED_TRACE("index " + std::to_string(index) + ": " + expected.name.toStdString());
        ASSERT_EQ(p->getParameterID(), expected.number);
        EXPECT_EQ(p->getName(1000), expected.name);
        // The client's program parameter has a step for each program: two factory patterns came since.
        EXPECT_EQ(p->getNumSteps(),
                  expected.name == "Program" ? host->plugin().getNumPrograms() : expected.steps);
        EXPECT_EQ(p->getDefaultValue(), expected.defaultValue);
        EXPECT_EQ(p->isAutomatable(), expected.automatable);
        distinct.insert(p->getParameterID());
    }
    for (std::size_t i = ours; i < ours + added; ++i)
        distinct.insert(dynamic_cast<juce::HostedAudioProcessorParameter*>(parameters[static_cast<int>(i)])
                            ->getParameterID());
    EXPECT_EQ(distinct.size(), published.size() + added) << "no two IDs share a VST3 parameter number";

    // Added since: the fill switch, after all of them, a switch a host automates.
    ASSERT_EQ(added, 1u);
    const auto* fill = parameters[static_cast<int>(ours)];
    EXPECT_EQ(fill->getName(100), "fill");
    EXPECT_TRUE(fill->isAutomatable());
    EXPECT_EQ(fill->getNumSteps(), 2);
    EXPECT_EQ(fill->getDefaultValue(), 0.0f);

    EXPECT_EQ(parameters[static_cast<int>(ours) - 1]->getName(100), "M32 S32 Sustain");
    EXPECT_EQ(parameters[static_cast<int>(ours + added) + 1]->getName(100), "Program");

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
        EXPECT_NEAR(p->getDefaultValue(), c.normalisedDefault, 1e-6) << p->getName(100);
        EXPECT_EQ(p->getNumSteps(), c.steps) << p->getName(100);
    }

    // The groups come to the host as units, which JUCE's hosting makes a tree of again.
    struct Grouped
    {
        int index;
        std::vector<juce::String> groups;
    };
    const Grouped grouped[] = {
        {2, {"Pattern"}},                                              // midiNoteNumber
        {5 + 5 * 2 + 1, {"Modules", "Module 3"}},                      // numberOfBars2
        {165 + (2 * 32 + 4) * 6 + 1, {"Steps", "Module 3", "Step 5"}}, // VelocityR2B5
        {static_cast<int>(ours) - 1, {"Steps", "Module 32", "Step 32"}},
    };
    for (const auto& g : grouped)
    {
        std::vector<juce::String> groups;
        for (const auto* group : host->plugin().getParameterTree().getGroupsForParameter(parameters[g.index]))
            groups.push_back(group->getName());
        EXPECT_EQ(groups, g.groups) << parameters[g.index]->getName(100);
    }
    EXPECT_EQ(parameters[165 + (2 * 32 + 4) * 6 + 1]->getName(100), "M3 S5 Velocity");
}

// The DAW's preset menu: the factory patterns, by name, and choosing one loads it as "load beat" does.
TEST(HostedPlugin, ProgramsAreTheFactoryPatternsInBothFormats)
{
    const juce::StringArray names{
        "Eleven Sixteenths 5+6",    "Five Against Four",      "Held Octave Climb",
        "Reordered Triplets 2-0-1", "Seven Eight 2+2+3",      "Seven in Three Bars",
        "Shrinking Bars 4-3-2-1",   "Son Clave 3-2",          "Three Over Four",
        "Tresillo 3+3+2",           "Turnaround Fill 2 Bars", "Uneven Seven Ghosts 2+2+3"};
    for (const auto& bundle : bothBundles)
    {
        SCOPED_TRACE(bundle.getFileName());
        auto host = loadQuorvin(bundle);
        ASSERT_NE(host, nullptr);
        auto& plugin = host->plugin();
        host->transport().playing = false;

        // The VST3 lists them in the plug-in's order; an LV2 host lists the bundle's presets in its own.
        juce::StringArray listed;
        for (int i = 0; i < plugin.getNumPrograms(); ++i)
            listed.add(plugin.getProgramName(i));
        if (bundle == vst3Bundle)
        {
            EXPECT_EQ(listed, names);
        }
        listed.sort(false);
        ASSERT_EQ(listed, names);

        for (const int program : {2, 9, 11, 0})
        {
            SCOPED_TRACE(names[program]);
            int hostProgram = 0;
            while (plugin.getProgramName(hostProgram) != names[program])
                ++hostProgram;
            plugin.setCurrentProgram(hostProgram);
            host->processBlock(512);
            EXPECT_EQ(plugin.getCurrentProgram(), hostProgram);

            const auto state = host->quorvinState();
            ASSERT_NE(state, nullptr);
            const auto preset =
                juce::parseXML(juce::File(QUORVIN_PRESETS_DIR).getChildFile(names[program] + ".qrvn"));
            ASSERT_NE(preset, nullptr);

            // Every value of the pattern, its chances, conditions and seed among them; "loadSaveState" is the
            // signal to a window that the pattern was replaced, set as "load beat" sets it.
            int compared = 0;
            for (const auto* entry : preset->getChildWithTagNameIterator("PARAM"))
            {
                const auto id = entry->getStringAttribute("id");
                if (id == juce::String(ParameterIds::loadSaveState))
                    continue;
                const auto* saved = state->getChildByAttribute("id", id);
                ASSERT_NE(saved, nullptr) << id;
                ASSERT_EQ(saved->getDoubleAttribute("value"), entry->getDoubleAttribute("value")) << id;
                ++compared;
            }
            EXPECT_GE(compared, static_cast<int>(PublishedParameters::host().size()) - 1);
        }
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

// The VST3 and the LV2 alike.
TEST(HostedPlugin, DefaultPatternKeepsSampleAccurateTimeOverManyLoops)
{
    const std::vector<int> blockSizes{1, 7, 64, 333, 512, 2048};

    for (const auto& bundle : bothBundles)
        for (const double sampleRate : {44100.0, 48000.0})
        {
            for (const double bpm : {120.0, 133.0})
            {
                SCOPED_TRACE(testing::Message()
                             << bundle.getFileName() << ", " << sampleRate << " Hz, " << bpm << " BPM");
                auto host = loadQuorvin(bundle, sampleRate);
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
                    ASSERT_LE(std::abs(static_cast<double>(offs[k].sample) - (exactOn + samplesPerBeat / 2)),
                              1.0)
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

// The VST3 and the LV2 alike.
TEST(HostedPlugin, StateBlobCarriesThePatternToAnotherInstance)
{
    for (const auto& bundle : bothBundles)
    {
        SCOPED_TRACE(bundle.getFileName());

        auto first = loadQuorvin(bundle);
        auto second = loadQuorvin(bundle);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        auto firstParameters = parametersById(*first);
        auto secondParameters = parametersById(*second);
        ASSERT_EQ(firstParameters.size(), hostParameterCount());

        // A spread of values through the host's own parameter interface; no leading silence and a middle base
        // note, so the loop plays.
        PatternSpread::apply(
            [&](const std::string& id, float value, const ParameterFamily& family)
            {
                if (family.kind != ParameterFamily::Kind::host)
                    return;
                const auto playable = id == ParameterIds::barOffset        ? 0.0f
                                      : id == ParameterIds::midiNoteNumber ? 60.0f
                                                                           : value;
                firstParameters[id]->setValue((playable - family.minimum) /
                                              (family.maximum - family.minimum));
            });

        // An LV2 host hands parameter changes on, and hears of them, with the blocks it processes.
        const auto processStopped = [&]
        {
            for (auto* host : {first.get(), second.get()})
            {
                host->transport().playing = false;
                host->processBlock(512);
            }
        };
        processStopped();

        juce::MemoryBlock blob;
        first->plugin().getStateInformation(blob);
        second->plugin().setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
        processStopped();

        int mismatches = 0;
        for (const auto& [id, parameter] : firstParameters)
            if (std::abs(secondParameters[id]->getValue() - parameter->getValue()) > 1.0e-6f &&
                ++mismatches <= 5)
                ADD_FAILURE() << id << ": " << secondParameters[id]->getValue() << " instead of "
                              << parameter->getValue();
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

// The plug-in's own window, which JUCE's hosting embeds in a window of its own inside the host's; 0 until it
// is on screen.
unsigned long pluginWindowIn(juce::Component& hostWindow)
{
    const auto width = hostWindow.getWidth();
    for (const auto embedding :
         XServer::shownWindowsIn(reinterpret_cast<unsigned long>(hostWindow.getWindowHandle()), width))
        for (const auto plugin : XServer::shownWindowsIn(embedding, width))
            return plugin;
    return 0;
}

// A window opened again after an edit takes the keyboard from the host's window, so Ctrl+Z undoes the edit at
// once, with no click first; the click and the key come through the X server, as a user's do.
TEST(HostedPlugin, AReopenedWindowTakesTheKeyboardForUndo)
{
    auto host = loadQuorvin();
    ASSERT_NE(host, nullptr);
    auto* stepOn = parametersById(*host).at(ParameterIds::beat(ParameterIds::beatOnOff, 0, 1));

    // The host's window, at the screen's corner, has the keyboard when it opens the plug-in's in it.
    juce::Component window;
    window.setBounds(0, 0, 1000, 500);
    window.addToDesktop(0);
    window.setVisible(true);
    const auto openTheWindow = [&]
    {
        EXPECT_TRUE(waitUntil(
            [&]
            {
                window.toFront(true);
                return XServer::focusedWindow() == reinterpret_cast<unsigned long>(window.getWindowHandle());
            }));
        std::unique_ptr<juce::AudioProcessorEditor> editor{host->plugin().createEditorIfNeeded()};
        window.addAndMakeVisible(*editor);
        EXPECT_TRUE(waitUntil([&] { return pluginWindowIn(window) != 0; }));
        return editor;
    };

    auto editor = openTheWindow();
    XServer::clickAt(177, 121); // the first wheel's first step
    ASSERT_TRUE(waitUntil([&] { return stepOn->getValue() == 0.0f; })) << "the click switched the step off";
    editor.reset();

    editor = openTheWindow();
    const auto pluginWindow = pluginWindowIn(window);
    EXPECT_TRUE(waitUntil([&] { return XServer::focusedWindow() == pluginWindow; }))
        << "the plug-in's window has the keyboard";
    XServer::pressCtrlZ();
    EXPECT_TRUE(waitUntil([&] { return stepOn->getValue() == 1.0f; })) << "Ctrl+Z undid the click";

    editor.reset();
    window.removeFromDesktop();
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
    for (const auto& bundle : bothBundles)
        for (const bool followsHost : {true, false})
        {
            SCOPED_TRACE(bundle.getFileName());
            auto host = loadQuorvin(bundle);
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

// The LV2 as an LV2 host sees it: the VST3's name and maker, MIDI in and out through atom ports, no audio,
// and the same parameters with the same defaults (in the order of their URIs).
TEST(HostedPlugin, Lv2LoadsWithTheSameIdentityAndParameters)
{
    auto host = loadQuorvin(lv2Bundle);
    ASSERT_NE(host, nullptr);
    const auto report = host->report();
    EXPECT_EQ(report.name, "Quorvin");
    EXPECT_EQ(report.vendor, "Brackenhollow");
    EXPECT_EQ(report.format, "LV2");
    EXPECT_TRUE(report.acceptsMidi);
    EXPECT_TRUE(report.producesMidi);
    EXPECT_EQ(report.inputBuses, 0);
    EXPECT_EQ(report.outputBuses, 0);

    EXPECT_EQ(host->plugin().getPluginDescription().fileOrIdentifier,
              "https://brackenhollow.invalid/plugins/quorvin");

    // Ours, and the client's bypass. LV2 hosts know a parameter by its URI: each one published is there with
    // its range and default, in the bundle's description and as the host takes it.
    const auto& published = PublishedParameters::host();
    EXPECT_EQ(host->plugin().getParameters().size(), static_cast<int>(hostParameterCount()) + 1);
    auto parameters = parametersById(*host);
    ASSERT_EQ(parameters.size(), hostParameterCount());
    const auto& description = lv2Description();
    for (const auto& expected : published)
    {
        SCOPED_TRACE(expected.id);
        const auto uri = lv2Uri + ":" + expected.id;
        const auto numberOf = [&](const char* predicate)
        {
            return description.object(uri, juce::String("http://lv2plug.in/ns/lv2core#") + predicate)
                .getFloatValue();
        };
        EXPECT_EQ(numberOf("minimum"), expected.minimum);
        EXPECT_EQ(numberOf("maximum"), expected.maximum);
        EXPECT_EQ(numberOf("default"), expected.defaultValue);
        EXPECT_NEAR(parameters.at(expected.id)->getDefaultValue(),
                    (expected.defaultValue - expected.minimum) / (expected.maximum - expected.minimum), 1e-6);
    }

    // Added since: the fill switch, named and ranged as a switch (an LV2 host orders parameters its own way).
    ASSERT_EQ(hostParameterCount(), published.size() + 1);
    const auto fillUri = lv2Uri + ":" + juce::String(ParameterIds::fill);
    EXPECT_EQ(description.object(fillUri, "http://www.w3.org/2000/01/rdf-schema#label"), "fill");
    const std::pair<const char*, float> range[] = {{"minimum", 0.0f}, {"maximum", 1.0f}, {"default", 0.0f}};
    for (const auto& [predicate, value] : range)
        EXPECT_EQ(description.object(fillUri, juce::String("http://lv2plug.in/ns/lv2core#") + predicate)
                      .getFloatValue(),
                  value)
            << predicate;
    const auto* fill = parameters.at(ParameterIds::fill);
    EXPECT_EQ(fill->getName(100), "fill");
    EXPECT_TRUE(fill->isAutomatable());
}

// LV2 hosts tell the transport only when it changes, and jalv only in samples: the LV2 plays the same notes
// as with a host that tells it every block, Free and Sync, and ends what sounds at the stop.
TEST(HostedPlugin, Lv2FollowsAHostThatAnnouncesOnlyTransportChanges)
{
    for (const bool followsHost : {false, true})
    {
        SCOPED_TRACE(followsHost ? "Sync" : "Free");
        std::vector<HostedEvent> played[2];
        for (const bool announcesOnlyChanges : {false, true})
        {
            auto host = loadQuorvin(lv2Bundle);
            ASSERT_NE(host, nullptr);
            ASSERT_TRUE(host->setQuorvinFollowsHost(followsHost));
            host->transport().announcesOnlyChanges = announcesOnlyChanges;
            host->transport().countsQuarters = !announcesOnlyChanges;
            host->transport().startPpq = 1.5;
            host->play(5 * 96000, {512, 333});
            host->transport().playing = false;
            host->processBlock(512);
            played[announcesOnlyChanges] = host->events();
        }

        ASSERT_GT(notesOf(played[0], true).size(), 15u);
        ASSERT_EQ(played[1].size(), played[0].size());
        for (std::size_t i = 0; i < played[0].size(); ++i)
        {
            ASSERT_EQ(played[1][i].sample, played[0][i].sample) << i;
            ASSERT_EQ(played[1][i].message.getDescription(), played[0][i].message.getDescription()) << i;
        }
        EXPECT_TRUE(played[1].back().message.isNoteOff());
    }
}

// What an LV2 host reads of the plug-in itself: a MIDI plug-in (its class by URI: the label a host shows for
// a class is any bundle's to give, and x42-plugins and qmidiarp call lv2:MIDIPlugin "MIDI"), its maker's
// mailbox as a mailto: URI rather than a file in the bundle, and its version.
TEST(HostedPlugin, Lv2DescribesAMidiPluginWithItsMakerAndVersion)
{
    auto host = loadQuorvin(lv2Bundle);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->report().version, "1.0.0") << "as the host tool reads it from the bundle";

    const auto& description = lv2Description();
    ASSERT_FALSE(description.isEmpty());
    const auto classes = description.objects(lv2Uri, "http://www.w3.org/1999/02/22-rdf-syntax-ns#type");
    EXPECT_NE(std::find(classes.begin(), classes.end(), "http://lv2plug.in/ns/lv2core#MIDIPlugin"),
              classes.end());
    const auto maintainer = description.object(lv2Uri, "http://usefulinc.com/ns/doap#maintainer");
    EXPECT_EQ(description.object(maintainer, "http://xmlns.com/foaf/0.1/mbox"),
              "mailto:support@brackenhollow.invalid");

    const auto release = description.object(lv2Uri, "http://usefulinc.com/ns/doap#release");
    EXPECT_EQ(description.object(release, "http://usefulinc.com/ns/doap#revision"), "1.0.0");
    EXPECT_EQ(description.object(lv2Uri, "http://lv2plug.in/ns/lv2core#minorVersion"), "0");
    EXPECT_EQ(description.object(lv2Uri, "http://lv2plug.in/ns/lv2core#microVersion"), "0");
}

// A stepped parameter's scale points are values in the parameter's own units, like its range: every point of
// every parameter lies in the range and is the value its label names, and a point chosen through an LV2 host
// gives the plug-in that value.
TEST(HostedPlugin, Lv2ScalePointsAreValuesInTheParametersOwnUnits)
{
    const auto& description = lv2Description();
    ASSERT_FALSE(description.isEmpty());

    struct Point
    {
        juce::String label;
        float value;
    };
    const auto pointsOf = [&description](const std::string& id)
    {
        std::vector<Point> points;
        for (const auto& point :
             description.objects(lv2Uri + ":" + id, "http://lv2plug.in/ns/lv2core#scalePoint"))
            points.push_back({description.object(point, "http://www.w3.org/2000/01/rdf-schema#label"),
                              description.object(point, "http://www.w3.org/1999/02/22-rdf-syntax-ns#value")
                                  .getFloatValue()});
        return points;
    };

    int strayPoints = 0;
    ParameterFamilies::forEachParameter(
        [&](const ParameterFamily& family, const std::string& id, int)
        {
            for (const auto& point : pointsOf(id))
                if ((point.value < family.minimum || point.value > family.maximum ||
                     point.label.getFloatValue() != point.value) &&
                    ++strayPoints <= 5)
                    ADD_FAILURE() << id << ": the point " << point.label << " has the value " << point.value
                                  << ", in " << family.minimum << " to " << family.maximum;
        });
    EXPECT_EQ(strayPoints, 0);

    auto host = loadQuorvin(lv2Bundle);
    ASSERT_NE(host, nullptr);
    auto parameters = parametersById(*host);
    host->transport().playing = false;

    struct Case
    {
        std::string id;
        const ParameterFamily& family;
    };
    const Case cases[] = {
        {ParameterIds::beat(ParameterIds::semitone, 0, 1), ParameterFamilies::semitone},
        {ParameterIds::beat(ParameterIds::octave, 5, 9), ParameterFamilies::octave},
        {ParameterIds::numberOfModules, ParameterFamilies::numberOfModules},
    };
    for (const auto& c : cases)
    {
        const auto points = pointsOf(c.id);
        ASSERT_EQ(points.size(), static_cast<std::size_t>(c.family.maximum - c.family.minimum) + 1) << c.id;

        for (const auto& point : points)
        {
            // The host's range is the bundle's; the value reaches the plug-in with the next block.
            parameters[c.id]->setValue((point.value - c.family.minimum) /
                                       (c.family.maximum - c.family.minimum));
            host->processBlock(512);

            const auto state = host->quorvinState();
            ASSERT_NE(state, nullptr);
            const auto* saved = state->getChildByAttribute("id", c.id);
            ASSERT_NE(saved, nullptr) << c.id;
            EXPECT_EQ(saved->getDoubleAttribute("value"), point.value)
                << c.id << " at the point " << point.label;
        }
    }
}

// A host that restarts the loop through "resetLoop" sees its control return to 0 once the restart is carried
// out, so that its next request restarts again, in both formats: the LV2 as a patch:Set the plug-in writes.
TEST(HostedPlugin, ARestartTheHostRequestsIsToldBackAsDone)
{
    for (const auto& bundle : {vst3Bundle, lv2Bundle})
    {
        SCOPED_TRACE(bundle.getFileName());
        auto host = loadQuorvin(bundle);
        ASSERT_NE(host, nullptr);
        const auto parameters = parametersById(*host);
        auto* trigger = parameters.at(ParameterIds::resetLoop);
        ASSERT_TRUE(trigger->isAutomatable());
        // The loop's first step an octave up (-4 to 4), so that its starts are heard.
        parameters.at(ParameterIds::beat(ParameterIds::octave, 0, 1))->setValue(5.0f / 8.0f);

        // Requests 2.3 s and 6.1 s in, at 120 BPM: the next bar lines are bars 3 and 5.
        for (const auto& [request, barLine] :
             {std::pair<juce::int64, juce::int64>{110592, 192000}, {292864, 384000}})
        {
            host->play(request - host->transport().samplePosition, {512});
            trigger->setValue(1.0f);
            host->play(barLine + 1024 - host->transport().samplePosition, {512});
            for (int i = 0; i < 250 && trigger->getValue() != 0.0f; ++i)
            {
                juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
                host->processBlock(512);
            }
            EXPECT_EQ(trigger->getValue(), 0.0f)
                << "the host's control still shows the request before " << barLine;
        }
        std::vector<juce::int64> loopStarts;
        for (const auto& on : notesOf(host->events(), true))
            if (on.message.getNoteNumber() == 48)
                loopStarts.push_back(on.sample);
        EXPECT_EQ(loopStarts, (std::vector<juce::int64>{0, 192000, 384000})) << "bars 1, 3 and 5";
    }
}

// Every edit made in the LV2's window, and every undo and redo of one, reaches an LV2 host from the window
// itself, the way LV2 has a window tell its host: a grab of the port that carries the parameters (ui:touch),
// the values as patch:Sets written to it through the window's write function, and the release. The host hears
// what the plug-in stores; the instance is never run here, so none of it came from the plug-in's processing.
TEST(HostedPlugin, Lv2WindowEditsUndosAndRedosReachTheHostFromTheWindow)
{
    Lv2Window window;
    auto& host = window.host;
    ASSERT_TRUE(host.hasWindow());
    ASSERT_TRUE(window.opens());

    const auto semitone = ParameterIds::beat(ParameterIds::semitone, 0, 1);
    const auto clickPlus = [&host] { host.click(semitonePlusX, semitonePlusY); };
    const auto keys = [&host](std::vector<std::string> pressed)
    { return [&host, pressed] { host.pressKeys(pressed); }; };
    struct Case
    {
        const char* gesture;
        std::function<void()> act;
        float semitone;
    };
    const Case cases[] = {
        {"SEMITONE + clicked", clickPlus, 1.0f},
        {"Ctrl+Z", keys({"Control_L", "z"}), 0.0f},
        {"Ctrl+Y", keys({"Control_L", "y"}), 1.0f},
        {"Ctrl+Z again", keys({"Control_L", "z"}), 0.0f},
        {"Ctrl+Shift+Z", keys({"Control_L", "Shift_L", "z"}), 1.0f},
        {"SEMITONE + clicked again", clickPlus, 2.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.gesture);
        window.gesture(c.act);
        EXPECT_EQ(window.told(),
                  (std::vector<std::string>{"grab", semitone + " = " + juce::String(c.semitone).toStdString(),
                                            "release"}));
        EXPECT_EQ(host.stored(semitone), c.semitone);
    }

    // A drag over VEL is one gesture: one grab for all the values it passes through, rising as it goes up,
    // the last of them stored; its undo puts back the value it started from.
    const auto velocity = ParameterIds::beat(ParameterIds::velocity, 0, 1);
    const auto velocityUri = (lv2Uri + ":").toStdString() + velocity;
    const auto before = host.stored(velocity);
    window.gesture(
        [&]
        {
            host.press(velocityX, velocityY);
            for (int up = 5; up <= 20; up += 5)
            {
                host.idle(50);
                host.moveTo(velocityX, velocityY - up);
            }
            host.idle(50);
            host.release();
        });
    const auto heard = host.heard;
    ASSERT_GE(heard.size(), 4u);
    EXPECT_EQ(heard.front().kind, Lv2WindowHost::Heard::Kind::grab);
    EXPECT_EQ(heard.back().kind, Lv2WindowHost::Heard::Kind::release);
    float last = before;
    for (std::size_t i = 1; i + 1 < heard.size(); ++i)
    {
        EXPECT_EQ(heard[i].kind, Lv2WindowHost::Heard::Kind::write) << i;
        EXPECT_EQ(heard[i].property, velocityUri) << i;
        EXPECT_GT(heard[i].value, last) << i;
        last = heard[i].value;
    }
    EXPECT_EQ(host.stored(velocity), last);
    host.heard.clear();

    window.gesture(keys({"Control_L", "z"}));
    EXPECT_EQ(window.told(), (std::vector<std::string>{
                                 "grab", velocity + " = " + juce::String(before).toStdString(), "release"}));
    EXPECT_EQ(host.stored(velocity), before);
}

// What the host changes itself, the window does not tell it back, nor mark its project changed: its
// automation (a patch:Set handed to run() on its audio thread) and a restore of a saved state (on its UI
// thread, as hosts restore). A window edit marks the project changed through run() within a few blocks, and
// run() still sends the value the window changed, as before.
TEST(HostedPlugin, Lv2HostChangesAreNotToldBackAndWindowEditsMarkTheProjectChanged)
{
    Lv2Window window;
    auto& host = window.host;
    ASSERT_TRUE(host.hasWindow());
    ASSERT_TRUE(window.opens());
    const auto semitone = ParameterIds::beat(ParameterIds::semitone, 0, 1);
    const auto semitoneUri = (lv2Uri + ":").toStdString() + semitone;
    const auto saved = host.savedState();

    for (const auto& patchSets : {Lv2WindowHost::PatchSets{{semitoneUri, 5.0f}}, Lv2WindowHost::PatchSets{}})
    {
        const auto block = host.run(patchSets);
        EXPECT_TRUE(block.patchSets.empty()) << "a value the host set is told back";
        EXPECT_EQ(block.stateChanges, 0);
        host.idle(500); // the window takes the value in
    }
    EXPECT_EQ(host.stored(semitone), 5.0f);

    host.restore(saved);
    host.idle(500);
    EXPECT_EQ(host.stored(semitone), 0.0f);
    EXPECT_EQ(window.told(), std::vector<std::string>{}) << "the host's own changes told back by the window";

    window.gesture([&host] { host.click(semitonePlusX, semitonePlusY); });
    EXPECT_EQ(window.told(), (std::vector<std::string>{"grab", semitone + " = 1", "release"}));

    Lv2WindowHost::Block sent;
    for (int i = 0; i < 250 && sent.stateChanges == 0; ++i)
    {
        host.idle(20);
        const auto block = host.run();
        sent.stateChanges += block.stateChanges;
        sent.patchSets.insert(sent.patchSets.end(), block.patchSets.begin(), block.patchSets.end());
    }
    EXPECT_GT(sent.stateChanges, 0) << "the window's edit did not mark the project changed";
    EXPECT_NE(std::find(sent.patchSets.begin(), sent.patchSets.end(), std::pair{semitoneUri, 1.0f}),
              sent.patchSets.end());
}

// Offline, quorvin-host renders in long blocks the notes real-time playback plays in short ones: each step
// decides in each pass from the pattern's seed, its chance and its condition, Free and Sync.
TEST(HostedPlugin, AnOfflineRenderPlaysThePassesRealTimePlaybackPlays)
{
    // The fixture's pattern (a loop of about six bars) with chances, conditions and a seed.
    auto pattern = juce::parseXML(juce::File{QUORVIN_FIXTURES_DIR}.getChildFile("plain-form.qrvn"));
    ASSERT_NE(pattern, nullptr);
    pattern->setAttribute("format", 2);
    const auto set = [&pattern](const std::string& id, double value)
    {
        auto* entry = pattern->getChildByAttribute("id", juce::String(id));
        if (entry == nullptr)
        {
            entry = pattern->createNewChildElement("PARAM");
            entry->setAttribute("id", juce::String(id));
        }
        entry->setAttribute("value", value);
    };
    namespace Ids = ParameterIds;
    using namespace StepDecision;
    set(Ids::patternSeed, 31337);
    for (int b = 1; b <= 4; ++b)
        set(Ids::beat(Ids::chance, 0, b), 50);
    const int conditions[][5] = {{firstPass, notFirstPass, codeOf({1, 3}), previousPlayed, previousSilent},
                                 {whileFill, withoutFill, codeOf({2, 4}), codeOf({3, 3}), always}};
    for (int r = 1; r <= 2; ++r)
        for (int b = 1; b <= 5; ++b)
            set(Ids::beat(Ids::condition, r, b), conditions[r - 1][b - 1]);
    set(Ids::beat(Ids::chance, 2, 4), 25);
    set(Ids::beat(Ids::chance, 3, 1), 70);

    const TemporaryHome home;
    const auto presetFile = home.folder.getChildFile("evolving.qrvn");
    ASSERT_TRUE(pattern->writeTo(presetFile));

    constexpr int bars = 40;
    for (const bool followsHost : {false, true})
    {
        SCOPED_TRACE(followsHost ? "Sync" : "Free");
        // Real-time playback, in short blocks.
        const auto playBack = [&](bool withDecisions)
        {
            EnginePlayer player;
            player.followsHostTimeline = true;
            player.sequencer.setFollowsHost(followsHost);
            for (const auto* entry : pattern->getChildWithTagNameIterator("PARAM"))
            {
                const auto id = entry->getStringAttribute("id").toStdString();
                const auto isDecision = id.rfind(Ids::chance, 0) == 0 || id.rfind(Ids::condition, 0) == 0 ||
                                        id == Ids::patternSeed;
                if (const auto found = player.parameters.map().find(id);
                    found != player.parameters.map().end() && (withDecisions || !isDecision))
                    found->second->store(static_cast<float>(entry->getDoubleAttribute("value")));
            }
            player.play(bars * static_cast<std::int64_t>(player.samplesPerBar()), {128, 256, 64});
            player.stop();
            return player.events;
        };
        const auto realTime = playBack(true);
        ASSERT_LT(realTime.size() + 40, playBack(false).size()) << "the steps' decisions silence notes";

        juce::StringArray command{QUORVIN_HOST_PROGRAM,
                                  "--plugin",
                                  vst3Bundle.getFullPathName(),
                                  "--preset",
                                  presetFile.getFullPathName(),
                                  "--bars",
                                  juce::String(bars),
                                  "--block",
                                  "8192"};
        if (followsHost)
            command.add("--sync");
        juce::ChildProcess quorvinHost;
        ASSERT_TRUE(quorvinHost.start(command));
        const auto output = quorvinHost.readAllProcessOutput();
        ASSERT_TRUE(quorvinHost.waitForProcessToFinish(60000));
        ASSERT_EQ(quorvinHost.getExitCode(), 0u) << output;

        std::vector<PlayedEvent> offline;
        for (const auto& line : juce::StringArray::fromLines(output))
            if (line.contains("note-on") || line.contains("note-off"))
                offline.push_back(
                    {line.fromFirstOccurrenceOf("sample", false, false).trim().getLargeIntValue(),
                     line.contains("note-on"),
                     line.fromFirstOccurrenceOf(" note ", false, false).getIntValue(), 0, 0, 0});
        EXPECT_EQ(offline, realTime);
    }
}
