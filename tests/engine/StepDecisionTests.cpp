#include "EnginePlayer.h"
#include "NoteTracker.h"
#include "engine/StepDecision.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Ids = ParameterIds;

namespace
{
constexpr int baseNote = 36;
constexpr double sampleRate = 48000.0;

// Modules 0, 1, ... switched on with these bars and steps (all selected), every other module off. Each step
// plays its own note: the base note and then its place among all the steps, counted from 0.
void layOut(RawParameters& raw, const std::vector<std::pair<float, int>>& modules)
{
    int place = 0;
    for (int r = 0; r < 32; ++r)
    {
        const bool on = r < static_cast<int>(modules.size());
        raw.setModule(Ids::moduleTurnedOn, r, on ? 1.0f : 0.0f);
        if (!on)
            continue;
        const auto [bars, steps] = modules[static_cast<std::size_t>(r)];
        raw.setModule(Ids::numberOfBars, r, bars);
        raw.setModule(Ids::numberOfBeats, r, static_cast<float>(steps));
        raw.setModule(Ids::selectionOfBeats, r, static_cast<float>(steps));
        for (int b = 1; b <= steps; ++b, ++place)
        {
            raw.setBeat(Ids::semitone, r, b, static_cast<float>(place % 12));
            raw.setBeat(Ids::octave, r, b, static_cast<float>(place / 12));
        }
    }
    raw.set(Ids::midiNoteNumber, static_cast<float>(baseNote));
}

void setEveryStep(RawParameters& raw, int module, int steps, const std::string& family, float value)
{
    for (int b = 1; b <= steps; ++b)
        raw.setBeat(family, module, b, value);
}

// A player at the host's position `startPpq`, Sync or Free.
EnginePlayer playing(bool followsHost, double bpm = 240.0, double startPpq = 0.0)
{
    EnginePlayer player(sampleRate, bpm);
    player.followsHostTimeline = true;
    player.sequencer.setFollowsHost(followsHost);
    player.setHostPosition(startPpq);
    return player;
}

std::vector<int> notesOf(const std::vector<PlayedEvent>& events)
{
    std::vector<int> notes;
    for (const auto& event : events)
        if (event.noteOn)
            notes.push_back(event.note);
    return notes;
}

std::string balanceOf(const std::vector<PlayedEvent>& events)
{
    NoteTracker tracker;
    tracker.apply(events);
    if (!tracker.problems.empty())
        return tracker.firstProblem();
    return tracker.soundingNotes() == 0 ? "" : "notes left sounding";
}

int ratio(int a, int b)
{
    return StepDecision::codeOf({a, b});
}

using StepDecision::always;
using StepDecision::firstPass;
using StepDecision::notFirstPass;
using StepDecision::previousPlayed;
using StepDecision::previousSilent;
using StepDecision::whileFill;
using StepDecision::withoutFill;
} // namespace

// Every kind of condition over 16 passes of a one-bar loop of four steps, Free and Sync alike: which passes
// each step plays in ('x'), read from the notes the engine plays.
TEST(StepDecision, EveryConditionPlaysInItsPasses)
{
    struct Row
    {
        std::array<int, 4> conditions;
        bool fill;
        std::array<const char*, 4> passes;
        int firstChance = 100;
    };
    const Row rows[] = {
        {{always, firstPass, notFirstPass, ratio(2, 2)},
         false,
         {"xxxxxxxxxxxxxxxx", "x...............", ".xxxxxxxxxxxxxxx", ".x.x.x.x.x.x.x.x"}},
        {{ratio(1, 3), ratio(3, 3), ratio(1, 8), ratio(8, 8)},
         false,
         {"x..x..x..x..x..x", "..x..x..x..x..x.", "x.......x.......", ".......x.......x"}},
        {{ratio(4, 5), ratio(2, 7), ratio(3, 4), ratio(1, 2)},
         false,
         {"...x....x....x..", ".x......x......x", "..x...x...x...x.", "x.x.x.x.x.x.x.x."}},
        // Fill off, then on; PRE and NOT PRE after them.
        {{whileFill, withoutFill, previousPlayed, previousSilent},
         false,
         {"................", "xxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxx", "................"}},
        {{whileFill, withoutFill, previousPlayed, previousSilent},
         true,
         {"xxxxxxxxxxxxxxxx", "................", "................", "xxxxxxxxxxxxxxxx"}},
        // Step 1 has no step before it: to PRE it never played.
        {{previousPlayed, previousSilent, previousPlayed, always},
         false,
         {"................", "xxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxx"}},
        {{previousSilent, previousPlayed, previousSilent, previousSilent},
         false,
         {"xxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxx", "................", "xxxxxxxxxxxxxxxx"}},
        // Chains: each step looks at the one before it as it played in that pass.
        {{ratio(1, 2), previousPlayed, previousSilent, previousPlayed},
         false,
         {"x.x.x.x.x.x.x.x.", "x.x.x.x.x.x.x.x.", ".x.x.x.x.x.x.x.x", ".x.x.x.x.x.x.x.x"}},
        {{ratio(1, 4), previousSilent, previousPlayed, previousSilent},
         false,
         {"x...x...x...x...", ".xxx.xxx.xxx.xxx", ".xxx.xxx.xxx.xxx", "x...x...x...x..."}},
        // A step its chance silences did not play, to the step after it.
        {{always, previousPlayed, previousSilent, previousPlayed},
         false,
         {"................", "................", "xxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxx"},
         0},
    };

    for (const bool followsHost : {false, true})
        for (const auto& row : rows)
        {
            auto player = playing(followsHost);
            layOut(player.parameters, {{1.0f, 4}});
            for (int b = 1; b <= 4; ++b)
                player.parameters.setBeat(
                    Ids::condition, 0, b,
                    static_cast<float>(row.conditions[static_cast<std::size_t>(b - 1)]));
            player.parameters.setBeat(Ids::chance, 0, 1, static_cast<float>(row.firstChance));
            player.parameters.set(Ids::fill, row.fill ? 1.0f : 0.0f);
            player.play(static_cast<std::int64_t>(16 * player.samplesPerBar()), {512});
            player.stop();

            std::array<std::string, 4> passes;
            passes.fill(std::string(16, '.'));
            for (const auto& event : player.noteOns())
                passes[static_cast<std::size_t>(event.note - baseNote)][static_cast<std::size_t>(
                    std::floor(static_cast<double>(event.sample) / player.samplesPerBar()))] = 'x';

            for (std::size_t b = 0; b < 4; ++b)
                EXPECT_EQ(passes[b], row.passes[b])
                    << (followsHost ? "Sync" : "Free") << ", step " << b + 1 << " "
                    << StepDecision::textOf(row.conditions[b]) << (row.fill ? ", fill on" : "");
        }
}

// A thousand passes of sixteen steps at 50 %: exactly the notes the rolls say, whatever the blocks, in Free
// and Sync, with blocks the host plays again (here ones that wrote nothing, so that nothing plays twice) and
// cycles it misses (here between two steps, so that none is lost).
TEST(StepDecision, HalfChanceRollsTheSameNotesInAnyBlocks)
{
    constexpr std::uint32_t seed = 4242;
    constexpr int passes = 1000;
    constexpr int steps = 16;

    std::vector<int> expected;
    for (int pass = 0; pass < passes; ++pass)
        for (int b = 1; b <= steps; ++b)
            if (StepDecision::rollOf(seed, pass, 0, b) < 50)
                expected.push_back(baseNote + b - 1);

    struct Row
    {
        bool followsHost;
        std::vector<int> sizes;
        bool replays;
        bool misses;
    };
    const Row rows[] = {
        {false, {512}, false, false},           {true, {512}, false, false},
        {false, {64, 4096, 333}, false, false}, {true, {37, 2048, 700}, false, false},
        {false, {512, 97}, true, true},         {true, {300, 1024}, true, true},
    };

    for (const auto& row : rows)
    {
        auto player = playing(row.followsHost, 480.0);
        layOut(player.parameters, {{1.0f, steps}});
        setEveryStep(player.parameters, 0, steps, Ids::chance, 50.0f);
        player.parameters.set(Ids::patternSeed, static_cast<float>(seed));

        const auto stepSamples = static_cast<std::int64_t>(player.samplesPerBar()) / steps;
        const auto total = static_cast<std::int64_t>(passes * player.samplesPerBar());
        std::int64_t replayed = 0; // samples heard twice: the loop stands that far behind the samples played
        int replays = 0;
        int misses = 0;
        for (std::size_t k = 0; player.playedSamples - replayed < total; ++k)
        {
            const auto heard = player.events.size();
            const auto size = static_cast<int>(std::min<std::int64_t>(
                row.sizes[k % row.sizes.size()], total - (player.playedSamples - replayed)));
            player.playBlock(size);
            const auto intoStep = (player.playedSamples - replayed) % stepSamples;

            if (row.replays && k % 97 == 5 && player.events.size() == heard)
            {
                player.replayLastBlock();
                replayed += size;
                ++replays;
            }
            else if (row.misses && k % 89 == 7 && intoStep >= 1 && intoStep + 200 <= stepSamples)
            {
                player.missCycles(200);
                ++misses;
            }
        }
        player.stop();

        EXPECT_EQ(notesOf(player.events), expected)
            << (row.followsHost ? "Sync" : "Free") << ", blocks of " << row.sizes.front();
        EXPECT_EQ(balanceOf(player.events), "");
        EXPECT_EQ(replays > 0, row.replays);
        EXPECT_EQ(misses > 0, row.misses);
    }
}

// Sync: a locate plays what a run from the host's zero plays there, note for note, bar for bar; started at
// the bar too.
TEST(StepDecision, ALocatePlaysWhatARunFromZeroPlays)
{
    constexpr double lastBar = 60.0;

    const auto set = [](RawParameters& raw)
    {
        // A loop of three bars, so that its passes are not the host's bars.
        layOut(raw, {{1.0f, 4}, {2.0f, 4}});
        setEveryStep(raw, 0, 4, Ids::chance, 50.0f);
        raw.set(Ids::patternSeed, 777.0f);
        const int conditions[] = {firstPass, ratio(3, 8), previousPlayed, notFirstPass};
        for (int b = 1; b <= 4; ++b)
            raw.setBeat(Ids::condition, 1, b, static_cast<float>(conditions[b - 1]));
    };

    auto fromZero = playing(true);
    set(fromZero.parameters);
    fromZero.play(static_cast<std::int64_t>(lastBar * fromZero.samplesPerBar()), {512});
    fromZero.stop();

    struct Row
    {
        double barsFirst; // played from zero before the locate
        double toBar;
    };
    for (const auto& [barsFirst, toBar] : {Row{5.0, 37.0}, Row{0.0, 37.0}, Row{40.25, 38.0}, Row{2.0, 40.5}})
    {
        auto located = playing(true);
        set(located.parameters);
        located.play(static_cast<std::int64_t>(barsFirst * located.samplesPerBar()), {512});
        located.setHostPosition(4.0 * toBar);
        const auto locateSample = located.playedSamples;
        located.play(locateSample + static_cast<std::int64_t>((lastBar - toBar) * located.samplesPerBar()),
                     {512});
        located.stop();

        // Note-ons as (sample on the host's time line, note), from the bar located to.
        const auto ons = [&](const EnginePlayer& player, std::int64_t from, std::int64_t shift)
        {
            std::vector<std::pair<std::int64_t, int>> result;
            for (const auto& event : player.noteOns())
                if (event.sample >= from)
                    result.emplace_back(event.sample + shift, event.note);
            return result;
        };
        const auto toSample = static_cast<std::int64_t>(toBar * located.samplesPerBar());
        const auto expected = ons(fromZero, toSample, 0);
        ASSERT_GT(expected.size(), 15u);
        EXPECT_EQ(ons(located, locateSample, toSample - locateSample), expected)
            << "after " << barsFirst << " bars to bar " << toBar;
        EXPECT_EQ(balanceOf(located.events), "");
    }
}

// Raw chances, conditions and seeds outside their ranges or between their steps play as the clamped
// value: every note ended, a NaN chance playing nothing, a NaN condition always.
TEST(StepDecision, RawValuesOutsideTheirRangesAreClamped)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Family
    {
        const std::string& id;
        bool perStep;
    };
    const Family families[] = {{Ids::chance, true}, {Ids::condition, true}, {Ids::patternSeed, false}};
    struct Row
    {
        float raw;
        std::array<float, 3> clamped; // chance, condition, seed
    };
    const Row rows[] = {
        {nan, {0.0f, always, 0.0f}},
        {inf, {100.0f, 41.0f, 16777215.0f}},
        {-inf, {0.0f, always, 0.0f}},
        {-5.0f, {0.0f, always, 0.0f}},
        {1.0e30f, {100.0f, 41.0f, 16777215.0f}},
        // A chance between whole percents lets every roll below it play.
        {37.5f, {38.0f, 37.0f, 37.0f}},
    };

    const auto play = [](bool followsHost, const Family& family, float value)
    {
        auto player = playing(followsHost, 480.0);
        layOut(player.parameters, {{1.0f, 8}});
        setEveryStep(player.parameters, 0, 8, Ids::chance, 50.0f);
        setEveryStep(player.parameters, 0, 8, Ids::condition, static_cast<float>(ratio(1, 2)));
        player.parameters.set(Ids::patternSeed, 99.0f);
        if (family.perStep)
            setEveryStep(player.parameters, 0, 8, family.id, value);
        else
            player.parameters.set(family.id, value);
        player.play(static_cast<std::int64_t>(40 * player.samplesPerBar()), {512});
        player.stop();
        return player.events;
    };

    for (const bool followsHost : {false, true})
        for (const auto& row : rows)
            for (std::size_t f = 0; f < 3; ++f)
            {
                SCOPED_TRACE(testing::Message()
                             << (followsHost ? "Sync, " : "Free, ") << families[f].id << " " << row.raw);
                const auto events = play(followsHost, families[f], row.raw);
                EXPECT_EQ(balanceOf(events), "");
                EXPECT_EQ(events, play(followsHost, families[f], row.clamped[f]));
            }

    const auto nanChance = play(false, families[0], nan);
    EXPECT_TRUE(nanChance.empty());
    const auto nanCondition = notesOf(play(false, families[1], nan));
    EXPECT_EQ(nanCondition, notesOf(play(false, families[1], static_cast<float>(always))));
    EXPECT_NE(nanCondition, notesOf(play(false, families[1], static_cast<float>(ratio(1, 2)))));
}

// Free: passes count from the start of playback, wherever the host stands; a restart makes the pass that
// starts on its bar line the first, and so does the transport starting again.
TEST(StepDecision, FreePassesCountFromTheStartAndARestart)
{
    auto player = playing(false, 240.0, 2.0); // half a bar into the host's bar
    layOut(player.parameters, {{3.0f, 3}});   // a loop of three bars
    player.parameters.setBeat(Ids::condition, 0, 1, static_cast<float>(firstPass));
    player.parameters.setBeat(Ids::condition, 0, 2, static_cast<float>(notFirstPass));
    const double bar = player.samplesPerBar();

    // A restart asked for 4.2 bars in takes the host's next bar line, 4.5 bars in.
    player.play(static_cast<std::int64_t>(4.2 * bar));
    player.parameters.set(Ids::resetLoop, 1.0f);
    player.play(static_cast<std::int64_t>(12.0 * bar));
    player.stop();
    // The transport starts again.
    player.play(static_cast<std::int64_t>(16.0 * bar));
    player.stop();

    std::vector<double> firsts;
    std::vector<double> others;
    for (const auto& event : player.noteOns())
        if (event.note <= baseNote + 1)
            (event.note == baseNote ? firsts : others).push_back(static_cast<double>(event.sample) / bar);
    EXPECT_EQ(firsts, (std::vector<double>{0.0, 4.5, 12.0}));
    EXPECT_EQ(others, (std::vector<double>{4.0, 8.5, 11.5})) << "step 2, NOT 1ST";
}
