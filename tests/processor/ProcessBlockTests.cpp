#include "ProcessorHarness.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

TEST(ProcessBlock, StoppedTransportWritesNothingAndPassesMidiThrough)
{
    ProcessorHarness host;
    host.playHead.playing = false;

    juce::MidiBuffer incoming;
    incoming.addEvent(juce::MidiMessage::noteOn(3, 64, 0.5f), 10);
    incoming.addEvent(juce::MidiMessage::controllerEvent(3, 7, 100), 20);
    host.process(512, incoming);
    host.process(512);

    ASSERT_EQ(host.events.size(), 2u);
    EXPECT_EQ(host.events[0].sample, 10);
    EXPECT_TRUE(host.events[0].message.isNoteOn());
    EXPECT_EQ(host.events[0].message.getChannel(), 3);
    EXPECT_EQ(host.events[1].sample, 20);
    EXPECT_TRUE(host.events[1].message.isController());
}

TEST(ProcessBlock, FirstNoteOfTheLoopOpensTheFirstPlayingBlock)
{
    for (const double hostStartPpq : {0.0, 7.3, 1234.5})
    {
        ProcessorHarness host;
        host.playHead.playing = false;
        host.process(512);

        host.playHead.playing = true;
        host.playHead.samplePosition = static_cast<juce::int64>(hostStartPpq / 2.0 * 48000.0);
        host.process(512);

        const auto ons = host.notes(true);
        ASSERT_EQ(ons.size(), 1u) << hostStartPpq;
        EXPECT_EQ(ons[0].sample, 512);
        EXPECT_EQ(ons[0].message.getRawData()[0], 0x91) << "second MIDI channel";
        EXPECT_EQ(ons[0].message.getNoteNumber(), 36);
        EXPECT_EQ(ons[0].message.getVelocity(), 101);
    }
}

TEST(ProcessBlock, GeneratedNotesMergeWithIncomingMidiInSampleOrder)
{
    ProcessorHarness host;
    host.process(23552);

    juce::MidiBuffer incoming;
    incoming.addEvent(juce::MidiMessage::pitchWheel(1, 9000), 100);
    incoming.addEvent(juce::MidiMessage::noteOn(1, 70, 0.9f), 448);
    incoming.addEvent(juce::MidiMessage::channelPressureChange(1, 33), 500);
    host.events.clear();
    host.process(512, incoming);

    ASSERT_EQ(host.events.size(), 4u);
    const juce::int64 expectedSamples[] = {23652, 24000, 24000, 24052};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(host.events[i].sample, expectedSamples[i]) << i;
    EXPECT_TRUE(host.events[0].message.isPitchWheel());
    EXPECT_EQ(host.events[1].message.getNoteNumber(), 70) << "incoming event first at a shared sample";
    EXPECT_EQ(host.events[2].message.getNoteNumber(), 36);
    EXPECT_TRUE(host.events[3].message.isChannelPressure());
}

TEST(ProcessBlock, EmptyBlockWritesNothing)
{
    ProcessorHarness host;
    host.process(0);
    EXPECT_TRUE(host.events.empty());
}

TEST(ProcessBlock, StoppingSendsNoteOffsOfSoundingNotes)
{
    ProcessorHarness host;
    host.process(512);
    ASSERT_EQ(host.notes(true).size(), 1u);

    host.playHead.playing = false;
    host.process(512);
    host.process(512);

    const auto offs = host.notes(false);
    ASSERT_EQ(offs.size(), 1u);
    EXPECT_EQ(offs[0].sample, 512) << "at the first stopped block's first sample";
    EXPECT_EQ(offs[0].message.getNoteNumber(), 36);
}

TEST(ProcessBlock, BypassEndsNotesAndPassesMidiThrough)
{
    ProcessorHarness host;
    host.process(512);

    juce::MidiBuffer incoming;
    incoming.addEvent(juce::MidiMessage::noteOn(1, 61, 0.5f), 3);
    host.midi.clear();
    host.midi.addEvents(incoming, 0, 512, 0);
    host.processor.processBlockBypassed(host.audio, host.midi);

    std::vector<juce::MidiMessage> written;
    for (const auto metadata : host.midi)
        written.push_back(metadata.getMessage());

    ASSERT_EQ(written.size(), 2u);
    EXPECT_TRUE(written[0].isNoteOff());
    EXPECT_EQ(written[0].getNoteNumber(), 36);
    EXPECT_TRUE(written[1].isNoteOn());
    EXPECT_EQ(written[1].getNoteNumber(), 61);
}

TEST(ProcessBlock, EditsToRawValuesAreHeardInTheNextBlock)
{
    ProcessorHarness host;
    host.process(512);
    host.setRaw("BeatOnOffR0B2", 0.0f);
    host.setRaw("OctaveR0B3", 1.0f);
    host.processUntil(96000, 512);

    const auto ons = host.notes(true);
    ASSERT_EQ(ons.size(), 3u);
    EXPECT_EQ(ons[1].sample, 48000);
    EXPECT_EQ(ons[1].message.getNoteNumber(), 48);
    EXPECT_EQ(ons[2].sample, 72000);
}

// A step whose note-on would carry velocity 0 (0, or a velocity that truncates to it) is a rest: neither
// its note-on nor a note-off is written, and the other steps play as before.
TEST(ProcessBlock, AStepOfVelocityZeroIsARest)
{
    ProcessorHarness host;
    host.setRaw("VelocityR0B2", 0.0f);
    host.setRaw("VelocityR0B3", 0.005f);
    host.processUntil(96000, 512);

    const auto ons = host.notes(true);
    ASSERT_EQ(ons.size(), 2u);
    EXPECT_EQ(ons[0].sample, 0);
    EXPECT_EQ(ons[1].sample, 72000);
    for (const auto& on : ons)
        EXPECT_EQ(on.message.getVelocity(), 101);
    EXPECT_EQ(host.notes(false).size(), 2u);
    EXPECT_EQ(host.soundingNotes(), 0);
}

// A pattern replaced while a note sounds ends that note at the start of the next block: the old pattern's
// held note would otherwise sound into the new one, and a new pattern with no notes would never end it.
TEST(ProcessBlock, AReplacedPatternEndsWhatTheOldOneLeftSounding)
{
    namespace Ids = ParameterIds;
    TemporaryHome home;
    const auto silent = home.folder.getChildFile("silent.qrvn");
    {
        QuorvinAudioProcessor source;
        for (int r = 0; r < 3; ++r)
            source.getValueTreeState().getRawParameterValue(Ids::module(Ids::moduleTurnedOn, r))->store(0.0f);
        ASSERT_TRUE(source.savePresetFile(silent));
    }

    struct Row
    {
        const char* replacement;
        std::function<void(QuorvinAudioProcessor&)> replace;
    };
    const Row rows[] = {
        {"new beat", [](QuorvinAudioProcessor& p) { p.run(PatternReplacer::Command::newBeat); }},
        {"load beat of a silent pattern",
         [&](QuorvinAudioProcessor& p) { ASSERT_TRUE(p.loadPresetFile(silent)); }},
        {"a factory program", [](QuorvinAudioProcessor& p) { p.setCurrentProgram(3); }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.replacement);
        ProcessorHarness host;
        host.setRaw(Ids::beat(Ids::semitone, 0, 1), 5.0f); // note 41, held until the next note-on
        host.setRaw(Ids::beat(Ids::sustain, 0, 1), 1.0f);
        host.processUntil(2048, 512);
        ASSERT_EQ(host.soundingNotes(), 1);

        row.replace(host.processor);
        const auto replacedAt = host.runner.processed;
        host.process(512);

        const auto ended = std::find_if(host.events.begin(), host.events.end(),
                                        [&](const HostedEvent& e)
                                        { return e.message.isNoteOff() && e.message.getNoteNumber() == 41; });
        ASSERT_NE(ended, host.events.end());
        EXPECT_EQ(ended->sample, replacedAt);

        host.processUntil(4 * 96000, 512);
        host.playHead.playing = false;
        host.process(512);
        EXPECT_EQ(host.soundingNotes(), 0);
    }
}

// A restart lands on the host's next bar line in the host's metre; the loop's own bars stay four quarters.
TEST(ProcessBlock, RestartLandsOnTheHostsBarLineInEveryMetre)
{
    namespace Ids = ParameterIds;

    struct Case
    {
        int numerator;
        int denominator;
        int blockSize;
        juce::int64 barLine; // the first after the request, at 120 BPM and 48 kHz
    };
    const Case cases[] = {
        {4, 4, 500, 96000}, // on a block's edge
        {4, 4, 512, 96000}, // inside a block
        {3, 4, 512, 72000}, {6, 8, 512, 72000}, {7, 8, 512, 84000}, {5, 4, 512, 120000},
    };

    for (const auto& c : cases)
    {
        ProcessorHarness host;
        host.playHead.timeSigNumerator = c.numerator;
        host.playHead.timeSigDenominator = c.denominator;
        host.setRaw(Ids::beat(Ids::semitone, 0, 1), 1.0f); // the loop opens with note 37
        host.processUntil(50000, c.blockSize);
        host.setRaw(Ids::resetLoop, 1.0f);
        host.processUntil(c.barLine + 1000, c.blockSize);

        std::vector<juce::int64> loopStarts;
        for (const auto& event : host.notes(true))
            if (event.message.getNoteNumber() == 37)
                loopStarts.push_back(event.sample);

        EXPECT_EQ(loopStarts, (std::vector<juce::int64>{0, c.barLine}))
            << c.numerator << "/" << c.denominator;
        EXPECT_EQ(host.processor.getValueTreeState().getRawParameterValue(Ids::resetLoop)->load(), 0.0f);
    }
}

// The audio thread publishes the step sounding as each block ends, for the window's playhead.
TEST(ProcessBlock, PublishesTheSoundingStep)
{
    namespace Ids = ParameterIds;

    struct Case
    {
        juce::int64 playedTo; // at 120 BPM and 48 kHz, a bar is 96000 samples
        int moduleSlot;
        int beat;
    };
    const Case cases[] = {
        {512, 0, 1},    {30208, 0, 2},  {95744, 0, 4},
        {100352, 1, 1}, {287744, 2, 4}, {288256, 0, 1}, // across the loop's end
    };

    ProcessorHarness host;
    EXPECT_EQ(host.processor.getPlayhead().moduleSlot, -1) << "nothing before the first block";
    for (const auto& c : cases)
    {
        host.processUntil(c.playedTo, 512);
        const auto playhead = host.processor.getPlayhead();
        EXPECT_EQ(playhead.moduleSlot, c.moduleSlot) << c.playedTo;
        EXPECT_EQ(playhead.beat, c.beat) << c.playedTo;
        EXPECT_NEAR(playhead.loopBars, std::fmod(static_cast<double>(c.playedTo) / 96000.0, 3.0), 1.0e-5);
    }

    // Module 1 switched off: the loop is modules 0 and 2, and 1.25 bars into it is module 2's second beat.
    host.setRaw(Ids::module(Ids::moduleTurnedOn, 1), 0.0f);
    host.processUntil(288256 + 120064, 512);
    EXPECT_EQ(host.processor.getPlayhead().moduleSlot, 2);
    EXPECT_EQ(host.processor.getPlayhead().beat, 2);

    host.playHead.playing = false;
    host.process(512);
    EXPECT_EQ(host.processor.getPlayhead().moduleSlot, -1) << "nothing while stopped";
}

// A host that tells the transport only when it changes, as LV2 hosts do, and perhaps in samples only, is
// heard as one that tells it every block: the same notes at the same samples, Free and Sync, through a
// restart and a stop that ends what sounds.
TEST(ProcessBlock, AHostThatAnnouncesOnlyTransportChangesIsFollowedAllTheSame)
{
    namespace Ids = ParameterIds;

    const auto play = [](bool announcesOnlyChanges, bool countsQuarters, bool sync, int blockSize)
    {
        ProcessorHarness host;
        host.processor.setFollowsHost(sync);
        host.playHead.announcesOnlyChanges = announcesOnlyChanges;
        host.playHead.countsQuarters = countsQuarters;
        host.playHead.bpm = 133.0;
        host.setRaw(Ids::module(Ids::numberOfBeats, 1), 7.0f);
        host.setRaw(Ids::module(Ids::selectionOfBeats, 1), 5.5f);
        host.setRaw(Ids::beat(Ids::sustain, 2, 3), 1.0f);
        host.processUntil(150000, blockSize);
        host.setRaw(Ids::resetLoop, 1.0f);
        host.processUntil(400000, blockSize);
        host.playHead.playing = false;
        host.process(blockSize);
        EXPECT_EQ(host.soundingNotes(), 0);
        return host.events;
    };

    for (const bool sync : {false, true})
        for (const int blockSize : {64, 333, 4096})
        {
            SCOPED_TRACE(testing::Message() << (sync ? "Sync, " : "Free, ") << blockSize << "-sample blocks");
            const auto told = play(false, true, sync, blockSize);
            ASSERT_GT(notesOf(told, true).size(), 20u);

            for (const bool countsQuarters : {true, false})
            {
                const auto announced = play(true, countsQuarters, sync, blockSize);
                ASSERT_EQ(announced.size(), told.size()) << (countsQuarters ? "in quarters" : "in samples");
                for (std::size_t i = 0; i < told.size(); ++i)
                {
                    ASSERT_EQ(announced[i].sample, told[i].sample) << i;
                    ASSERT_EQ(announced[i].message.getDescription(), told[i].message.getDescription()) << i;
                }
            }
        }
}
