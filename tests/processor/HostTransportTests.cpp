#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

namespace Ids = ParameterIds;

namespace
{
struct ExpectedNote
{
    juce::int64 hostSample;
    int note;
};

// The default pattern (three modules of a bar, four steps each) with its first step an octave up: a note on
// every quarter, the loop's start heard.
// Following the host, the quarters are the host's own from its time zero; free running, they are counted
// from where playing started, through the host's tempo map. A block expects the quarters whose nearest
// sample on the host's timeline lies in it.
std::vector<ExpectedNote> expectedInBlock(const SimulatedTransport& host, bool sync, double firstQuarter,
                                          juce::int64 blockStart, int blockSize)
{
    std::vector<ExpectedNote> expected;
    const double origin = sync ? 0.0 : firstQuarter;
    const auto first = std::max(0.0, std::floor(host.ppqAt(static_cast<double>(blockStart)) - origin) - 1.0);
    const auto last = host.ppqAt(static_cast<double>(blockStart + blockSize)) - origin + 1.0;

    for (double k = first; k <= last; k += 1.0)
    {
        const auto sample = std::llround(host.samplesAt(origin + k));
        if (sample >= blockStart && sample < blockStart + blockSize)
            expected.push_back({sample, std::fmod(k, 12.0) == 0.0 ? 48 : 36});
    }
    return expected;
}
// Free running through the host's jumps (a loop range, a locate), the loop keeps its own clock: a note on
// every quarter of the samples played since playing started, at the host's steady tempo.
std::vector<ExpectedNote> expectedOnOwnClock(const SimulatedTransport& host, juce::int64 blockStart,
                                             int blockSize)
{
    std::vector<ExpectedNote> expected;
    const double samplesPerQuarter = 60.0 / host.bpm * host.sampleRate;
    for (auto k = std::ceil((static_cast<double>(blockStart) - 0.5) / samplesPerQuarter);; k += 1.0)
    {
        const auto sample = std::llround(k * samplesPerQuarter);
        if (sample >= blockStart + blockSize)
            return expected;
        expected.push_back({sample, std::fmod(k, 12.0) == 0.0 ? 48 : 36});
    }
}

struct Row
{
    const char* name;
    bool free;     // rows whose host timeline Free can be checked against
    bool ownClock; // Free plays on through the host's jumps, counting its own samples
    double sampleRate;
    int blockSize;
    juce::int64 length; // samples played
    std::function<void(SimulatedTransport&)> setUp;
    int tolerance = 1; // samples
};

void playRow(const Row& row, bool sync)
{
    ProcessorHarness host(row.sampleRate);
    host.playHead.sampleRate = row.sampleRate;
    host.processor.setFollowsHost(sync);
    host.setRaw(Ids::beat(Ids::octave, 0, 1), 1.0f);
    if (row.setUp)
        row.setUp(host.playHead);

    const double firstQuarter = host.playHead.startPpq;
    std::vector<ExpectedNote> expected;

    const bool ownClock = row.ownClock && !sync;

    while (host.runner.processed < row.length)
    {
        const auto size =
            static_cast<int>(std::min<juce::int64>(row.blockSize, host.playHead.samplesUntilSplit()));
        const auto blockStart = ownClock ? host.runner.processed : host.playHead.hostSample();
        host.playHead.nextBlockSize = size;
        if (host.playHead.reportsPlaying())
            for (const auto& note :
                 ownClock ? expectedOnOwnClock(host.playHead, blockStart, size)
                          : expectedInBlock(host.playHead, sync, firstQuarter, blockStart, size))
                expected.push_back(note);
        host.process(size);
    }
    host.playHead.playing = false;
    host.process(row.blockSize);
    EXPECT_EQ(host.soundingNotes(), 0);

    const auto ons = host.notes(true);
    ASSERT_GT(expected.size(), 8u);
    std::size_t worst = 0;
    juce::int64 worstOffset = 0;
    for (std::size_t i = 0; i < std::min(ons.size(), expected.size()); ++i)
    {
        EXPECT_EQ(ons[i].message.getNoteNumber(), expected[i].note) << "note-on " << i;
        const auto offset = std::abs((ownClock ? ons[i].sample : ons[i].hostSample) - expected[i].hostSample);
        if (offset > worstOffset)
            worst = i, worstOffset = offset;
    }
    EXPECT_LE(worstOffset, row.tolerance)
        << "note-on " << worst << " at sample " << ons[worst].sample << " (host " << ons[worst].hostSample
        << "), expected " << expected[worst].hostSample;
    EXPECT_EQ(ons.size(), expected.size());
}
} // namespace

// Each row is a way a real host runs its transport. Every note-on lands within a sample of its quarter on
// the host's timeline, with no note missing or extra, and nothing is left sounding after the stop.
TEST(HostTransport, EveryNoteLandsOnItsQuarterWhateverTheHostDoes)
{
    const auto ardourVst3 = [](SimulatedTransport& host) { host.ppqTick = 1.0 / 1920.0; };
    const auto ardourLv2 = [](SimulatedTransport& host)
    {
        host.ppqTick = 1.0 / 1920.0;
        host.announcesOnlyChanges = true;
        host.announcesMissedForecasts = true;
    };

    const Row rows[] = {
        {"a host that tells its exact position every block", true, false, 48000.0, 512, 480000, {}},
        {"Ardour's VST3 position, rounded to 1/1920 quarter", true, false, 48000.0, 1024, 480000, ardourVst3},
        {"the same from a position off the tick grid", true, false, 48000.0, 1024, 480000,
         [&](SimulatedTransport& host)
         {
             ardourVst3(host);
             host.startPpq = 127205.0 / 24000.0;
         }},
        {"a pre-roll whose negative sample positions JUCE's VST3 client reports as zero", true, false,
         48000.0, 512, 240000,
         [](SimulatedTransport& host)
         {
             host.startPpq = -2000.0 / 24000.0;
             host.clampsSamplesAtZero = true;
         }},
        {"Ardour's count-in of two bars: stopped, the position moving on, its last block playing", true,
         false, 48000.0, 512, 192000 + 240000,
         [](SimulatedTransport& host)
         {
             host.startPpq = 8.0;
             host.countInSamples = 192000;
         }},
        {"the same count-in told to an LV2: only when playing starts", true, false, 48000.0, 1024,
         192000 + 240000,
         [&](SimulatedTransport& host)
         {
             ardourLv2(host);
             host.startPpq = 8.0;
             host.countInSamples = 192000;
         }},
        {"a tempo marker 120 -> 100 inside a block of Ardour's rounded VST3 position", true, false, 48000.0,
         1024, 720000,
         [&](SimulatedTransport& host)
         {
             ardourVst3(host);
             host.tempoChanges = {{16.0, 100.0}};
             host.startPpq = 1.0;
         }},
        {"the same with a marker 120 -> 90, told on changes as to an LV2", true, false, 48000.0, 1024, 720000,
         [&](SimulatedTransport& host)
         {
             ardourLv2(host);
             host.tempoChanges = {{16.0, 90.0}};
             host.startPpq = 1.0;
         }},
        {"a block played twice", true, false, 48000.0, 512, 240000,
         [](SimulatedTransport& host)
         {
             host.startPpq = 8.0;
             host.replaysBlockAt = 0;
         }},
        {"an LV2 host told on changes, rounded, through a tempo marker 120 -> 100 at bar 5", true, false,
         48000.0, 1024, 720000,
         [&](SimulatedTransport& host)
         {
             ardourLv2(host);
             host.tempoChanges = {{16.0, 100.0}};
         }},
        // After a marker the sample count no longer tells the quarters, so a start off the tick grid is known
        // only from the rounded positions, which taken together place it.
        {"Ardour's VST3 from off the tick grid after a marker 120 -> 100", true, false, 48000.0, 1024, 480000,
         [&](SimulatedTransport& host)
         {
             ardourVst3(host);
             host.tempoChanges = {{16.0, 100.0}};
             host.startPpq = 21.25 + 7.0 / 28800.0;
         }},
        {"the same starting after the marker", true, false, 48000.0, 1024, 480000,
         [&](SimulatedTransport& host)
         {
             ardourLv2(host);
             host.tempoChanges = {{16.0, 100.0}};
             host.startPpq = 21.5;
         }},
        {"an exact host through a tempo marker 120 -> 90 at bar 5", true, false, 48000.0, 512, 720000,
         [](SimulatedTransport& host) {
             host.tempoChanges = {{16.0, 90.0}};
         }},
        {"44.1 kHz through a marker 120 -> 133 at bar 3 (loops of no whole number of samples)", true, false,
         44100.0, 441, 600000,
         [](SimulatedTransport& host) {
             host.tempoChanges = {{8.0, 133.0}};
         }},
        {"an LV2 host's loop range of bars 3 to 5 played four times, ending on a note", true, true, 48000.0,
         1024, 192000 + 4 * 192000,
         [&](SimulatedTransport& host)
         {
             ardourLv2(host);
             host.loopRange = {{8.0, 16.0}};
         }},
        {"a cycle the plug-in never saw (an xrun)", true, false, 48000.0, 512, 240000,
         [](SimulatedTransport& host) {
             host.missesCycles = {{24064, 512}};
         }},
        {"Ardour's LV2 in 7/8: bars and eighths, the eighth's fraction in quarters, told every block", true,
         false, 48000.0, 1024, 480000,
         [&](SimulatedTransport& host)
         {
             host.ppqTick = 1.0 / 1920.0;
             host.writesBarsAndBeats = true;
             host.writesArdoursBeatFraction = true;
             host.timeSigNumerator = 7;
             host.timeSigDenominator = 8;
         }},
        {"Ardour's LV2 from 4/4 to 7/8 at bar 5, played through", true, false, 48000.0, 1024, 720000,
         [&](SimulatedTransport& host)
         {
             ardourLv2(host);
             host.writesBarsAndBeats = true;
             host.writesArdoursBeatFraction = true;
             host.metreChanges = {{4, 7, 8}};
         }},
        {"the same started inside the 7/8 (bar 6, quarter 19.5)", true, false, 48000.0, 1024, 480000,
         [&](SimulatedTransport& host)
         {
             ardourLv2(host);
             host.writesBarsAndBeats = true;
             host.writesArdoursBeatFraction = true;
             host.metreChanges = {{4, 7, 8}};
             host.startPpq = 19.5;
         }},
        {"jalv's LV2 position in 6/8 from JACK: bars and beats of eighths, told on changes", true, false,
         48000.0, 512, 480000,
         [](SimulatedTransport& host)
         {
             host.announcesOnlyChanges = true;
             host.writesBarsAndBeats = true;
             host.timeSigNumerator = 6;
             host.timeSigDenominator = 8;
             host.startPpq = 5.0;
         }},
        {"Qtractor's LV2: the whole beat from 1 and the beats before the bar, told once a beat", true, false,
         48000.0, 512, 480000,
         [](SimulatedTransport& host)
         {
             host.writesBarsAndBeats = true;
             host.writesQtractorsBeats = true;
             host.announcesOncePerBeat = true;
             host.startPpq = 3.0;
         }},
        {"the same in 7/8, from bar 3", true, false, 48000.0, 1024, 480000,
         [](SimulatedTransport& host)
         {
             host.writesBarsAndBeats = true;
             host.writesQtractorsBeats = true;
             host.announcesOncePerBeat = true;
             host.timeSigNumerator = 7;
             host.timeSigDenominator = 8;
             host.startPpq = 7.0;
         }},
        {"Qtractor's loop range of bars 3 to 5, its end inside a block and not split off", false, false,
         48000.0, 1000, 192000 + 3 * 192000,
         [](SimulatedTransport& host)
         {
             host.writesBarsAndBeats = true;
             host.writesQtractorsBeats = true;
             host.announcesOncePerBeat = true;
             host.loopRange = {{8.0, 16.0}};
             host.splitsLoops = false;
         }},
        // Ardour's ramps begin on a whole quarter and report their starting tempo throughout; the tempo
        // changes evenly with the quarters.
        {"Ardour's ramp 120 -> 160 over bars 3 to 7, its starting tempo reported throughout, rounded", true,
         false, 48000.0, 1024, 720000,
         [&](SimulatedTransport& host)
         {
             ardourVst3(host);
             host.ramp = {{8.0, 24.0, 160.0}};
         }},
        {"the same ramp in 64-sample blocks at 44.1 kHz", true, false, 44100.0, 64, 661500,
         [&](SimulatedTransport& host)
         {
             ardourVst3(host);
             host.ramp = {{8.0, 24.0, 160.0}};
         }},
        {"Ardour's ramp down 150 -> 90 over bars 2 to 4, rounded, in 2048-sample blocks", true, false,
         48000.0, 2048, 720000,
         [&](SimulatedTransport& host)
         {
             ardourVst3(host);
             host.bpm = 150.0;
             host.ramp = {{4.0, 12.0, 90.0}};
         }},
        // Landing inside a ramp, the host tells neither where it began nor how steep it is: until its
        // positions show that, a gentle ramp begun long ago and a steep one begun a quarter ago both explain
        // them, and the first quarter after the landing is held to 3 samples.
        {"Ardour's ramp 120 -> 160 over bars 3 to 7, played from inside it (bar 4, beat 2)", true, false,
         48000.0, 1024, 480000,
         [&](SimulatedTransport& host)
         {
             ardourVst3(host);
             host.startPpq = 13.0;
             host.ramp = {{8.0, 24.0, 160.0}};
         },
         3},
        {"the ramp told as Ardour tells an LV2, when its forecast at the reported tempo misses", true, false,
         48000.0, 1024, 720000,
         [&](SimulatedTransport& host)
         {
             ardourLv2(host);
             host.ramp = {{8.0, 24.0, 160.0}};
         }},
        // In 64-sample blocks that is only the first block of each beat: the ramp's first beat is heard
        // where that block starts (not lost), and the loop follows the ramp from the positions told.
        {"the ramp told as to an LV2 in 64-sample blocks at 44.1 kHz", true, false, 44100.0, 64, 661500,
         [&](SimulatedTransport& host)
         {
             ardourLv2(host);
             host.ramp = {{8.0, 24.0, 160.0}};
         },
         64},
        // A landing further into a ramp than the starts tried is followed as any smooth ramp is, from a fit
        // of the host's last positions.
        {"Ardour's ramp 100 -> 180 over bars 3 to 31, played from bar 22", true, false, 48000.0, 1024, 480000,
         [&](SimulatedTransport& host)
         {
             ardourVst3(host);
             host.bpm = 100.0;
             host.startPpq = 84.0;
             host.ramp = {{8.0, 120.0, 180.0}};
         },
         3},
        {"Ardour's ramp 120 -> 160 from where playing starts, bar 3", true, false, 48000.0, 1024, 480000,
         [&](SimulatedTransport& host)
         {
             ardourVst3(host);
             host.startPpq = 8.0;
             host.ramp = {{8.0, 24.0, 160.0}};
         }},
        {"150 cycles of a loop range of 0.75 to 2.75 quarters at 78 BPM (cycles of no whole number of "
         "samples)",
         true, true, 48000.0, 1024, 150 * 73846,
         [](SimulatedTransport& host)
         {
             host.bpm = 78.0;
             host.startPpq = 0.75;
             host.loopRange = {{0.75, 2.75}};
         }},
        {"a locate from a pre-roll, its negative samples reported as zero, to just past zero", true, true,
         48000.0, 512, 240000,
         [](SimulatedTransport& host)
         {
             host.startPpq = -2.0;
             host.clampsSamplesAtZero = true;
             host.locatesAt = {{9216, 0.1}};
         }},
    };

    for (const auto& row : rows)
        for (const bool sync : {true, false})
            if (sync || row.free)
            {
                SCOPED_TRACE(testing::Message() << row.name << (sync ? ", Sync" : ", Free"));
                playRow(row, sync);
            }
}

// 291 BPM in 3/4 puts the bar line at quarter 15 between samples (148453.6); the host reports the exact
// quarter with the sample rounded up. A restart pending then starts the loop on that bar line, not a bar
// later, and following the host the loop stays on it: the exact quarter is trusted over the rounded sample.
TEST(HostTransport, ARestartPendingAtAStartOnABarLineBetweenSamplesStartsThere)
{
    for (const bool sync : {true, false})
    {
        SCOPED_TRACE(sync ? "Sync" : "Free");
        ProcessorHarness host;
        host.processor.setFollowsHost(sync);
        host.setRaw(Ids::beat(Ids::octave, 0, 1), 1.0f);
        host.setRaw(Ids::resetLoop, 1.0f);
        host.playHead.bpm = 291.0;
        host.playHead.timeSigNumerator = 3;
        host.playHead.startPpq = 15.0;
        ASSERT_EQ(host.playHead.hostSample(), 148454);

        host.processUntil(2 * 12 * 9897, 512);

        // Counted in samples played: the first block starts on the bar line, the loop's next start is 12
        // quarters on.
        std::vector<juce::int64> loopStarts;
        for (const auto& on : host.notes(true))
            if (on.message.getNoteNumber() == 48)
                loopStarts.push_back(on.sample);
        ASSERT_GE(loopStarts.size(), 2u);
        EXPECT_EQ(loopStarts[0], 0);
        EXPECT_EQ(loopStarts[1], std::llround(host.playHead.samplesAt(27.0) - host.playHead.samplesAt(15.0)));
        EXPECT_EQ(host.processor.getValueTreeState().getRawParameterValue(Ids::resetLoop)->load(), 0.0f);
    }
}

// A host restarts the loop through its "resetLoop" control. The plug-in clears the trigger when it restarts
// and tells the host from the message thread, so the host's control returns to 0 and its next request
// restarts again: requests 2.3 s and 6.1 s into a run at 120 BPM start the loop on the next bar lines, bars 3
// and 5.
TEST(HostTransport, EveryRestartTheHostRequestsStartsTheLoopOnTheNextBarLine)
{
    ProcessorHarness host;
    host.setRaw(Ids::beat(Ids::octave, 0, 1), 1.0f);
    auto& trigger = *host.processor.getValueTreeState().getParameter(Ids::resetLoop);

    const auto requestAt = [&](juce::int64 sample, juce::int64 nextBarLine)
    {
        host.processUntil(sample, 512);
        // As a host sets a parameter.
        trigger.setValue(1.0f);
        trigger.sendValueChangedMessageToListeners(1.0f);
        host.processUntil(nextBarLine + 512, 512);

        // The host hears of the cleared trigger within a bounded wait.
        for (int i = 0; i < 250 && trigger.getValue() != 0.0f; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        EXPECT_EQ(trigger.getValue(), 0.0f)
            << "the host's control still shows the request made at " << sample;
    };
    requestAt(110400, 192000); // 2.3 s
    requestAt(292800, 384000); // 6.1 s
    host.processUntil(480000, 512);

    std::vector<juce::int64> loopStarts;
    for (const auto& on : host.notes(true))
        if (on.message.getNoteNumber() == 48)
            loopStarts.push_back(on.sample);
    EXPECT_EQ(loopStarts, (std::vector<juce::int64>{0, 192000, 384000})) << "bars 1, 3 and 5";
}

// Through a ramp a note lasts as many quarters as at a steady tempo: its end follows the host's tempo too.
// Each note's length on the host's timeline, in quarters, matches the first note's (played before the ramp)
// to within the rounding of its two ends to samples.
TEST(HostTransport, ANoteLastsItsQuartersThroughARamp)
{
    for (const bool sync : {true, false})
        for (const int blockSize : {64, 1024})
        {
            SCOPED_TRACE(testing::Message() << (sync ? "Sync, " : "Free, ") << blockSize << "-sample blocks");
            ProcessorHarness host;
            host.playHead.ppqTick = 1.0 / 1920.0;
            host.playHead.ramp = {{8.0, 24.0, 160.0}};
            host.processor.setFollowsHost(sync);
            host.processUntil(720000, blockSize);

            std::map<int, juce::int64> sounding;
            std::vector<std::pair<juce::int64, juce::int64>>
                notes; // host samples of each note-on and its note-off
            for (const auto& event : host.events)
                if (event.message.isNoteOn())
                    sounding[event.message.getNoteNumber()] = event.hostSample;
                else if (event.message.isNoteOff() && sounding.count(event.message.getNoteNumber()) != 0)
                    notes.emplace_back(sounding[event.message.getNoteNumber()], event.hostSample);
            ASSERT_GT(notes.size(), 20u);

            const auto& playHead = host.playHead;
            const auto quarters = [&](const std::pair<juce::int64, juce::int64>& note)
            {
                return playHead.ppqAt(static_cast<double>(note.second)) -
                       playHead.ppqAt(static_cast<double>(note.first));
            };
            const double firstLength = quarters(notes.front());
            for (const auto& note : notes)
            {
                const double quartersPerSample = playHead.ppqAt(static_cast<double>(note.second) + 1.0) -
                                                 playHead.ppqAt(static_cast<double>(note.second));
                EXPECT_LE(std::abs(quarters(note) - firstLength) / quartersPerSample, 2.0)
                    << "the note at host sample " << note.first;
            }
        }
}
