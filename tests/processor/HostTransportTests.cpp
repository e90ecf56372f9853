#include "FactoryProgram.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Ids = ParameterIds;

namespace
{
using Mode = KeySettings::Mode;

constexpr int baseNote = 36; // the default pattern's
constexpr int keyChannel = 1;
constexpr int ourChannel = 16;

struct ExpectedNote
{
    juce::int64 sample; // on the host's timeline, or on the samples played for Free on its own clock
    int offset;         // in its block
    bool loopStart;
};

// The default pattern (three modules of a bar, four steps each) with its first step an octave up: a note on
// every quarter, the loop's start heard.
// Following the host, the quarters are the host's own from its time zero; free running, they are counted
// from where playing started (or the keys restarted the loop), through the host's tempo map. A block expects
// the quarters whose nearest sample on the host's timeline lies in it.
std::vector<ExpectedNote> quartersOnHost(const SimulatedTransport& host, double origin,
                                         juce::int64 blockStart, int from, int to)
{
    std::vector<ExpectedNote> expected;
    const auto first =
        std::max(0.0, std::floor(host.ppqAt(static_cast<double>(blockStart + from)) - origin) - 1.0);
    const auto last = host.ppqAt(static_cast<double>(blockStart + to)) - origin + 1.0;

    for (double k = first; k <= last; k += 1.0)
    {
        const auto sample = std::llround(host.samplesAt(origin + k));
        if (sample >= blockStart + from && sample < blockStart + to)
            expected.push_back({sample, static_cast<int>(sample - blockStart), std::fmod(k, 12.0) == 0.0});
    }
    return expected;
}
// Free running through the host's jumps (a loop range, a locate), the loop keeps its own clock: a note on
// every quarter of the samples played since playing started (or the keys restarted it), at the host's steady
// tempo.
std::vector<ExpectedNote> quartersOnOwnClock(const SimulatedTransport& host, juce::int64 origin,
                                             juce::int64 blockStart, int from, int to)
{
    std::vector<ExpectedNote> expected;
    const double samplesPerQuarter = 60.0 / host.bpm * host.sampleRate;
    const auto start = static_cast<double>(blockStart + from - origin);
    for (auto k = std::ceil((start - 0.5) / samplesPerQuarter);; k += 1.0)
    {
        const auto sample = origin + std::llround(k * samplesPerQuarter);
        if (sample >= blockStart + to)
            return expected;
        expected.push_back({sample, static_cast<int>(sample - blockStart), std::fmod(k, 12.0) == 0.0});
    }
}

void ardourVst3(SimulatedTransport& host)
{
    host.ppqTick = 1.0 / 1920.0;
}
void ardourLv2(SimulatedTransport& host)
{
    host.ppqTick = 1.0 / 1920.0;
    host.announcesOnlyChanges = true;
    host.announcesMissedForecasts = true;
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

// A message of the host's MIDI track, at a place on the host's timeline: the sample nearest `quarter`, moved
// by `offset`. It reaches the plug-in in every block the host plays over that sample (again in a replayed
// block or a loop range's next pass; never in a cycle the plug-in does not see).
struct Key
{
    double quarter;
    int offset;
    juce::MidiMessage message;
};

struct KeyPlay
{
    Mode mode = Mode::off;
    std::vector<Key> keys;
    bool endsHeldKeysTwice = false; // as Ardour stops: each held key's note-off at the next cycle's 0 and end
};

// The first note of "Reordered Triplets 2-0-1", which a program change switches to.
constexpr int switchedFirstNote = 60;

bool isKey(const juce::MidiMessage& message)
{
    return message.getChannel() == keyChannel && (message.isNoteOnOrOff() || message.isProgramChange());
}

juce::String bytesOf(const juce::MidiMessage& message)
{
    return juce::String::toHexString(message.getRawData(), message.getRawDataSize());
}

// What the plug-in should hear of the keys, from the messages it was given, in the order it played them.
struct KeyModel
{
    Mode mode;
    std::set<int> held;
    int last = -1;
    std::optional<juce::int64> programAt; // a program change waiting, at its sample played
    std::vector<juce::int64> releases;    // samples played at which the last held key was let go
    std::vector<std::pair<juce::int64, juce::String>> passed; // what passes on, at its sample played

    bool gates() const { return mode == Mode::hold || mode == Mode::retrigger; }
    bool pressRestarts(const juce::MidiMessage& message) const
    {
        return mode == Mode::retrigger && isKey(message) && message.isNoteOn() && held.empty();
    }

    void apply(const juce::MidiMessage& message, juce::int64 sample)
    {
        if (mode == Mode::off || !isKey(message))
            passed.emplace_back(sample, bytesOf(message));
        else if (message.isProgramChange())
            programAt = sample;
        else if (message.isNoteOn())
            held.insert(last = message.getNoteNumber());
        else if (held.erase(message.getNoteNumber()) > 0 && held.empty() && gates())
            releases.push_back(sample);
    }

    // The note a step written as `written` plays under the keys; none when they silence it.
    std::optional<int> play(int written) const
    {
        if (mode != Mode::off && gates() && held.empty())
            return std::nullopt;
        const int moved = mode == Mode::off || last < 0 ? written : written + last - baseNote;
        return moved >= 0 && moved <= 127 ? std::optional<int>(moved) : std::nullopt;
    }
};

// Every note-on ended by one note-off of its pitch on its channel, none left sounding: the first fault, or
// "".
std::string noteOffFault(const std::vector<HostedEvent>& events)
{
    std::set<std::pair<int, int>> sounding;
    for (const auto& event : events)
        if (event.message.isNoteOnOrOff())
        {
            const std::pair<int, int> note{event.message.getChannel(), event.message.getNoteNumber()};
            const auto at = " at " + std::to_string(event.sample) + " (channel " +
                            std::to_string(note.first) + ", note " + std::to_string(note.second) + ")";
            if (event.message.isNoteOn() && !sounding.insert(note).second)
                return "note-on of a note still sounding" + at;
            if (event.message.isNoteOff() && sounding.erase(note) == 0)
                return "note-off of no note sounding" + at;
        }
    return sounding.empty() ? "" : std::to_string(sounding.size()) + " notes left sounding";
}

void playRow(const Row& row, bool sync, const KeyPlay& play = {})
{
    ProcessorHarness host(row.sampleRate);
    host.playHead.sampleRate = row.sampleRate;
    host.processor.setFollowsHost(sync);
    host.processor.setOutputChannel(ourChannel);
    host.processor.setKeySettings({keyChannel, play.mode, false});
    host.setRaw(Ids::beat(Ids::octave, 0, 1), 1.0f);
    if (row.setUp)
        row.setUp(host.playHead);

    const bool ownClock = row.ownClock && !sync;
    double origin = sync ? 0.0 : host.playHead.startPpq; // the loop's quarter 0 on the host's timeline
    juce::int64 ownOrigin = 0;                           // or on the samples played
    KeyModel keys;
    keys.mode = play.mode;
    std::vector<ExpectedNote> expected;
    std::vector<int> notes;
    struct Switch
    {
        ExpectedNote at;
        std::optional<int> note;
    };
    std::optional<Switch> switched;

    while (host.runner.processed < row.length)
    {
        const auto size =
            static_cast<int>(std::min<juce::int64>(row.blockSize, host.playHead.samplesUntilSplit()));
        const auto start = host.runner.processed;
        const auto hostStart = host.playHead.hostSample();
        host.playHead.nextBlockSize = size;

        std::vector<std::pair<int, juce::MidiMessage>> incoming;
        for (const auto& key : play.keys)
        {
            const auto at = std::llround(host.playHead.samplesAt(key.quarter)) + key.offset - hostStart;
            if (at >= 0 && at < size)
                incoming.emplace_back(static_cast<int>(at), key.message);
        }
        std::stable_sort(incoming.begin(), incoming.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });

        // The block's quarters, counted anew from each restart the keys make.
        std::vector<ExpectedNote> quarters;
        {
            auto model = keys;
            int from = 0;
            const auto addUntil = [&](int to)
            {
                const auto more = ownClock ? quartersOnOwnClock(host.playHead, ownOrigin, start, from, to)
                                           : quartersOnHost(host.playHead, origin, hostStart, from, to);
                quarters.insert(quarters.end(), more.begin(), more.end());
                from = to;
            };
            for (const auto& [offset, message] : incoming)
            {
                if (!sync && model.pressRestarts(message))
                {
                    addUntil(offset);
                    origin = host.playHead.ppqAt(static_cast<double>(hostStart + offset));
                    ownOrigin = start + offset;
                }
                model.apply(message, start + offset);
            }
            addUntil(size);
        }

        auto next = incoming.begin();
        for (const auto& quarter : quarters)
        {
            for (; next != incoming.end() && next->first <= quarter.offset; ++next)
                keys.apply(next->second, start + next->first);
            if (!host.playHead.reportsPlaying() || switched)
                continue;
            const auto note = keys.play(quarter.loopStart ? 48 : 36);
            if (quarter.loopStart && keys.programAt && start + quarter.offset >= *keys.programAt)
                switched = Switch{quarter, keys.play(switchedFirstNote)};
            else if (note)
            {
                expected.push_back(quarter);
                notes.push_back(*note);
            }
        }
        for (; next != incoming.end(); ++next)
            keys.apply(next->second, start + next->first);

        juce::MidiBuffer buffer;
        for (const auto& [offset, message] : incoming)
            buffer.addEvent(message, offset);
        host.process(size, buffer);
    }

    host.playHead.playing = false;
    juce::MidiBuffer ending;
    if (play.endsHeldKeysTwice)
        for (const int offset : {0, row.blockSize - 1})
            for (const int key : keys.held)
                ending.addEvent(juce::MidiMessage::noteOff(keyChannel, key), offset);
    host.process(row.blockSize, ending);
    EXPECT_EQ(noteOffFault(host.events), "");

    std::vector<HostedEvent> ons;
    std::vector<std::pair<juce::int64, juce::String>> passed;
    for (const auto& event : host.events)
        if (event.message.getChannel() != ourChannel)
            passed.emplace_back(event.sample, bytesOf(event.message));
        else if (event.message.isNoteOn())
            ons.push_back(event);
    EXPECT_EQ(passed, keys.passed) << "the keys taken, everything else passed on at its sample";

    const auto sampleOf = [&](const HostedEvent& on) { return ownClock ? on.sample : on.hostSample; };
    ASSERT_GT(expected.size(), 4u);
    std::size_t worst = 0;
    juce::int64 worstOffset = 0;
    for (std::size_t i = 0; i < std::min(ons.size(), expected.size()); ++i)
    {
        EXPECT_EQ(ons[i].message.getNoteNumber(), notes[i]) << "note-on " << i << " at " << ons[i].sample;
        const auto offset = std::abs(sampleOf(ons[i]) - expected[i].sample);
        if (offset > worstOffset)
            worst = i, worstOffset = offset;
    }
    EXPECT_LE(worstOffset, row.tolerance)
        << "note-on " << worst << " at sample " << ons[worst].sample << " (host " << ons[worst].hostSample
        << "), expected " << expected[worst].sample;

    if (switched)
    {
        ASSERT_TRUE(switched->note) << "the keys silence the switched pattern's first note";
        ASSERT_GT(ons.size(), expected.size()) << "no note of the pattern switched to";
        const auto& first = ons[expected.size()];
        EXPECT_EQ(first.message.getNoteNumber(), *switched->note);
        EXPECT_LE(std::abs(sampleOf(first) - switched->at.sample), row.tolerance)
            << "the switched pattern's first note at " << sampleOf(first) << ", the loop's start at "
            << switched->at.sample;
    }
    else
        EXPECT_EQ(ons.size(), expected.size());

    // Letting go of the last key ends every note of ours there.
    for (const auto release : keys.releases)
    {
        std::set<int> sounding;
        for (const auto& event : host.events)
            if (event.sample <= release && event.message.getChannel() == ourChannel)
            {
                if (event.message.isNoteOn())
                    sounding.insert(event.message.getNoteNumber());
                else if (event.message.isNoteOff())
                    sounding.erase(event.message.getNoteNumber());
            }
        EXPECT_TRUE(sounding.empty()) << "a note of ours sounds past the last key's release at " << release;
    }
}

std::vector<Row> transportRows()
{
    return {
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
}

const Row& rowNamed(const std::vector<Row>& rows, const std::string& name)
{
    for (const auto& row : rows)
        if (row.name == name)
            return row;
    ADD_FAILURE() << "no row " << name;
    return rows.front();
}

juce::MidiMessage on(int key)
{
    return juce::MidiMessage::noteOn(keyChannel, key, 0.8f);
}
juce::MidiMessage off(int key)
{
    return juce::MidiMessage::noteOff(keyChannel, key);
}

// Keys from the row's first quarter, its blocks `blockSize` long: pressed and let go inside blocks, on a
// block's first sample and on notes' own samples (`shift` quarters later where notes may land a sample off
// their quarter), chords, a note-on of velocity 0, keys moving a note out of range, and other messages
// between them.
std::vector<Key> keysFrom(double first, int blockSize, double shift)
{
    const double s = first + shift;
    return {
        {first, 20 * blockSize, on(45)},                                     // on a block's first sample: +9
        {s + 1.3, 0, on(43)},                                                // inside a block: +7
        {s + 2.0, 0, juce::MidiMessage::controllerEvent(keyChannel, 7, 90)}, // on a note's sample, passed
        {s + 3.0, 0, on(40)},
        {s + 3.0, 0, on(31)},  // a chord on a note's sample: the last pressed, -5
        {s + 4.5, 0, off(43)}, // not the last pressed: still -5
        {s + 5.25, 0, juce::MidiMessage::noteOn(2, 100, 0.5f)},
        {s + 6.0, -1, off(45)}, // every key let go a sample before a note
        {s + 6.0, -1, juce::MidiMessage::noteOn(keyChannel, 40, juce::uint8{0})},
        {s + 6.0, -1, off(31)},
        {s + 6.5, 0, juce::MidiMessage::noteOff(2, 100)},
        {s + 6.5, 0, juce::MidiMessage::pitchWheel(keyChannel, 9000)},
        {s + 8.0, 0, on(47)},   // the first after none, on a note: +11 (retriggering, the loop restarts)
        {s + 9.7, 0, on(116)},  // +80: the loop's first step, 48, moves past 127 and is dropped
        {s + 13.0, 0, off(47)}, // let go on a note's sample
        {s + 13.0, 0, off(116)},
        {s + 14.5, 0, on(36)}, // as written, held to the stop
    };
}

struct KeyedRow
{
    const char* transport; // the row of the table above
    const char* what;
    std::vector<Key> more; // beside keysFrom's
    bool endsHeldKeysTwice = false;
    double shift = 0.0;
};
} // namespace

// Each row is a way a real host runs its transport. Every note-on lands within a sample of its quarter on
// the host's timeline, with no note missing or extra, and nothing is left sounding after the stop.
TEST(HostTransport, EveryNoteLandsOnItsQuarterWhateverTheHostDoes)
{
    for (const auto& row : transportRows())
        for (const bool sync : {true, false})
            if (sync || row.free)
            {
                SCOPED_TRACE(testing::Message() << row.name << (sync ? ", Sync" : ", Free"));
                playRow(row, sync);
            }
}

// The same hosts' transports played from the keys of a MIDI track, in each mode: every note-on is the
// pattern's own, moved by the last key from the first note-on at or after the key's sample, and held only
// while a key is; letting go of the last key ends the sounding note there; the keys are taken and everything
// else passes at its sample; a program change switches to the factory pattern at the loop's next start; every
// note-off goes out on its note-on's pitch and channel.
TEST(HostTransport, KeysPlayThePatternWhateverTheHostDoes)
{
    const auto switchToTriplets =
        juce::MidiMessage::programChange(keyChannel, factoryProgram("Reordered Triplets 2-0-1"));
    const KeyedRow keyedRows[] = {
        {"a host that tells its exact position every block", "", {}},
        {"Ardour's VST3 position, rounded to 1/1920 quarter",
         "stopped with a key held, its note-off twice, at the next cycle's start and end",
         {},
         true},
        {"Ardour's VST3 position, rounded to 1/1920 quarter",
         "a program change",
         {{14.6, 0, switchToTriplets}}},
        {"an LV2 host told on changes, rounded, through a tempo marker 120 -> 100 at bar 5", "", {}},
        {"a block played twice",
         "keys in the block played twice",
         {{8.0, 0, juce::MidiMessage::controllerEvent(keyChannel, 64, 127)},
          {8.0, 100, on(41)},
          {8.0, 300, off(41)}}},
        {"a cycle the plug-in never saw (an xrun)",
         "a key in the cycle never seen, one on the first sample after it",
         {{0.0, 24064 + 100, on(50)}, {0.0, 24064 + 512, on(52)}}},
        {"an LV2 host's loop range of bars 3 to 5 played four times, ending on a note",
         "a program change, the keys on every pass, a key before each loop start in the range",
         {{11.9, 0, on(38)}, {14.6, 0, switchToTriplets}}},
        // On a ramp a note lands within a sample of its quarter, so keys on its quarter's sample could fall
        // either side of it.
        {"Ardour's ramp 120 -> 160 over bars 3 to 7, its starting tempo reported throughout, rounded",
         "the keys between the notes",
         {},
         false,
         0.5},
        {"Qtractor's LV2: the whole beat from 1 and the beats before the bar, told once a beat", "", {}},
    };

    const auto rows = transportRows();
    for (const auto& keyed : keyedRows)
    {
        const auto& row = rowNamed(rows, keyed.transport);
        SimulatedTransport transport;
        if (row.setUp)
            row.setUp(transport);
        KeyPlay play;
        play.keys = keysFrom(transport.startPpq, row.blockSize, keyed.shift);
        play.keys.insert(play.keys.end(), keyed.more.begin(), keyed.more.end());
        play.endsHeldKeysTwice = keyed.endsHeldKeysTwice;

        for (const auto mode : {Mode::transpose, Mode::hold, Mode::retrigger})
            for (const bool sync : {true, false})
                if (sync || row.free)
                {
                    static const char* const modeNames[] = {"off", "transpose", "hold", "retrigger"};
                    SCOPED_TRACE(testing::Message()
                                 << row.name << " (" << keyed.what << "), "
                                 << modeNames[static_cast<int>(mode)] << (sync ? ", Sync" : ", Free"));
                    play.mode = mode;
                    playRow(row, sync, play);
                }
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
