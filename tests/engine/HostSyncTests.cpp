#include "EnginePlayer.h"
#include "NoteTracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace Ids = ParameterIds;

namespace
{
// An engine that follows the host's timeline, starting at its time zero.
struct SyncPlayer : EnginePlayer
{
    explicit SyncPlayer(double rate = 48000.0, double tempo = 120.0) : EnginePlayer(rate, tempo)
    {
        followsHostTimeline = true;
        sequencer.setFollowsHost(true);
    }

    std::vector<std::int64_t> noteOnSamples(int note) const
    {
        std::vector<std::int64_t> samples;
        for (const auto& event : noteOns())
            if (event.note == note)
                samples.push_back(event.sample);
        return samples;
    }
};

void expectEveryNoteEndedOnce(const EnginePlayer& player)
{
    NoteTracker tracker;
    tracker.apply(player.events);
    EXPECT_TRUE(tracker.problems.empty()) << tracker.firstProblem();
    EXPECT_EQ(tracker.soundingNotes(), 0);

    std::set<std::pair<std::int64_t, int>> starts;
    for (const auto& on : player.noteOns())
        EXPECT_TRUE(starts.insert({on.sample, on.note}).second)
            << "note " << on.note << " twice at " << on.sample;
}
} // namespace

// The host's tempo moves between blocks: each note lands within a sample of where the host's own position
// puts its quarter note (the default pattern plays on every quarter). Free running from the host's zero,
// the loop keeps its place in bars through the changes too.
TEST(HostSync, NotesFollowTheHostsTempoChanges)
{
    struct Block
    {
        std::int64_t start;
        double ppq;
        double bpm;
    };

    struct Case
    {
        const char* name;
        std::function<double(std::int64_t)> tempoAt; // by block start
        std::int64_t length;
    };
    const Case cases[] = {
        {"a step from 120 to 150 BPM", [](std::int64_t start) { return start < 96256 ? 120.0 : 150.0; },
         4 * 96000},
        {"a ramp from 100 to 180 BPM over two minutes",
         [](std::int64_t start) { return 100.0 + 80.0 * static_cast<double>(start) / (120.0 * 48000.0); },
         120 * 48000},
    };

    for (const bool followsHost : {true, false})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(followsHost ? "following the host" : "free running");
            SyncPlayer player;
            player.sequencer.setFollowsHost(followsHost);
            std::vector<Block> blocks;
            player.beforeBlock = [&](std::int64_t start)
            {
                player.bpm = c.tempoAt(start);
                blocks.push_back({start, 0.0, player.bpm});
            };
            player.play(c.length, {512});

            // The host's positions: each block runs at its own tempo from where the last one ended.
            for (std::size_t k = 1; k < blocks.size(); ++k)
                blocks[k].ppq =
                    blocks[k - 1].ppq + static_cast<double>(blocks[k].start - blocks[k - 1].start) *
                                            blocks[k - 1].bpm / 2880000.0;

            const auto ons = player.noteOns();
            ASSERT_GT(ons.size(), 10u) << c.name;
            for (std::size_t q = 0; q < ons.size(); ++q)
            {
                const auto quarter = static_cast<double>(q);
                const auto block = std::find_if(blocks.rbegin(), blocks.rend(),
                                                [&](const Block& b) { return b.ppq <= quarter + 1.0e-9; });
                const double hostSample =
                    static_cast<double>(block->start) + (quarter - block->ppq) * 2880000.0 / block->bpm;
                EXPECT_LE(std::abs(static_cast<double>(ons[q].sample) - hostSample), 1.0)
                    << c.name << ": quarter " << q << " at " << ons[q].sample << ", host " << hostSample;
            }
            const double endPpq = blocks.back().ppq + 512.0 * blocks.back().bpm / 2880000.0;
            EXPECT_EQ(static_cast<double>(ons.size()), std::ceil(endPpq))
                << c.name << ": one note for every quarter";
            player.stop();
            expectEveryNoteEndedOnce(player);
        }
}

// The host's cycle jumps back to its start every two bars: what sounds ends at the jump, and every pass
// plays the same notes at the same places.
TEST(HostSync, RelocationsEndSoundingNotesAndReplayFromTheNewPosition)
{
    SyncPlayer player;
    for (int b = 1; b <= 4; ++b)
        player.parameters.setBeat(Ids::noteLength, 0, b, 1.0f); // module 0's notes last a whole step
    player.parameters.setBeat(Ids::sustain, 1, 4, 1.0f);        // bar 1.75 holds on to the next note

    std::vector<std::int64_t> relocations;
    player.beforeBlock = [&](std::int64_t start)
    {
        if (player.ppqPosition >= 8.0) // where this block would start
        {
            player.setHostPosition(0.0);
            relocations.push_back(start);
        }
    };
    while (relocations.size() < 50)
        player.playBlock(333);
    player.stop();

    expectEveryNoteEndedOnce(player);
    ASSERT_EQ(relocations.size(), 50u);

    // Each pass from a relocation to the next plays the notes of its two bars and the one on its end, the
    // first at the relocation.
    for (std::size_t i = 0; i + 1 < relocations.size(); ++i)
    {
        std::vector<std::int64_t> pass;
        for (const auto& on : player.noteOns())
            if (on.sample >= relocations[i] && on.sample < relocations[i + 1])
                pass.push_back(on.sample - relocations[i]);
        EXPECT_EQ(pass,
                  (std::vector<std::int64_t>{0, 24000, 48000, 72000, 96000, 120000, 144000, 168000, 192000}))
            << "pass " << i;
    }
}

// A module switched off while its notes sound: the loop is placed anew against the host's position, the
// sounding note ends at its own time and nothing bursts out at the edit.
TEST(HostSync, LoopEditsArePlacedAgainstTheHostsPosition)
{
    SyncPlayer player;
    for (int r = 0; r < 3; ++r)
        for (int b = 1; b <= 4; ++b)
        {
            player.parameters.setBeat(Ids::noteLength, r, b, 1.0f);
            player.parameters.setBeat(Ids::semitone, r, b, static_cast<float>(r)); // module r plays 36 + r
        }
    player.beforeBlock = [&](std::int64_t start)
    {
        if (start >= 153600) // 1.6 bars, inside module 1's third note
            player.parameters.setModule(Ids::moduleTurnedOn, 1, 0.0f);
    };
    player.play(4 * 96000, {512});
    player.stop();

    expectEveryNoteEndedOnce(player);

    // The loop is now modules 0 and 2, two bars long: at bar 1.75 module 2's last note, then module 0.
    EXPECT_EQ(player.noteOnSamples(37), (std::vector<std::int64_t>{96000, 120000, 144000}));
    EXPECT_EQ(player.noteOnSamples(38), (std::vector<std::int64_t>{168000, 288000, 312000, 336000, 360000}));
    EXPECT_EQ(player.noteOnSamples(36),
              (std::vector<std::int64_t>{0, 24000, 48000, 72000, 192000, 216000, 240000, 264000}));
    std::vector<std::int64_t> moduleOneEnds;
    for (const auto& off : player.noteOffs())
        if (off.note == 37)
            moduleOneEnds.push_back(off.sample);
    EXPECT_EQ(moduleOneEnds, (std::vector<std::int64_t>{120000, 144000, 168000}))
        << "the last at its own time";
}
