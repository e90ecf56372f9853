#include "EnginePlayer.h"

#include <gtest/gtest.h>

namespace Ids = ParameterIds;

namespace
{
constexpr double samplesPerBar = 96000.0; // 120 BPM at 48 kHz

// A loop clock and a note scheduler on their own, at 120 BPM and 48 kHz, with a three-bar loop.
struct ControllerFixture
{
    RawParameters parameters;
    LoopClock clock{parameters.map()};
    NoteScheduler scheduler{64};
    HostPosition position;
    std::list<qvMidiMessage> out;

    ControllerFixture()
    {
        position.bpm = 120.0;
        clock.initialise(48000.0);
        scheduler.initialise(48000.0);
    }

    void startBlock(int numSamples, double loopBars = 3.0)
    {
        const auto change = clock.startBlock(position, Bars{loopBars}, numSamples);
        scheduler.startBlock(clock.getBlockStart(), clock.getBlockLength(), change);
    }

    void addNote(int note, double onBar, double offBar, bool sustain = false)
    {
        if (const auto place = clock.placeNote(Bars{onBar}, Bars{offBar}))
            scheduler.schedule(qvMidiMessage::noteOn(1, note, 1.0f), qvMidiMessage::noteOff(1, note), *place,
                               sustain);
    }

    // (offset, note-on?, note) of each record the block hands over, in order.
    std::vector<std::tuple<int, bool, int>> finishBlock()
    {
        scheduler.finishBlock(out, clock.playsLoop());
        std::vector<std::tuple<int, bool, int>> records;
        for (const auto& m : out)
            records.emplace_back(static_cast<int>(m.getTimeStamp()), m.isNoteOn(), m.getNoteNumber());
        scheduler.recycle(out);
        return records;
    }
};

std::int64_t offsetOf(const std::vector<PlayedEvent>& events, std::int64_t sample)
{
    for (const auto& event : events)
        if (event.sample == sample)
            return event.offset;
    return -1;
}
} // namespace

TEST(MidiScheduling, DefaultPatternLandsOnTheWorkedExampleOffsets)
{
    EnginePlayer player;
    player.play(40000);

    EXPECT_EQ(player.sequencer.getClock().getLoopLength(), Samples{288000.0});
    EXPECT_EQ(offsetOf(player.noteOns(), 24000), 448) << "block 23552 to 24063";
    EXPECT_EQ(offsetOf(player.noteOffs(), 36000), 160) << "block 35840 to 36351";
}

TEST(MidiScheduling, BlockCrossingTheLoopEndHasTwoWindows)
{
    EnginePlayer player;
    player.play(287744);
    player.events.clear();
    player.playBlock(512);

    const auto& clock = player.sequencer.getClock();
    // A block takes the notes that round to its samples: its windows run half a sample early.
    EXPECT_EQ(clock.getFirstWindow(), std::make_pair(287743.5, 288000.0));
    EXPECT_EQ(clock.getSecondWindow(), std::make_pair(0.0, 255.5));
    EXPECT_EQ(clock.getLoopPosition(), Samples{255.5});

    const auto ons = player.noteOns();
    ASSERT_EQ(ons.size(), 1u);
    EXPECT_EQ(ons[0].offset, 256);
}

// A note rounding to the block's end belongs to the next block, never to this one's last sample.
TEST(MidiScheduling, OffsetsRoundHalfUpAndLateNotesWaitForTheNextBlock)
{
    struct Case
    {
        double loopSample;
        int offset;
    };
    const Case cases[] = {{0.0, 0},     {99.4, 99},  {99.5, 100}, {99.6, 100},
                          {511.4, 511}, {511.5, -1}, {511.7, -1}, {512.0, -1}};

    for (const auto& c : cases)
    {
        ControllerFixture f;
        f.startBlock(512);
        f.addNote(36, c.loopSample / samplesPerBar, c.loopSample / samplesPerBar + 0.25);
        const auto records = f.finishBlock();
        EXPECT_EQ(records.empty() ? -1 : std::get<0>(records.front()), c.offset) << c.loopSample;
    }
}

TEST(MidiScheduling, NoteStartingOutsideTheBlockSchedulesNothing)
{
    ControllerFixture f;
    f.startBlock(512);
    f.addNote(36, 0.5, 0.001); // its note-off would even fall in this block
    EXPECT_TRUE(f.finishBlock().empty());
    EXPECT_EQ(f.scheduler.getNumSoundingNotes(), 0u);
}

TEST(MidiScheduling, ResetLoopRealignsToTheNextBarLine)
{
    struct Case
    {
        double beatsIntoBar;
        int firstNoteOffset; // -1: the request waits
    };
    // A block that starts on the bar line restarts the loop at once.
    const Case cases[] = {{3.99, 240}, {3.5, -1}, {0.0, 0}};

    for (const auto& c : cases)
    {
        EnginePlayer player;
        player.play(60000); // somewhere inside the first module
        player.events.clear();
        player.parameters.set(Ids::resetLoop, 1.0f);
        player.ppqOfLastBarStart = 100.0;
        player.ppqPosition = 100.0 + c.beatsIntoBar;
        player.playBlock(512);

        const auto ons = player.noteOns();
        if (c.firstNoteOffset < 0)
        {
            EXPECT_TRUE(ons.empty()) << c.beatsIntoBar;
            EXPECT_EQ(player.parameters.get(Ids::resetLoop), 1.0f) << c.beatsIntoBar;
        }
        else
        {
            ASSERT_EQ(ons.size(), 1u) << c.beatsIntoBar;
            EXPECT_EQ(ons[0].offset, c.firstNoteOffset) << c.beatsIntoBar;
            EXPECT_EQ(player.parameters.get(Ids::resetLoop), 0.0f);
        }
    }
}

TEST(MidiScheduling, SustainedNoteEndsAtTheNextNoteOnInTime)
{
    // Beat 1 sustained (note 40) ends where the next note-on starts, just before it.
    ControllerFixture f;
    f.startBlock(48000);
    f.addNote(40, 0.0, 0.125, true);
    f.addNote(43, 0.25, 0.375);
    EXPECT_EQ(f.finishBlock(),
              (std::vector<std::tuple<int, bool, int>>{
                  {0, true, 40}, {24000, false, 40}, {24000, true, 43}, {36000, false, 43}}));

    // The same note number is ended and struck again.
    ControllerFixture same;
    same.startBlock(48000);
    same.addNote(40, 0.0, 0.125, true);
    same.addNote(40, 0.25, 0.375);
    EXPECT_EQ(same.finishBlock(),
              (std::vector<std::tuple<int, bool, int>>{
                  {0, true, 40}, {24000, false, 40}, {24000, true, 40}, {36000, false, 40}}));

    // Notes handed over out of time order (modules are evaluated in slot order): the held note still ends at
    // the earliest of them, never before its own note-on.
    ControllerFixture unordered;
    unordered.startBlock(48000);
    unordered.addNote(45, 0.375, 0.4);
    unordered.addNote(40, 0.125, 0.2, true);
    unordered.addNote(43, 0.25, 0.3);
    EXPECT_EQ(unordered.finishBlock(), (std::vector<std::tuple<int, bool, int>>{{12000, true, 40},
                                                                                {24000, false, 40},
                                                                                {24000, true, 43},
                                                                                {28800, false, 43},
                                                                                {36000, true, 45},
                                                                                {38400, false, 45}}));
}

TEST(MidiScheduling, NoteOffOfAnEarlierNoteGoesBeforeTheNoteOnItMeets)
{
    // Note length 1: each note ends exactly where the next one of the same number starts.
    EnginePlayer player;
    for (int b = 1; b <= 4; ++b)
        for (int r = 0; r < 3; ++r)
            player.parameters.setBeat(Ids::noteLength, r, b, 1.0f);
    player.play(3 * 288000 + 512, {512, 333, 64});

    const auto& events = player.events;
    for (std::size_t i = 1; i < events.size(); ++i)
        if (events[i].sample == events[i - 1].sample && events[i].note == events[i - 1].note)
        {
            EXPECT_FALSE(events[i - 1].noteOn && !events[i].noteOn)
                << "note-on cut off at sample " << events[i].sample;
        }

    EXPECT_EQ(player.noteOns().size(), 37u);
    EXPECT_EQ(player.noteOffs().size(), 36u) << "every note but the last has ended";
}

// At 48 kHz the shortest note lasts 48 samples: a shorter note, a zero-length one, and a held one that the
// next note-on meets sooner end there; a note-on of the same number ends it sooner, just before itself; the
// floor outlasts the loop's end and a block's.
TEST(MidiScheduling, NoNoteIsShorterThanAMillisecond)
{
    struct Note
    {
        int number;
        double onSample;
        double offSample;
        bool sustain = false;
    };
    using Records = std::vector<std::tuple<int, bool, int>>; // (sample from the first block, on?, note)
    struct Case
    {
        const char* name;
        std::vector<Note> notes;
        Records expected;
        int blockSize = 512;
        double loopSamples = 288000.0;
    };

    const Case cases[] = {
        {"zero length", {{50, 0, 0}}, {{0, true, 50}, {48, false, 50}}},
        {"shorter than the floor, off the block's start",
         {{50, 100, 110}},
         {{100, true, 50}, {148, false, 50}}},
        {"longer than the floor", {{50, 0, 49}}, {{0, true, 50}, {49, false, 50}}},
        {"the same number sooner",
         {{50, 0, 0}, {50, 20, 20}},
         {{0, true, 50}, {20, false, 50}, {20, true, 50}, {68, false, 50}}},
        {"held, another note sooner",
         {{50, 0, 0, true}, {52, 20, 20}},
         {{0, true, 50}, {20, true, 52}, {48, false, 50}, {68, false, 52}}},
        {"held, the same number sooner",
         {{50, 0, 0, true}, {50, 20, 20}},
         {{0, true, 50}, {20, false, 50}, {20, true, 50}, {68, false, 50}}},
        {"held, another note later",
         {{50, 0, 0, true}, {52, 100, 100}},
         {{0, true, 50}, {100, false, 50}, {100, true, 52}, {148, false, 52}}},
        {"across the block's end", {{50, 0, 0}}, {{0, true, 50}, {48, false, 50}}, 32},
        {"cut by the loop's end", {{50, 190, 300}}, {{190, true, 50}, {238, false, 50}}, 128, 200.0},
    };

    for (const auto& c : cases)
    {
        ControllerFixture f;
        Records played;
        for (int block = 0; block < 2; ++block)
        {
            f.startBlock(c.blockSize, c.loopSamples / samplesPerBar);
            for (const auto& note : c.notes)
                f.addNote(note.number, note.onSample / samplesPerBar, note.offSample / samplesPerBar,
                          note.sustain);
            for (auto [offset, on, number] : f.finishBlock())
                played.emplace_back(block * c.blockSize + offset, on, number);
        }
        EXPECT_EQ(played, c.expected) << c.name;
    }
}
