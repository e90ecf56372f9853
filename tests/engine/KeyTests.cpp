#include "EnginePlayer.h"
#include "NoteTracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace Ids = ParameterIds;
using Mode = KeySettings::Mode;

namespace
{
// Module 0 alone: one bar of four steps at 120 BPM and 48 kHz, a step every 24000 samples, each half a step
// long, on the base note 36.
constexpr std::int64_t step = 24000;

using Note = std::tuple<std::int64_t, bool, int>; // sample, note-on, note number

std::vector<Note> notesOf(const EnginePlayer& player)
{
    std::vector<Note> notes;
    for (const auto& e : player.events)
        notes.emplace_back(e.sample, e.noteOn, e.note);
    std::sort(notes.begin(), notes.end());
    return notes;
}

// Notes `length` long from each of `starts`, sorted.
std::vector<Note> notesFrom(const std::vector<std::tuple<std::int64_t, int, std::int64_t>>& starts)
{
    std::vector<Note> notes;
    for (const auto& [sample, note, length] : starts)
    {
        notes.emplace_back(sample, true, note);
        notes.emplace_back(sample + length, false, note);
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

EnginePlayer playerFor(KeySettings settings, bool sync)
{
    EnginePlayer player;
    player.parameters.playOnlyModuleZero();
    player.sequencer.setKeySettings(settings);
    player.sequencer.setFollowsHost(sync);
    player.followsHostTimeline = true;
    player.setHostPosition(0.0);
    return player;
}
} // namespace

// Each mode, free running and following the host, in blocks of any size, under one performance: 43 pressed
// just after the second step, 48 added before the fourth, 43 let go, then 48 (the last key), and 31 pressed
// after the silence. A key moves the notes from the first step at or after its sample; holding, the steps
// play only under a key, and letting go of the last ends the sounding note there; retriggering free, the
// first key after none restarts the loop at its own sample.
TEST(Keys, EachModeFreeAndFollowingTheHost)
{
    const std::int64_t half = step / 2;
    struct Case
    {
        Mode mode;
        bool sync;
        std::vector<std::tuple<std::int64_t, int, std::int64_t>> notes; // start, note, length
    };
    const std::vector<std::tuple<std::int64_t, int, std::int64_t>> asWritten{
        {0, 36, half},        {step, 36, half},     {2 * step, 36, half}, {3 * step, 36, half},
        {4 * step, 36, half}, {5 * step, 36, half}, {6 * step, 36, half}, {7 * step, 36, half}};
    const std::vector<std::tuple<std::int64_t, int, std::int64_t>> transposed{
        {0, 36, half},        {step, 36, half},     {2 * step, 43, half}, {3 * step, 48, half},
        {4 * step, 48, half}, {5 * step, 48, half}, {6 * step, 31, half}, {7 * step, 31, half}};
    const std::vector<std::tuple<std::int64_t, int, std::int64_t>> held{
        {2 * step, 43, half}, {3 * step, 48, 80000 - 3 * step}, {6 * step, 31, half}, {7 * step, 31, half}};

    const std::vector<Case> cases{
        {Mode::off, false, asWritten},
        {Mode::off, true, asWritten},
        {Mode::transpose, false, transposed},
        {Mode::transpose, true, transposed},
        {Mode::hold, false, held},
        {Mode::hold, true, held},
        {Mode::retrigger, true, held}, // following the host, the loop keeps its place
        {Mode::retrigger,
         false,
         {{step + 1, 43, half},
          {2 * step + 1, 43, half},
          {3 * step + 1, 48, 80000 - 3 * step - 1},
          {130000, 31, half},
          {130000 + step, 31, half},
          {130000 + 2 * step, 31, half}}}, // free running, each first key restarts the loop at its sample
    };

    for (const auto& c : cases)
        for (const auto& sizes : {std::vector<int>{512}, std::vector<int>{37, 4096, 1, 333}})
        {
            SCOPED_TRACE(testing::Message()
                         << "mode " << static_cast<int>(c.mode) << (c.sync ? " sync" : " free")
                         << " blocks from " << sizes.front());
            auto player = playerFor({KeySettings::anyChannel, c.mode, false}, c.sync);
            player.press(step + 1, 43);
            player.press(50000, 48);
            player.letGo(60000, 43);
            player.letGo(80000, 48);
            player.press(130000, 31);
            player.play(8 * step, sizes);
            player.stop();

            EXPECT_EQ(notesOf(player), notesFrom(c.notes));
            NoteTracker tracker;
            tracker.apply(player.events);
            EXPECT_EQ(tracker.firstProblem(), "");
            EXPECT_EQ(std::count(player.taken.begin(), player.taken.end(), true), c.mode == Mode::off ? 0 : 5)
                << "the keys are taken when a mode is on";
        }
}

// A key on its step's very sample moves that step; one a sample later moves the next. A chord counts its
// last key.
TEST(Keys, TakeEffectFromTheFirstStepAtOrAfterTheKey)
{
    for (const auto& [keySample, firstMoved] :
         {std::pair{step, step}, std::pair{step + 1, 2 * step}, std::pair{step - 1, step},
          std::pair{std::int64_t{0}, std::int64_t{0}}})
        for (const bool sync : {false, true})
        {
            auto player = playerFor({KeySettings::anyChannel, Mode::transpose, false}, sync);
            player.press(keySample, 40);
            player.press(keySample, 43);
            player.play(4 * step, {step - 1 == keySample ? 1 : 700});
            for (const auto& on : player.noteOns())
                EXPECT_EQ(on.note, on.sample >= firstMoved ? 43 : 36) << keySample << " at " << on.sample;
        }
}

// A note moved past either end of the MIDI range is dropped; the rest of the pattern plays.
TEST(Keys, NotesMovedOutOfRangeAreDropped)
{
    struct Case
    {
        int key;
        int semitone; // of the second step; the others play the base note
        int expected; // the second step's note, -1 when dropped
    };
    for (const auto& c :
         {Case{127, 0, 127}, Case{127, 1, -1}, Case{0, 0, 0}, Case{0, -1, -1}, Case{35, -12, 23}})
    {
        auto player = playerFor({KeySettings::anyChannel, Mode::transpose, false}, false);
        player.parameters.setBeat(Ids::semitone, 0, 2, static_cast<float>(c.semitone));
        player.press(0, c.key);
        player.play(4 * step);
        std::vector<int> seconds;
        for (const auto& on : player.noteOns())
            if (on.sample % (4 * step) == step)
                seconds.push_back(on.note);
        EXPECT_EQ(seconds, c.expected < 0 ? std::vector<int>{} : std::vector<int>{c.expected}) << c.key;
        EXPECT_EQ(player.noteOns().size(), c.expected < 0 ? 3u : 4u);
    }
}

// Whatever the keys and the output channel do while a note sounds, its note-off leaves with its note-on's
// pitch and channel; letting go of the last key ends a sustained note as it ends a timed one.
TEST(Keys, NoteOffsKeepTheirNoteOnsPitchAndChannel)
{
    for (const auto mode : {Mode::transpose, Mode::hold})
    {
        auto player = playerFor({KeySettings::anyChannel, mode, false}, false);
        player.parameters.setBeat(Ids::noteLength, 0, 1, 1.0f);
        player.parameters.setBeat(Ids::sustain, 0, 3, 1.0f);
        player.press(0, 36);
        player.press(5000, 38);
        player.press(step + 5000, 41);
        player.press(2 * step + 100, 40);
        player.letGo(2 * step + 200, 36);
        player.letGo(2 * step + 300, 38);
        player.letGo(2 * step + 350, 40);
        player.letGo(2 * step + 400, 41);
        player.beforeBlock = [&](std::int64_t start)
        { player.sequencer.setOutputChannel(start < 10240 ? 2 : 5); };
        player.play(3 * step, {512});
        player.stop();

        NoteTracker tracker;
        tracker.apply(player.events);
        EXPECT_EQ(tracker.firstProblem(), "");
        EXPECT_EQ(tracker.soundingNotes(), 0);
        ASSERT_GE(player.events.size(), 6u);
        EXPECT_EQ(notesOf(player)[1], (Note{step, false, 36})) << "the first note ends as it began";
        EXPECT_EQ(player.events[1].channel, 2);
        EXPECT_EQ(player.events[2].note, 38);
        EXPECT_EQ(player.events[2].channel, 5);
        // The third step, sustained, holds until the next note-on or, holding, the last key's release.
        const auto lastOff = player.noteOffs().back();
        EXPECT_EQ(lastOff.note, 41);
        EXPECT_EQ(lastOff.sample, mode == Mode::hold ? 2 * step + 400 : 3 * step);
    }
}

// With velocity following, the last key's velocity scales each note's (101 from a step at 0.8); a note
// scaled below 1 plays at 1.
TEST(Keys, KeyVelocityScalesTheNotes)
{
    for (const auto& [key, expected] : {std::pair{127, 101}, std::pair{64, 50}, std::pair{1, 1}})
        for (const bool follows : {false, true})
        {
            auto player = playerFor({KeySettings::anyChannel, Mode::transpose, follows}, false);
            player.press(0, 36, key);
            player.play(step);
            ASSERT_EQ(player.noteOns().size(), 1u);
            EXPECT_EQ(player.noteOns()[0].velocity, follows ? expected : 101) << key;
        }
}

// Only the input channel's keys are taken; a note-off goes where its note-on went, whatever the settings did
// in between, so no key hangs in the synth or in the hold.
TEST(Keys, OtherChannelsPassAndNoteOffsFollowTheirNoteOns)
{
    auto player = playerFor({3, Mode::hold, false}, false);
    player.press(0, 43, 100, 2);         // another channel: passed, plays nothing
    player.press(step - 10, 48, 100, 3); // taken: the second step plays 48
    player.press(step + 10, 50, 100, 3); // taken, then let go on another input channel
    player.beforeBlock = [&](std::int64_t start)
    {
        if (start == 2 * step)
            player.sequencer.setKeySettings({5, Mode::hold, false});
    };
    player.letGo(2 * step + 10, 43, 2); // passed, as its note-on was
    player.letGo(2 * step + 20, 48, 3); // taken, as its note-on was
    player.letGo(2 * step + 30, 50, 3); // the last key: the pattern stops there
    player.letGo(3 * step, 50, 5);      // of no held key, on the input channel (a host's second): taken
    player.letGo(3 * step + 10, 60, 6); // of no held key, on another channel: passed
    player.play(4 * step, {step});

    EXPECT_EQ(player.taken, (std::vector<bool>{false, true, true, false, true, true, true, false}));
    std::vector<Note> ons;
    for (const auto& on : player.noteOns())
        ons.emplace_back(on.sample, true, on.note);
    EXPECT_EQ(ons, (std::vector<Note>{{step, true, 48}, {2 * step, true, 50}}));
    EXPECT_EQ(player.noteOffs().back().sample, 2 * step + 30) << "the last key let go ends the note";
    EXPECT_EQ(player.sequencer.getKeys().getNumHeldKeys(), 0);
}
