#include "EnginePlayer.h"
#include "NoteTracker.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Ids = ParameterIds;

namespace
{
// Module 0 alone, one step of one bar: the loop is one bar long.
void makeOneStepLoop(RawParameters& p)
{
    p.playOnlyModuleZero();
    p.setModule(Ids::numberOfBeats, 0, 1.0f);
    p.setModule(Ids::selectionOfBeats, 0, 1.0f);
}

void makeLongModules(RawParameters& p)
{
    for (int r : {0, 2})
    {
        p.setModule(Ids::numberOfBeats, r, 32.0f);
        p.setModule(Ids::selectionOfBeats, r, 32.0f);
    }
}

// Every step of the default pattern's three modules at note length 0.
void makeZeroLengths(RawParameters& p)
{
    for (int r = 0; r < 3; ++r)
        for (int b = 1; b <= 4; ++b)
            p.setBeat(Ids::noteLength, r, b, 0.0f);
}

// The samples from each note-on to its note-off, in order.
std::vector<std::int64_t> lengthsOf(const EnginePlayer& player)
{
    const auto ons = samplesOf(player.noteOns());
    const auto offs = samplesOf(player.noteOffs());
    std::vector<std::int64_t> lengths;
    for (std::size_t k = 0; k < ons.size() && k < offs.size(); ++k)
        lengths.push_back(offs[k] - ons[k]);
    return lengths;
}

std::vector<std::int64_t> everyNth(std::int64_t first, std::int64_t step, int count)
{
    std::vector<std::int64_t> samples;
    for (int i = 0; i < count; ++i)
        samples.push_back(first + i * step);
    return samples;
}
} // namespace

// Patterns that once left notes hanging or cut short: each is played, stopped, and heard as a synth would
// hear it, then the notes that matter are checked at their samples.
TEST(NoteEnding, EveryNoteOnIsEndedOnceAtItsOwnTime)
{
    struct Case
    {
        std::string name;
        double sampleRate;
        double bpm;
        std::vector<int> blockSizes;
        std::int64_t playedSamples;
        std::function<void(EnginePlayer&)> setUp;
        std::function<void(const EnginePlayer&)> check;
    };

    const Case cases[] = {
        {"held note across the loop's end in 5000-sample blocks",
         48000.0,
         120.0,
         {5000},
         4 * 288000,
         [](EnginePlayer& player)
         {
             makeLongModules(player.parameters);
             player.parameters.setBeat(Ids::sustain, 0, 1, 1.0f);
             player.parameters.setBeat(Ids::semitone, 0, 1, 4.0f);
         },
         [](const EnginePlayer& player)
         {
             // Held until the next note-on, 3000 samples later, in every pass.
             EXPECT_EQ(samplesOf(player.noteOns(), 40), everyNth(0, 288000, 4));
             EXPECT_EQ(samplesOf(player.noteOffs(), 40), everyNth(3000, 288000, 4));
         }},
        {"one-step loop, full-length note",
         48000.0,
         120.0,
         {512, 4096, 333},
         5 * 96000 + 100,
         [](EnginePlayer& player)
         {
             makeOneStepLoop(player.parameters);
             player.parameters.setBeat(Ids::noteLength, 0, 1, 1.0f);
         },
         [](const EnginePlayer& player)
         {
             EXPECT_EQ(samplesOf(player.noteOns()), everyNth(0, 96000, 6));
             auto offs = everyNth(96000, 96000, 5);
             offs.push_back(5 * 96000 + 100); // the stop
             EXPECT_EQ(samplesOf(player.noteOffs()), offs);
         }},
        {"one-step loop, note length 0.999",
         48000.0,
         120.0,
         {4096},
         4 * 96000,
         [](EnginePlayer& player)
         {
             makeOneStepLoop(player.parameters);
             player.parameters.setBeat(Ids::noteLength, 0, 1, 0.999f);
         },
         [](const EnginePlayer& player)
         {
             EXPECT_EQ(samplesOf(player.noteOns()), everyNth(0, 96000, 4));
             EXPECT_EQ(samplesOf(player.noteOffs()), everyNth(95904, 96000, 4));
         }},
        {"one-step loop at 300 BPM, 44.1 kHz, 4096-sample blocks",
         44100.0,
         300.0,
         {4096},
         10 * 35280,
         [](EnginePlayer& player) { makeOneStepLoop(player.parameters); },
         [](const EnginePlayer& player)
         {
             EXPECT_EQ(samplesOf(player.noteOns()), everyNth(0, 35280, 10));
             EXPECT_EQ(samplesOf(player.noteOffs()), everyNth(17640, 35280, 10));
         }},
        {"loop of 1102.5 samples in 4096-sample blocks",
         44100.0,
         300.0,
         {4096},
         8 * 4096,
         [](EnginePlayer& player)
         {
             makeOneStepLoop(player.parameters);
             player.parameters.setModule(Ids::numberOfBeats, 0, 32.0f);
             player.parameters.setBeat(Ids::noteLength, 0, 1, 0.999f);
         },
         [](const EnginePlayer& player)
         {
             // Passes start every 1102.5 samples, rounded half up; each note lasts 1101.4 samples, the last
             // one until the stop.
             const auto ons = samplesOf(player.noteOns());
             const auto offs = samplesOf(player.noteOffs());
             ASSERT_EQ(ons.size(), 30u);
             ASSERT_EQ(offs.size(), 30u);
             for (std::size_t k = 0; k < ons.size(); ++k)
             {
                 const double start = static_cast<double>(k) * 1102.5;
                 const double end = std::min(start + 1102.5 * static_cast<double>(0.999f), 8.0 * 4096.0);
                 EXPECT_EQ(ons[k], static_cast<std::int64_t>(std::floor(start + 0.5))) << k;
                 EXPECT_EQ(offs[k], static_cast<std::int64_t>(std::floor(end + 0.5))) << k;
             }
         }},
        {"note length 0 at 44.1 kHz: a millisecond rounded up to 45 samples",
         44100.0,
         120.0,
         {333},
         3 * 88200,
         [](EnginePlayer& player) { makeZeroLengths(player.parameters); },
         [](const EnginePlayer& player) { EXPECT_EQ(lengthsOf(player), std::vector<std::int64_t>(12, 45)); }},
        {"note length 0 at 96 kHz in one-sample blocks",
         96000.0,
         120.0,
         {1},
         192000 + 200,
         [](EnginePlayer& player) { makeZeroLengths(player.parameters); },
         [](const EnginePlayer& player) { EXPECT_EQ(lengthsOf(player), std::vector<std::int64_t>(5, 96)); }},
        {"restart while a full-length note sounds",
         48000.0,
         120.0,
         {512},
         3 * 96000,
         [](EnginePlayer& player)
         {
             player.followsHostTimeline = true;
             player.parameters.setBeat(Ids::noteLength, 0, 4, 1.0f);
             player.parameters.setBeat(Ids::semitone, 0, 4, 3.0f);
             player.beforeBlock = [&player](std::int64_t start)
             {
                 if (start == 40 * 512)
                     player.parameters.set(Ids::resetLoop, 1.0f);
             };
         },
         [](const EnginePlayer& player)
         {
             // The restart at the bar line (96000) replays module 0 there; note 39 keeps its own end.
             EXPECT_EQ(samplesOf(player.noteOns(), 39), (std::vector<std::int64_t>{72000, 168000}));
             EXPECT_EQ(samplesOf(player.noteOffs(), 39), (std::vector<std::int64_t>{96000, 192000}));
             EXPECT_EQ(samplesOf(player.noteOns(), 36),
                       (std::vector<std::int64_t>{0, 24000, 48000, 96000, 120000, 144000, 192000, 216000,
                                                  240000, 264000}));
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EnginePlayer player(c.sampleRate, c.bpm);
        c.setUp(player);
        player.play(c.playedSamples, c.blockSizes);
        player.stop();

        NoteTracker tracker;
        tracker.apply(player.events);
        EXPECT_TRUE(tracker.problems.empty()) << tracker.firstProblem();
        EXPECT_EQ(tracker.soundingNotes(), 0) << "nothing sounds after the stop";
        c.check(player);
    }
}

// The restart request is carried out on the host's next bar line, even when that line is a block's last
// sample boundary and the host's quarter notes add up a hair short of it; free running or following the
// host, the result is the same.
TEST(NoteEnding, RestartLandsOnABarLineThatEndsABlock)
{
    for (const bool followsHost : {false, true})
        for (int requestBlock : {200, 201, 374})
        {
            EnginePlayer player;
            player.followsHostTimeline = true;
            player.sequencer.setFollowsHost(followsHost);
            player.parameters.setBeat(Ids::semitone, 0, 1, 1.0f); // module 0 opens with note 37
            player.beforeBlock = [&](std::int64_t start)
            {
                if (start == requestBlock * 512)
                    player.parameters.set(Ids::resetLoop, 1.0f);
            };
            player.play(3 * 96000, {512});

            // 192000 is the end of block 374: module 0 starts again there instead of module 2.
            EXPECT_EQ(samplesOf(player.noteOns(), 37), (std::vector<std::int64_t>{0, 192000}))
                << "requested in block " << requestBlock << (followsHost ? ", following the host" : "");
            auto others = everyNth(24000, 24000, 11);
            others.erase(others.begin() + 7); // 192000
            EXPECT_EQ(samplesOf(player.noteOns(), 36), others);
            EXPECT_EQ(player.parameters.get(Ids::resetLoop), 0.0f);
        }
}
