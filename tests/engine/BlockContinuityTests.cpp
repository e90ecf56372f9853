#include "EnginePlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// How the engine meets a block that is not simply the next one: the host plays the last block again, or
// misses cycles. Each case is checked against the same pattern played straight through.
namespace
{
constexpr int blockSize = 512;

struct Mode
{
    const char* name;
    bool sync;
};
constexpr Mode modes[] = {{"Free", false}, {"Sync", true}};

EnginePlayer playerFor(const Mode& mode)
{
    EnginePlayer player;
    player.followsHostTimeline = true;
    player.sequencer.setFollowsHost(mode.sync);
    return player;
}

std::vector<PlayedEvent> eventsFrom(const std::vector<PlayedEvent>& events, std::int64_t fromSample,
                                    std::int64_t shift = 0)
{
    std::vector<PlayedEvent> later;
    for (auto event : events)
        if (event.sample >= fromSample)
        {
            event.sample += shift;
            later.push_back(event);
        }
    return later;
}

std::vector<PlayedEvent> noteOnsIn(const std::vector<PlayedEvent>& events, std::int64_t from, std::int64_t to)
{
    std::vector<PlayedEvent> found;
    for (const auto& event : events)
        if (event.noteOn && event.sample >= from && event.sample < to)
            found.push_back(event);
    return found;
}
} // namespace

// The block holding the first module's second note (sample 24000, offset 448) is played again: it plays
// its note again at the same offset, and everything after it is the straight run, one block later.
TEST(BlockContinuity, ABlockPlayedAgainPlaysItsNotesAgainAndTheLoopGoesOnOnce)
{
    constexpr std::int64_t replayedStart = 46 * blockSize; // 23552
    constexpr std::int64_t end = 3 * 288000;

    for (const auto& mode : modes)
    {
        auto straight = playerFor(mode);
        straight.play(end + blockSize);

        auto replaying = playerFor(mode);
        replaying.play(replayedStart + blockSize);
        replaying.replayLastBlock();
        replaying.play(end + 2 * blockSize);

        const auto first = noteOnsIn(replaying.events, replayedStart, replayedStart + blockSize);
        const auto again =
            noteOnsIn(replaying.events, replayedStart + blockSize, replayedStart + 2 * blockSize);
        ASSERT_EQ(first.size(), 1u) << mode.name;
        ASSERT_EQ(again.size(), 1u) << mode.name;
        EXPECT_EQ(again[0].offset, first[0].offset) << mode.name;
        EXPECT_EQ(again[0].note, first[0].note) << mode.name;

        const auto after = replayedStart + 2 * blockSize;
        EXPECT_EQ(
            noteOnsIn(replaying.events, after, end + blockSize),
            noteOnsIn(eventsFrom(straight.events, after - blockSize, blockSize), after, end + blockSize))
            << mode.name;

        // Every note-on is ended once, the one played again included.
        EXPECT_EQ(replaying.noteOns().size() - replaying.noteOffs().size(),
                  straight.noteOns().size() - straight.noteOffs().size())
            << mode.name;
    }
}

// The host misses cycles over the first module's second note: that note is lost, not played late, the note
// sounding across the gap ends at the first sample after it, and from there on every note is where the
// straight run has it.
TEST(BlockContinuity, MissedCyclesLoseWhatTheyHeldAndTheLoopKeepsItsPlace)
{
    constexpr std::int64_t gapStart = 45 * blockSize; // 23040, a note sounding from sample 0 to 12000 ended
    constexpr int gap = 3 * blockSize;                // through 24576: the note at 24000 falls in it
    constexpr std::int64_t end = 3 * 288000;

    for (const auto& mode : modes)
    {
        for (const int lengthBars : {1, 0})
        {
            auto straight = playerFor(mode);
            auto missing = playerFor(mode);
            if (lengthBars == 1)
                for (auto* player : {&straight, &missing})
                    player->parameters.setBeat(ParameterIds::noteLength, 0, 1, 1.0f); // 0 to 72000
            straight.play(end);

            missing.play(gapStart);
            missing.missCycles(gap);
            missing.play(end);
            const auto name = std::string(mode.name) + (lengthBars == 1 ? ", a long first note" : "");

            EXPECT_TRUE(noteOnsIn(missing.events, gapStart, gapStart + gap).empty()) << name;
            EXPECT_EQ(noteOnsIn(missing.events, gapStart + gap, end),
                      noteOnsIn(straight.events, gapStart + gap, end))
                << name;

            for (const auto& event : missing.events)
                EXPECT_FALSE(event.sample >= gapStart && event.sample < gapStart + gap) << name;

            const auto sounding = [](const EnginePlayer& player)
            { return player.noteOns().size() - player.noteOffs().size(); };
            EXPECT_EQ(sounding(missing), sounding(straight)) << name;
            EXPECT_EQ(missing.noteOffs().size(), straight.noteOffs().size() - 1)
                << name << ": the lost note's";
        }
    }
}

// The block after missed cycles is played again: the loop goes back to where that block began, after the
// gap, and from there on every note is the straight run's, one block later.
TEST(BlockContinuity, ABlockPlayedAgainAfterMissedCyclesGoesBackToItsOwnStart)
{
    constexpr std::int64_t gapStart = 10 * blockSize; // no note from here to the replayed block's end
    constexpr int gap = 200;
    constexpr std::int64_t end = 3 * 288000;

    for (const auto& mode : modes)
    {
        auto straight = playerFor(mode);
        straight.play(end);

        auto replaying = playerFor(mode);
        replaying.play(gapStart);
        replaying.missCycles(gap);
        replaying.playBlock(blockSize);
        replaying.replayLastBlock();
        replaying.play(end + blockSize);

        const auto after = gapStart + gap + 2 * blockSize;
        const auto expected =
            noteOnsIn(eventsFrom(straight.events, after - blockSize, blockSize), after, end);
        ASSERT_GT(expected.size(), 30u);
        EXPECT_EQ(noteOnsIn(replaying.events, after, end), expected) << mode.name;
    }
}
