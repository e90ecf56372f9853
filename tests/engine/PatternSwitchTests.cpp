#include "EnginePlayer.h"
#include "NoteTracker.h"
#include "PatternBanks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace Ids = ParameterIds;
using Mode = KeySettings::Mode;

namespace
{
// At 120 BPM and 48 kHz, a bar is 96000 samples.
constexpr std::int64_t bar = 96000;

// Program 0: module 0 alone, one bar of four steps on note 36, the last one sustained.
void makeFourSteps(RawParameters& p)
{
    p.playOnlyModuleZero();
    p.setBeat(Ids::sustain, 0, 4, 1.0f);
}

// Program 1: two bars of two steps on note 60, the second a semitone up: a loop of another length, whose
// step 1 shows where it starts.
void makeTwoBars(RawParameters& p)
{
    makeFourSteps(p);
    p.set(Ids::midiNoteNumber, 60.0f);
    p.setModule(Ids::numberOfBars, 0, 2.0f);
    p.setModule(Ids::numberOfBeats, 0, 2.0f);
    p.setModule(Ids::selectionOfBeats, 0, 2.0f);
    p.setBeat(Ids::semitone, 0, 2, 1.0f);
}

// Program 2: as program 0, on note 72.
void makeHigh(RawParameters& p)
{
    makeFourSteps(p);
    p.set(Ids::midiNoteNumber, 72.0f);
}

struct Bank
{
    RawParameters first, second, third;
    Bank()
    {
        makeFourSteps(first);
        makeTwoBars(second);
        makeHigh(third);
    }
};

// A player of program 0 that switches among the three.
struct SwitchingPlayer
{
    Bank bank;
    EnginePlayer player;
    std::unique_ptr<PatternBank> patterns;
    PatternSwitch& patternSwitch = player.sequencer.getPatternSwitch();

    SwitchingPlayer(const KeySettings& settings, bool sync)
    {
        makeFourSteps(player.parameters);
        patterns = bankOf(player.parameters, {&bank.first, &bank.second, &bank.third});
        patternSwitch.setBank(patterns.get());
        player.sequencer.setKeySettings(settings);
        player.sequencer.setFollowsHost(sync);
        player.followsHostTimeline = true;
        player.setHostPosition(0.0);
    }
};

std::optional<std::int64_t> firstNoteOnOf(const EnginePlayer& player, int note, std::int64_t from = 0)
{
    for (const auto& event : player.noteOns())
        if (event.note == note && event.sample >= from)
            return event.sample;
    return std::nullopt;
}
} // namespace

// A program change chooses the pattern at the loop's first start at or after its sample, free running and
// following the host, in blocks of 512 (one of which holds the first loop start, 96000) and of 1000 (whose
// edge is on it). Following the host, the new loop starts where the switch happens, so its step 1 plays
// there although its loop is twice as long. A later choice before the start replaces the waiting one; one
// after it waits for the new loop's start. Off, or on another channel, a program change passes on and
// switches nothing; stopped, it switches at once. The old pattern's held last step ends at the new one's
// first note, and nothing hangs.
TEST(PatternSwitch, AtTheNextLoopStart)
{
    struct Case
    {
        std::string name;
        KeySettings settings;
        std::vector<std::tuple<std::int64_t, int, int>> programs; // sample, number, channel
        std::optional<std::int64_t> twoBarsFrom;                  // program 1's first note-on
        std::optional<std::int64_t> highFrom;                     // program 2's
        bool taken;
    };
    const KeySettings transposing{0, Mode::transpose, false};
    const std::vector<Case> cases{
        {"in the loop start's block", transposing, {{95800, 1, 1}}, bar, {}, true},
        {"blocks before", transposing, {{30000, 1, 1}}, bar, {}, true},
        {"on the loop start's sample", transposing, {{bar, 1, 1}}, bar, {}, true},
        {"a sample after it", transposing, {{bar + 1, 1, 1}}, 2 * bar, {}, true},
        {"replaced before the start", transposing, {{30000, 1, 1}, {50000, 2, 1}}, {}, bar, true},
        {"the second after the start", transposing, {{90000, 1, 1}, {100000, 2, 1}}, bar, 3 * bar, true},
        {"a number that names none", transposing, {{30000, 9, 1}}, {}, {}, true},
        {"on another channel", {1, Mode::hold, false}, {{30000, 1, 3}}, {}, {}, false},
        {"the keys off", {}, {{30000, 1, 1}}, {}, {}, false},
    };

    for (const bool sync : {false, true})
        for (const int blockSize : {512, 1000})
            for (const auto& c : cases)
            {
                SCOPED_TRACE(c.name + (sync ? ", following the host" : ", free") + ", blocks of " +
                             std::to_string(blockSize));
                SwitchingPlayer switching{c.settings, sync};
                auto& player = switching.player;
                // Hold: a key held throughout, so that the notes play.
                if (c.settings.mode == Mode::hold)
                    player.press(0, 36);
                for (const auto& [sample, number, channel] : c.programs)
                    player.program(sample, number, channel);

                player.play(5 * bar, {blockSize});
                player.stop();

                EXPECT_EQ(firstNoteOnOf(player, 60), c.twoBarsFrom);
                EXPECT_EQ(firstNoteOnOf(player, 72), c.highFrom);
                if (c.twoBarsFrom)
                {
                    // Its step 2 a bar later, its step 1 again two bars later.
                    EXPECT_EQ(firstNoteOnOf(player, 61), *c.twoBarsFrom + bar);
                    EXPECT_EQ(firstNoteOnOf(player, 60, *c.twoBarsFrom + 1),
                              c.highFrom ? std::nullopt : std::optional(*c.twoBarsFrom + 2 * bar));
                    // The held last step of the old pattern ends at the new one's first note.
                    const auto offs = player.noteOffs();
                    const auto lastOff = std::find_if(offs.rbegin(), offs.rend(),
                                                      [](const PlayedEvent& e) { return e.note == 36; });
                    ASSERT_NE(lastOff, offs.rend());
                    EXPECT_EQ(lastOff->sample, *c.twoBarsFrom);
                }
                if (!c.twoBarsFrom && !c.highFrom)
                {
                    EXPECT_EQ(player.noteOns().size(), 20U);
                }
                EXPECT_EQ(player.taken.back(), c.taken);
                EXPECT_EQ(player.sequencer.getPatternSwitch().getWaiting(), -1);

                NoteTracker tracker;
                tracker.apply(player.events);
                EXPECT_EQ(tracker.firstProblem(), "");
                EXPECT_EQ(tracker.soundingNotes(), 0);
            }
}

// Stopped, a program change switches at once: the transport starts on the chosen pattern, which the window
// sees waiting no longer.
TEST(PatternSwitch, WhileStoppedAtOnce)
{
    for (const bool sync : {false, true})
    {
        SCOPED_TRACE(sync ? "following the host" : "free");
        SwitchingPlayer switching{{0, Mode::transpose, false}, sync};
        auto& player = switching.player;
        auto& patternSwitch = switching.patternSwitch;

        player.play(bar / 2);
        player.stop();
        player.program(player.playedSamples + 100, 2);
        player.playStoppedBlock(512);
        EXPECT_EQ(patternSwitch.getNumSwitches(), 1U);
        EXPECT_EQ(patternSwitch.getLastSwitched(), 2);
        EXPECT_EQ(player.parameters.get(Ids::midiNoteNumber), 72.0f);

        const auto start = player.playedSamples;
        player.setHostPosition(0.0);
        player.play(start + bar);
        player.stop();
        EXPECT_EQ(firstNoteOnOf(player, 72), start);
        EXPECT_EQ(firstNoteOnOf(player, 36, start), std::nullopt);
    }
}

// The window's replacement drops a waiting choice; the bank keeps the values from before the first switch
// the message thread has not taken up, so a second switch before it does loses none.
TEST(PatternSwitch, CancelledAndValuesBefore)
{
    SwitchingPlayer switching{{0, Mode::transpose, false}, false};
    auto& player = switching.player;
    auto& patternSwitch = switching.patternSwitch;
    auto& patterns = switching.patterns;

    player.program(1000, 1);
    player.play(2000);
    EXPECT_EQ(patternSwitch.getWaiting(), 1);
    patternSwitch.cancel();
    player.play(2 * bar);
    EXPECT_EQ(patternSwitch.getWaiting(), -1);
    EXPECT_EQ(patternSwitch.getNumSwitches(), 0U);
    EXPECT_EQ(firstNoteOnOf(player, 60), std::nullopt);

    const auto* baseNote = player.parameters.map().at(Ids::midiNoteNumber);
    player.program(2 * bar + 10, 1);
    player.program(3 * bar + 10, 2);
    player.play(6 * bar);
    EXPECT_EQ(patternSwitch.getNumSwitches(), 2U);
    EXPECT_EQ(patternSwitch.getLastSwitched(), 2);
    ASSERT_TRUE(patterns->keptBefore());
    EXPECT_EQ(patterns->valueBefore(baseNote), 36.0f);
    patterns->forget();
    EXPECT_FALSE(patterns->keptBefore());
}
