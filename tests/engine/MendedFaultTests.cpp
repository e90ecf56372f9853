#include "EnginePlayer.h"
#include "NoteTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace Ids = ParameterIds;

TEST(MendedFaults, NoteOffAtOrPastTheLoopEndIsSentWhereTheLoopWraps)
{
    struct Case
    {
        const char* name;
        std::function<void(RawParameters&)> setUp;
        std::int64_t loopLength;
        std::int64_t lastNoteOff; // expected sample of the last beat's note-off in the first pass
    };

    const Case cases[] = {
        {"last beat with note length 1", [](RawParameters& p) { p.setBeat(Ids::noteLength, 0, 4, 1.0f); },
         96000, 96000},
        {"beat cut by selection 3.25", [](RawParameters& p) { p.setModule(Ids::selectionOfBeats, 0, 3.25f); },
         78000, 78000},
    };

    for (const auto& c : cases)
    {
        for (int blockSize : {512, 96000 - 72000, 1000})
        {
            EnginePlayer player;
            player.parameters.playOnlyModuleZero();
            c.setUp(player.parameters);
            player.play(c.loopLength + 100, {blockSize});

            const auto offs = samplesOf(player.noteOffs());
            ASSERT_FALSE(offs.empty());
            EXPECT_EQ(offs.back(), c.lastNoteOff) << c.name << ", blocks of " << blockSize;

            NoteTracker tracker;
            tracker.apply(player.events);
            EXPECT_EQ(tracker.soundingNotes(), 1) << c.name << ": only the new pass's first note sounds";
        }
    }
}

TEST(MendedFaults, StoppingEndsEverySoundingNoteAtOnce)
{
    EnginePlayer player;
    player.parameters.setBeat(Ids::sustain, 0, 1, 1.0f); // held until the next note-on
    player.parameters.setBeat(Ids::octave, 0, 2, 1.0f);  // a pending note-off, 48
    player.play(6000);
    ASSERT_EQ(player.noteOns().size(), 1u);
    player.play(24100);
    ASSERT_EQ(player.noteOns().size(), 2u);
    // Note 48 started at 24000 and is due to end at 36000. Sustaining its beat now must neither
    // add a second note-off nor hold the note past the stop.
    player.parameters.setBeat(Ids::sustain, 0, 2, 1.0f);
    player.events.clear();

    player.stop();
    ASSERT_EQ(player.noteOffs().size(), 1u);
    EXPECT_EQ(player.noteOffs()[0].offset, 0);
    EXPECT_EQ(player.noteOffs()[0].note, 48);

    player.events.clear();
    player.stop();
    EXPECT_TRUE(player.events.empty()) << "a second stopped block sends nothing";

    // Playing again starts the loop from its beginning, at the block's first sample.
    player.playBlock(512);
    ASSERT_EQ(player.noteOns().size(), 1u);
    EXPECT_EQ(player.noteOns()[0].offset, 0);
}

// A sustained note waits for the next note-on, due at 24000, so after 1024 samples only the stop
// can end it.
TEST(MendedFaults, HeldNoteOffIsSentOnStop)
{
    EnginePlayer player;
    player.parameters.setBeat(Ids::sustain, 0, 1, 1.0f);
    player.play(1024);
    player.events.clear();
    player.stop();
    ASSERT_EQ(player.noteOffs().size(), 1u);
    EXPECT_EQ(player.noteOffs()[0].note, 36);
}

TEST(MendedFaults, PositionOutsideTheLoopIsWrappedBackIn)
{
    // The loop shrinks under the play position: module 2 is switched off while it plays.
    EnginePlayer shrinking;
    shrinking.beforeBlock = [&shrinking](std::int64_t start)
    {
        if (start >= 2 * 96000 + 30000)
            shrinking.parameters.setModule(Ids::moduleTurnedOn, 2, 0.0f);
    };
    shrinking.play(6 * 96000, {512, 333});

    const auto ons = samplesOf(shrinking.noteOns());
    ASSERT_EQ(ons.size(), 24u);
    for (std::size_t i = 1; i < ons.size(); ++i)
    {
        EXPECT_GT(ons[i], ons[i - 1]) << "two notes at one sample: a burst";
        EXPECT_EQ(ons[i] % 24000, 0) << "every note keeps its place on the grid";
    }

    // A loop shorter than a block: every pass plays once, at its own time.
    EnginePlayer tiny;
    tiny.parameters.playOnlyModuleZero();
    tiny.parameters.setModule(Ids::numberOfBeats, 0, 32.0f);
    tiny.parameters.setModule(Ids::selectionOfBeats, 0, 1.0f); // 1/32 bar: 3000 samples
    tiny.play(5 * 8192, {8192});

    const auto tinyOns = samplesOf(tiny.noteOns());
    ASSERT_EQ(tinyOns.size(), 14u);
    for (std::size_t i = 0; i < tinyOns.size(); ++i)
        EXPECT_EQ(tinyOns[i], static_cast<std::int64_t>(i) * 3000);
    EXPECT_EQ(samplesOf(tiny.noteOffs()).front(), 1500);
}

TEST(MendedFaults, RealignmentLongerThanTheLoopStillStartsTheLoopOnTheBarLine)
{
    EnginePlayer player(48000.0, 120.0);
    player.parameters.playOnlyModuleZero();
    player.parameters.setModule(Ids::numberOfBeats, 0, 32.0f);
    player.parameters.setModule(Ids::selectionOfBeats, 0, 1.0f); // a 3000-sample loop
    player.play(1000, {1000});
    player.events.clear();

    // The bar line lies 0.25 quarter notes (6000 samples) into an 8192-sample block.
    player.parameters.set(Ids::resetLoop, 1.0f);
    player.ppqOfLastBarStart = 0.0;
    player.ppqPosition = 3.75;
    player.playBlock(8192);

    EXPECT_EQ(samplesOf(player.noteOns()), (std::vector<std::int64_t>{1000, 4000, 7000}));
    EXPECT_EQ(player.parameters.get(Ids::resetLoop), 0.0f);
}

TEST(MendedFaults, LoopWithoutLengthPlaysNothingAndReleasesItsNotes)
{
    EnginePlayer player;
    player.play(1024);
    ASSERT_EQ(player.noteOns().size(), 1u);
    for (int r = 0; r < 3; ++r)
        player.parameters.setModule(Ids::moduleTurnedOn, r, 0.0f);
    player.play(300000);

    EXPECT_EQ(player.noteOns().size(), 1u);
    ASSERT_EQ(player.noteOffs().size(), 1u);
    EXPECT_EQ(player.noteOffs()[0].sample, 1024) << "released at the first block without a loop";
    EXPECT_FALSE(player.sequencer.getClock().playsLoop());

    EnginePlayer stalled(48000.0, 0.0); // a host reporting no tempo
    stalled.play(10000);
    EXPECT_TRUE(stalled.events.empty());
}

TEST(MendedFaults, AnyRawValuesGiveFiniteTimesAndBalancedNotes)
{
    const float specials[] = {0.0f,
                              -3.0f,
                              99.0f,
                              9.5f,
                              1.0e9f,
                              -1.0e9f,
                              std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity()};

    std::mt19937 random(1234);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(specials) - 1);
    std::uniform_real_distribution<float> anyValue(-40.0f, 140.0f);

    EnginePlayer player;
    std::vector<std::string> ids;
    // Chance and conditions only choose which notes play; they are garbled in the decisions' own tests.
    for (const auto& [id, value] : player.parameters.map())
        if (id.rfind(Ids::chance, 0) != 0 && id.rfind(Ids::condition, 0) != 0)
            ids.push_back(id);
    std::uniform_int_distribution<std::size_t> pickId(0, ids.size() - 1);

    player.beforeBlock = [&](std::int64_t)
    {
        for (int i = 0; i < 200; ++i)
        {
            // One after the other: the order of a call's arguments is the compiler's choice.
            const auto& id = ids[pickId(random)];
            player.parameters.set(id, i % 2 == 0 ? specials[pick(random)] : anyValue(random));
        }
        for (int r = 0; r < 32; ++r)
            player.parameters.setModule(Ids::moduleTurnedOn, r, random() % 2 == 0 ? 1.0f : 0.0f);
    };
    player.play(48000 * 120, {512, 1, 2048, 7, 333});

    for (const auto& event : player.events)
    {
        ASSERT_GE(event.offset, 0);
        ASSERT_LT(event.offset, 2048);
    }

    player.stop();
    NoteTracker tracker;
    tracker.apply(player.events);
    EXPECT_TRUE(tracker.problems.empty()) << tracker.firstProblem();
    EXPECT_EQ(tracker.soundingNotes(), 0) << "no note outlives the stop";
    // Most garbage velocities (0 and below, not a number) make their steps rests, so fewer steps sound than
    // before rests were kept; the garbage still plays.
    EXPECT_GT(player.noteOns().size(), 50u) << player.noteOns().size() << " notes";
}

// A step of 3/7 bar is no float: at slow tempi and high rates a step's place in single precision was heard
// (27 samples off at 1 BPM). Every note-on lands on the sample nearest its exact time.
TEST(MendedFaults, SlowTempiPlaceEveryStepOnItsNearestSample)
{
    struct Case
    {
        double bpm;
        double sampleRate;
    };
    for (const Case c : {Case{1.0, 96000.0}, Case{5.0, 96000.0}, Case{20.0, 96000.0}, Case{20.0, 44100.0}})
    {
        EnginePlayer player(c.sampleRate, c.bpm);
        player.parameters.playOnlyModuleZero();
        player.parameters.setModule(Ids::numberOfBars, 0, 3.0f);
        player.parameters.setModule(Ids::numberOfBeats, 0, 7.0f);
        player.parameters.setModule(Ids::selectionOfBeats, 0, 7.0f);
        const double samplesPerStep = player.samplesPerBar() * 3.0 / 7.0;
        player.play(static_cast<std::int64_t>(7 * samplesPerStep), {4096});

        const auto ons = samplesOf(player.noteOns());
        ASSERT_EQ(ons.size(), 7u) << c.bpm << " BPM";
        for (std::size_t j = 0; j < ons.size(); ++j)
            EXPECT_EQ(ons[j], std::llround(static_cast<double>(j) * samplesPerStep))
                << "step " << j + 1 << " at " << c.bpm << " BPM, " << c.sampleRate << " Hz";
    }
}
