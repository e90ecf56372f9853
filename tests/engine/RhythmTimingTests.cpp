/*
 * Checks how raw parameter values turn into module positions, loop length and timed notes. Each
 * test fills the parameters of an EnginePlayer, plays blocks through its sequencer, then reads
 * back either the layout or the recorded note events. Values have to be set before the block meant
 * to use them, and the layout is read only after a block has run. Expected samples rest on 120 BPM
 * at 48 kHz, where a one-bar module of four steps has a step every 24000 samples.
 */
#include "EnginePlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace Ids = ParameterIds;

namespace
{
constexpr double samplesPerBar = 96000.0; // 120 BPM at 48 kHz

struct LayoutCase
{
    const char* name;
    std::function<void(RawParameters&)> setUp;
    // Slots left out of the map are not checked, as with module 1 when it is switched off.
    std::map<int, double> modulePositions; // module slot -> bars
    // Counts the bar offset too: 0.5 plus three one-bar modules gives 3.5.
    double loopBars;
};

void turnOffModules(RawParameters& p, std::initializer_list<int> slots)
{
    for (int slot : slots)
        p.setModule(Ids::moduleTurnedOn, slot, 0.0f);
}

// A step lasts bars / steps and the module lasts selection times that, so 3 bars, 5 steps and
// selection 2.5 give 3 / 5 * 2.5 = 1.5 bars. The selection may exceed the step count: 1 / 4 * 6 is
// 1.5 bars as well.
void setGrid(RawParameters& p, int slot, float bars, float steps, float selection)
{
    p.setModule(Ids::numberOfBars, slot, bars);
    p.setModule(Ids::numberOfBeats, slot, steps);
    p.setModule(Ids::selectionOfBeats, slot, selection);
}

} // namespace

TEST(RhythmTiming, ModulesAreLaidOutInPlayingOrder)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // A module starts where the lengths before it in the read order add up to. A slot named twice
    // takes up time at both entries but reports the later position: order 0, 1, 2, 0 puts module 0
    // at bar 3 of a 4-bar loop.
    const LayoutCase cases[] = {
        {"default pattern", [](RawParameters&) {}, {{0, 0.0}, {1, 1.0}, {2, 2.0}}, 3.0},
        {"bar offset 0.5",
         [](RawParameters& p) { p.set(Ids::barOffset, 0.5f); },
         {{0, 0.5}, {1, 1.5}, {2, 2.5}},
         3.5},
        {"module 1 switched off",
         [](RawParameters& p) { turnOffModules(p, {1}); },
         {{0, 0.0}, {2, 1.0}},
         2.0},
        {"order 2, 0, 1",
         [](RawParameters& p)
         {
             // The index is the place in the order, the value the slot played there.
             p.setModule(Ids::moduleReadOrder, 0, 2.0f);
             p.setModule(Ids::moduleReadOrder, 1, 0.0f);
             p.setModule(Ids::moduleReadOrder, 2, 1.0f);
         },
         {{2, 0.0}, {0, 1.0}, {1, 2.0}},
         3.0},
        {"a second entry naming module 0 moves it and lengthens the loop",
         [](RawParameters& p) { p.setModule(Ids::moduleReadOrder, 3, 0.0f); },
         {{0, 3.0}, {1, 1.0}, {2, 2.0}},
         4.0},
        {"1.7 names module 1",
         [](RawParameters& p)
         {
             // The fraction is dropped, not rounded: rounding would name module 2 here.
             p.setModule(Ids::moduleReadOrder, 0, 1.7f);
             p.setModule(Ids::moduleReadOrder, 1, 0.0f);
         },
         {{1, 0.0}, {0, 1.0}, {2, 2.0}},
         3.0},
        {"entries naming no slot are skipped",
         [nan](RawParameters& p)
         {
             p.setModule(Ids::moduleReadOrder, 3, 32.0f);
             // This has to be rejected before its fraction is dropped; cut to 0 it would name
             // module 0, move it to bar 3 and make the loop 4 bars long.
             p.setModule(Ids::moduleReadOrder, 4, -0.5f);
             p.setModule(Ids::moduleReadOrder, 5, nan);
             p.setModule(Ids::moduleReadOrder, 6, 1.0e9f);
         },
         {{0, 0.0}, {1, 1.0}, {2, 2.0}},
         3.0},
        {"3 bars, 5 steps, selection 2.5",
         [](RawParameters& p) { setGrid(p, 0, 3.0f, 5.0f, 2.5f); },
         {{0, 0.0}, {1, 1.5}, {2, 2.5}},
         3.5},
        {"1 bar, 4 steps, selection 6",
         [](RawParameters& p) { setGrid(p, 0, 1.0f, 4.0f, 6.0f); },
         {{0, 0.0}, {1, 1.5}, {2, 2.5}},
         3.5},
        {"fractional step count",
         [](RawParameters& p) { setGrid(p, 0, 1.0f, 4.5f, 4.5f); },
         {{0, 0.0}, {1, 1.0}, {2, 2.0}},
         3.0},
    };

    for (const auto& c : cases)
    {
        EnginePlayer player;
        c.setUp(player.parameters);
        player.playBlock(512);

        for (const auto& [slot, bars] : c.modulePositions)
            EXPECT_NEAR(player.sequencer.getModule(slot).getModulePosition(), bars, 1e-6)
                << c.name << " slot " << slot;
        EXPECT_NEAR(player.sequencer.getClock().getLoopLength().in(), c.loopBars * samplesPerBar, 0.01)
            << c.name;
    }
}

TEST(RhythmTiming, DefaultPatternPlaysTwelveNotesPerThreeBarLoop)
{
    EnginePlayer player;
    // Two passes of the loop: 3 modules * 4 steps * 2 = 24 notes.
    player.play(2 * 288000);

    const auto ons = player.noteOns();
    const auto offs = player.noteOffs();
    ASSERT_EQ(ons.size(), 24u);
    ASSERT_EQ(offs.size(), 24u);

    // A note lasts 12000 samples, half a step, so it ends before the next begins and the two lists
    // pair up by index.
    for (std::size_t k = 0; k < ons.size(); ++k)
    {
        EXPECT_EQ(ons[k].sample, static_cast<std::int64_t>(k) * 24000) << k;
        EXPECT_EQ(ons[k].note, 36);
        EXPECT_EQ(ons[k].velocity, 101);
        EXPECT_EQ(offs[k].sample, ons[k].sample + 12000) << k;
        EXPECT_EQ(offs[k].note, 36);
        EXPECT_EQ(offs[k].velocity, 127);
    }
}

TEST(RhythmTiming, BeatsFollowTheModuleGrid)
{
    struct Case
    {
        const char* name;
        std::function<void(RawParameters&)> setUp;
        std::vector<std::int64_t> noteOns; // over one pass of the loop
    };

    // With 5 steps in 3 bars a step is 288000 / 5 = 57600 samples. Selection 2.5 still starts a
    // third beat at 115200, though the loop ends half a step later, at 144000.
    const Case cases[] = {
        {"3 bars, 5 steps, selection 2.5: beats 1 to 3",
         [](RawParameters& p) { setGrid(p, 0, 3.0f, 5.0f, 2.5f); },
         {0, 57600, 115200}},
        {"1 bar, 4 steps, selection 6: steps past the grid",
         [](RawParameters& p) { setGrid(p, 0, 1.0f, 4.0f, 6.0f); },
         {0, 24000, 48000, 72000, 96000, 120000}},
        {"a switched-off beat leaves the others in place",
         [](RawParameters& p) { p.setBeat(Ids::beatOnOff, 0, 2, 0.0f); },
         {0, 48000, 72000}},
        {"selection 1 plays one beat", [](RawParameters& p) { setGrid(p, 0, 2.0f, 4.0f, 1.0f); }, {0}},
    };

    for (const auto& c : cases)
    {
        EnginePlayer player;
        turnOffModules(player.parameters, {1, 2});
        c.setUp(player.parameters);
        player.playBlock(512);
        const auto loop =
            static_cast<std::int64_t>(std::lround(player.sequencer.getClock().getLoopLength().in()));
        // Stopping short of the loop's end keeps the next pass's first note out of the list.
        player.play(loop - 1);

        EXPECT_EQ(samplesOf(player.noteOns()), c.noteOns) << c.name;
    }
}

TEST(RhythmTiming, NoteNumberIsBasePlusOctavesAndSemitones)
{
    struct Case
    {
        float base, octave, semitone;
        int note; // -1: not played
    };

    // The note is base + 12 * octave + semitone, as in 36 + 24 - 3 = 57. Results outside 0 to 127,
    // such as 139, -47 and 128, are dropped, not clamped.
    const Case cases[] = {
        {36, 0, 0, 36},  {36, 2, -3, 57}, {60, -4, -12, 0}, {60, 4, 12, 120},
        {127, 1, 0, -1}, {1, -4, 0, -1},  {127, 0, 1, -1},  {1, 0, -1, 0},
    };

    for (const auto& c : cases)
    {
        EnginePlayer player;
        player.parameters.set(Ids::midiNoteNumber, c.base);
        player.parameters.setBeat(Ids::octave, 0, 1, c.octave);
        player.parameters.setBeat(Ids::semitone, 0, 1, c.semitone);
        player.playBlock(512);

        const auto ons = player.noteOns();
        SCOPED_TRACE(testing::Message() << c.base << " " << c.octave << " " << c.semitone);

        if (c.note < 0)
        {
            EXPECT_TRUE(ons.empty());
            // Runs past sample 12000, where the first step's note-off would fall, but stops before
            // step 2 at 24000.
            player.play(20000);
            EXPECT_TRUE(player.noteOffs().empty()) << "a note that was not played has no note-off";
        }
        else
        {
            ASSERT_EQ(ons.size(), 1u);
            EXPECT_EQ(ons[0].note, c.note);
        }
    }
}

TEST(RhythmTiming, RawValueChangesAreHeardInTheNextBlock)
{
    EnginePlayer player;
    player.play(512);
    player.parameters.set(Ids::midiNoteNumber, 48.0f);
    player.parameters.setBeat(Ids::velocity, 0, 2, 1.0f);
    // Reaches step 2 at 24000 but not step 3 at 48000, hence two notes.
    player.play(24576);

    const auto ons = player.noteOns();
    ASSERT_EQ(ons.size(), 2u);
    EXPECT_EQ(ons[0].note, 36);
    EXPECT_EQ(ons[1].note, 48);
    EXPECT_EQ(ons[1].velocity, 127);
}
