// The model's own tests: logs written the way Qtractor tells its transport (a time:Position only where the
// speed, bar or beat changes, a locate told a block late, loop wraps), carrying notes placed by hand, some of
// them off, and what the model must make of each.
#include "model.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>

namespace check
{
namespace
{
// One MIDI message placed by hand. Its place is a timeline frame, not a count of frames rolled, so
// a loop plays the same event again on each pass.
struct Event
{
    double sample; // on the timeline
    int status, data1, data2;
};

// Notes of `length` frames at each sample, note 36 on channel 2.
std::vector<Event> notesAt(const std::vector<double>& samples, double length = 12000)
{
    std::vector<Event> events;
    for (double s : samples)
    {
        // Each note takes two entries, its note-on and then its note-off, so note n sits at
        // indices 2n and 2n + 1. selfTest relies on this when it edits notes by index.
        events.push_back({s, 0x91, 36, 100});
        events.push_back({s + length, 0x81, 36, 0});
    }
    return events;
}

std::vector<double> every(double first, double step, int count)
{
    std::vector<double> samples;
    for (int i = 0; i < count; ++i)
        samples.push_back(first + i * step);
    return samples;
}

std::vector<double> join(std::vector<double> a, const std::vector<double>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A log as Qtractor and the logger would write it for scenario `s` in blocks of `period` frames, with
// `events` played wherever the timeline passes them (each loop pass again), and every note still sounding
// ended at the stop unless `unended`. `tweak` may edit each position.
std::string imitate(const Scenario& s, int period, const std::vector<Event>& events,
                    const std::function<void(int64_t frame, std::string& line)>& tweak, bool unended)
{
    const TempoMap map = s.tempoMap();
    std::ostringstream log;
    log << "instance 1 pid 1 rate 48000\nactivate\n";
    int64_t index = 0, frame = s.startFrame(), rolled = 0;
    std::optional<TempoMap::Bbt> told;

    const auto position = [&](int64_t at, bool rolling)
    {
        // The bar counts from 0 and the beat from 1, as TempoMap::bbt gives them: at 120 BPM in
        // 4/4, frame 96000 is bar 1, beat 1.
        const auto bbt = map.bbt(static_cast<double>(at));
        std::ostringstream p;
        p << "position 0 frame=Long:" << at << " speed=Float:" << (rolling ? 1 : 0) << " bar=Long:" << bbt.bar
          << " beat=Double:" << bbt.beat << " barBeat=Float:" << bbt.bar * bbt.num
          << " beatUnit=Int:" << bbt.den << " beatsPerBar=Float:" << bbt.num << " beatsPerMinute=Float:120";
        std::string line = p.str();
        if (tweak)
            tweak(at, line);
        log << line << "\n";
        // The untweaked position is remembered, so a tweak alters the text of one line but not
        // which later blocks tell a position.
        told = bbt;
    };
    std::vector<const Event*> sounding; // ended at the stop, as a plug-in does
    // Plays the frames from `from` up to but not including `to`, where `from` lies `offset` frames
    // into the current block. An event exactly on a block boundary therefore goes into the later
    // block, once.
    const auto play = [&](int64_t from, int64_t to, int64_t offset)
    {
        for (const Event& e : events)
            if (e.sample >= static_cast<double>(from) && e.sample < static_cast<double>(to))
            {
                // Tracks what a plug-in would still have to end. A locate can skip a note-off: in
                // the locate case the note at 144000 would end at 156000, but the timeline leaves
                // at 151000, so the stop has to supply the missing note-off.
                if ((e.status & 0xF0) == 0x90)
                    sounding.push_back(&e);
                else
                    for (auto i = sounding.begin(); i != sounding.end(); ++i)
                        if ((*i)->data1 == e.data1 && ((*i)->status & 0x0F) == (e.status & 0x0F))
                        {
                            sounding.erase(i);
                            break;
                        }
                char line[64];
                std::snprintf(line, sizeof line, "midi %lld %02x %02x %02x\n",
                              static_cast<long long>(offset + static_cast<int64_t>(e.sample) - from),
                              e.status, e.data1, e.data2);
                log << line;
            }
    };

    // Eight blocks standing still, with the start frame told once at speed 0, so the roll that
    // follows counts as a start from a stop.
    for (int i = 0; i < 8; ++i)
    {
        log << "block " << index++ << " " << period << " 0.0\n";
        if (i == 0)
            position(frame, false);
    }
    bool first = true, locateAsked = false;
    // Counts down from the block in which a locate is asked: 1 lets one more block roll on from
    // the old place, 0 makes the next one jump, and -1 means no locate is pending.
    int untilJump = -1;
    while (rolled < s.stopAfterFrames())
    {
        log << "block " << index++ << " " << period << " 0.0\n";
        const auto bbt = map.bbt(static_cast<double>(frame));
        const bool jumpBlock = untilJump == 0;
        // No position is written for this block. The next one differs in bar or beat from the last
        // told and so tells the target plus one period, 613007 for a target of 612007 in blocks of
        // 1000, which the model must trace back.
        if (jumpBlock)
            frame = *s.locateToFrame(); // rolled through JACK's starting cycle, untold
        else if (first || !told || bbt.bar != told->bar || bbt.beat != told->beat)
            position(frame, true);
        first = false;
        untilJump = untilJump > 0 ? untilJump - 1 : -1;

        const auto loopTo = s.loopToFrame();
        // The block straddles the loop's end, so it is played in two parts, the second starting
        // `before` frames in. With blocks of 1024 the first wrap comes in the block at 383488: 512
        // frames up to 384000, then 512 from 192000. Only one wrap per block is handled, so the
        // loop must be longer than a block.
        if (loopTo && frame < *loopTo && frame + period > *loopTo)
        {
            const int64_t before = *loopTo - frame;
            play(frame, *loopTo, 0);
            play(*s.loopFromFrame(), *s.loopFromFrame() + period - before, before);
            frame = *s.loopFromFrame() + period - before;
        }
        else
        {
            play(frame, frame + period, 0);
            frame += period;
            // When a block ends exactly on the loop's end there is nothing to split, and the next
            // block simply begins at the loop's start. Blocks of 512 reach 384000 this way after
            // 375 blocks.
            if (loopTo && frame == *loopTo)
                frame = *s.loopFromFrame();
        }
        // Counts frames through jumps, unlike `frame`, and in whole blocks, so the stop and the
        // asking of a locate both fall on a block boundary.
        rolled += period;
        if (s.locateAfterFrames() && !locateAsked && rolled >= *s.locateAfterFrames())
        {
            locateAsked = true;
            untilJump = 1;
        }
    }
    log << "block " << index++ << " " << period << " 0.0\n";
    position(frame, false);
    // The note-offs land at offset 0 of the block that tells the stop. Leaving them out is what
    // makes the model report a note left sounding.
    for (const Event* e : sounding)
    {
        if (unended)
            break;
        char line[64];
        std::snprintf(line, sizeof line, "midi 0 %02x %02x 00\n", 0x80 | (e->status & 0x0F), e->data1);
        log << line;
    }
    for (int i = 0; i < 40; ++i)
        log << "block " << index++ << " " << period << " 0.0\n";
    return log.str();
}

Scenario scenario(std::vector<Node> map, double start, double rolled)
{
    Scenario s;
    s.id = "test";
    s.name = "test";
    s.map = std::move(map);
    s.start = start;
    s.rolled = rolled;
    return s;
}

// What compare must report for a case. The cases fill it by position, so the order of the fields
// matters: {false, 5, 0, 0, 0, 1} is a failed check with five notes expected and one left
// sounding.
struct Want
{
    bool ok;
    int expected, missing = 0, extra = 0, wrong = 0, left = 0, mapErrors = 0;
    double worst = 0;
};
} // namespace

// Runs each case through imitate, parseLog and compare, and checks the result against what is
// wanted. A case whose log is faulty passes when the model finds exactly that fault. Returns 0 if
// all pass, otherwise 1.
int selfTest()
{
    const Scenario plain = scenario({{1, 120, 4, 4}}, 0, 4.25);
    // At 120 BPM and 48000 frames a second a quarter is 24000 frames, so 4.25 quarters hold the
    // five notes at 0 to 96000.
    const std::vector<Event> plainNotes = notesAt(every(0, 24000, 5));

    Scenario locate = scenario({{1, 120, 4, 4}}, 0, 2.25);
    locate.locateAfter = 6.25;
    locate.locateTo = 25.5;
    locate.locatePlus = 7;
    // In blocks of 1000 the locate is asked after 150 blocks rolled and lands at 612007 two blocks later,
    // after 151000 frames (6.29167 quarters): Sync plays the timeline's quarters after it, Free carries its
    // count on.
    const std::vector<double> before = every(0, 24000, 7);
    const std::vector<Event> locateSync = notesAt(join(before, {624000, 648000}));
    // Free has counted 151000 frames when the jump comes, so its quarter 7, at 168000, is 17000
    // frames away: 612007 + 17000 = 629007. Sync's next is quarter 26, at 624000; judged as Free
    // it is 5007 frames early, which is inside the matching window and so off time rather than
    // missing.
    const std::vector<Event> locateFree = notesAt(join(before, {629007, 653007}));

    Scenario loop = scenario({{1, 120, 4, 4}}, 8, 0.25);
    loop.loopFrom = 8;
    loop.loopTo = 16;
    loop.passes = 2;
    const std::vector<Event> loopNotes = notesAt(every(192000, 24000, 8), 6000);

    const Scenario seven = scenario({{1, 120, 7, 8}}, 0, 14.25);
    const Scenario tempo = scenario({{1, 120, 4, 4}, {5, 90, 4, 4}}, 12, 6.25);
    // Bar 5 is quarter 16, at frame 384000. From there a quarter at 90 BPM lasts 32000 frames,
    // hence 416000 and 448000.
    const std::vector<Event> tempoNotes = notesAt(join(every(288000, 24000, 5), {416000, 448000}), 8000);

    std::vector<Event> late = plainNotes, doubled = plainNotes, otherChannel = plainNotes;
    // Index 4 is the third note's note-on; 2 frames is just beyond the tolerance of 1.
    late[4].sample += 2;
    doubled.push_back({48000, 0x91, 36, 100});
    doubled.push_back({48000 + 6000, 0x81, 36, 0});
    // Both halves of the second note change channel, so it counts as wrong without also being left
    // sounding.
    otherChannel[2].status = 0x90;
    otherChannel[3].status = 0x80;
    const std::vector<Event> missing(plainNotes.begin() + 2, plainNotes.end());
    const auto wrongBeat = [](int64_t frame, std::string& line)
    {
        // 48128 is the start of the 1024-frame block in which beat 3 is first told. Beat 2 lies
        // inside the bar but is not the map's, so it must count as a map error.
        if (frame == 48128)
            line.replace(line.find("beat=Double:3"), 13, "beat=Double:2");
    };
    const auto beatOutside = [](int64_t frame, std::string& line)
    {
        // 96256 is the first block start in the second bar. A beat outside the bar is listed but
        // is no map error, so this case must still come out ok.
        if (frame == 96256)
            line.replace(line.find("beat=Double:1"), 13, "beat=Double:4294967296");
    };

    struct Case
    {
        const char* name;
        // A reference, so the scenarios above must outlive the table of cases.
        const Scenario& scenario;
        int period;
        bool sync;
        std::vector<Event> events;
        std::function<void(int64_t, std::string&)> tweak;
        Want want;
        bool unended = false;
    };
    const std::vector<Case> cases = {
        {"4/4: every quarter, on time", plain, 1024, true, plainNotes, nullptr, {true, 5}},
        {"4/4: one note 2 frames late", plain, 1024, true, late, nullptr, {false, 5, 0, 0, 0, 0, 0, 2}},
        {"4/4: the first note missing", plain, 1024, true, missing, nullptr, {false, 5, 1}},
        {"4/4: a note played twice", plain, 1024, true, doubled, nullptr, {false, 5, 0, 1}},
        {"4/4: a note on channel 1", plain, 1024, true, otherChannel, nullptr, {false, 5, 0, 0, 1}},
        {"4/4: the last note never ended",
         plain,
         1024,
         true,
         plainNotes,
         nullptr,
         {false, 5, 0, 0, 0, 1},
         true},
        {"4/4: Qtractor's beat off the map",
         plain,
         1024,
         true,
         plainNotes,
         wrongBeat,
         {false, 5, 0, 0, 0, 0, 1}},
        {"4/4: Qtractor's beat 2^32 at a bar", plain, 1024, true, plainNotes, beatOutside, {true, 5}},
        {"7/8: quarters, not eighths", seven, 512, true, notesAt(every(0, 24000, 15)), nullptr, {true, 15}},
        {"tempo 120 to 90 at bar 5 (sync)", tempo, 512, true, tempoNotes, nullptr, {true, 7}},
        {"tempo 120 to 90 at bar 5 (free)", tempo, 512, false, tempoNotes, nullptr, {true, 7}},
        {"locate: Sync's notes in sync", locate, 1000, true, locateSync, nullptr, {true, 9}},
        {"locate: Sync's notes in free",
         locate,
         1000,
         false,
         locateSync,
         nullptr,
         {false, 9, 0, 0, 0, 0, 0, 5007}},
        {"locate: Free's notes in free", locate, 1000, false, locateFree, nullptr, {true, 9}},
        {"loop: wraps between blocks", loop, 512, true, loopNotes, nullptr, {true, 17}},
        {"loop: wraps inside blocks", loop, 1024, true, loopNotes, nullptr, {true, 17}},
        {"loop: wraps inside blocks (free)", loop, 1024, false, loopNotes, nullptr, {true, 17}},
    };

    int failed = 0;
    for (const Case& c : cases)
    {
        const Result r = compare(c.scenario, c.sync,
                                 parseLog(imitate(c.scenario, c.period, c.events, c.tweak, c.unended)));
        const Want& w = c.want;
        const bool pass = r.ok == w.ok && r.expected == w.expected && r.missing == w.missing &&
                          r.extra == w.extra && r.wrong == w.wrong && r.left == w.left &&
                          r.mapErrors == w.mapErrors && std::abs(r.worst - w.worst) < 1e-9;
        if (!pass)
        {
            ++failed;
            std::printf(
                "FAILED %s: ok %d expected %d missing %d extra %d wrong %d left %d map %d worst %g\n%s\n",
                c.name, r.ok, r.expected, r.missing, r.extra, r.wrong, r.left, r.mapErrors, r.worst,
                r.details.c_str());
        }
    }
    std::printf("model self-test: %zu passed, %d failed\n", cases.size() - static_cast<size_t>(failed),
                failed);
    return failed == 0 ? 0 : 1;
}
} // namespace check
