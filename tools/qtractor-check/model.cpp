// Where the default pattern's notes belong on Qtractor's timeline, and how the notes in the logger's log
// compare.
//
// The pattern: three modules of one bar of four steps, all on: a note-on of note 36 on MIDI channel 2 at
// every quarter note, each an eighth long.
//
// Rules of the model:
//  1. The timeline is what Qtractor tells the plug-ins. A time:Position gives the frame and speed where it
//     stands (Qtractor tells one only at the first block after its speed, bar or beat changed); between two,
//     a block with speed 1 follows on from the one before, and one with speed 0 stands still.
//  2. Qtractor tells a jump late: a loop wrap at the first whole block after it, a locate one block later
//     still (it keeps rolling through JACK's starting cycle). The frame it tells, less the jump's target
//     (the loop's start, or the scenario's locate target), is how long ago the jump came, so the jump goes
//     there, inside a block if need be; a loop wrap must also leave from the loop's end. A jump no target
//     explains goes where it is told.
//  3. A stretch is a run of rolling blocks that follow on. It begins after blocks that stood still (the
//     transport started) or after a jump (a loop wrap, a locate while rolling).
//  4. Sync: quarter note k of the timeline (k >= 0), counted from time zero in quarter notes whatever the
//     metre, sits at the tempo map's frame for k quarters; a stretch holds the notes of the quarters that
//     fall in it.
//  5. Free: the loop starts at the first frame of a stretch that began from a stop and counts the tempo
//     map's quarter notes from there; a jump carries the count on.
//  6. Notes are matched on the frames rolled since the scenario began (which grow through jumps) and
//     reported by their timeline frame. A note is on time within 1 frame of its place. A note-on more than
//     12000 frames (half a quarter at 120 BPM) from any expected one is extra; an expected note with none
//     that near is missing; a note near its place with another pitch or channel is wrong. A note-on not
//     ended by the end of the log (well after Qtractor told the stop) is left sounding.
//  7. Qtractor's own map must agree with this one: every time:Position's bar, beats per bar and beat unit,
//     and its beat when that lies in the bar, must be the tempo map's for its frame, or the check itself is
//     wrong (counted as map errors). A beat outside its bar is Qtractor's own slip (it tells 2^32 on the
//     first beat of a bar after a metre change); it is listed, and a plug-in has to live with it.
#include "model.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>

namespace check
{
namespace
{
constexpr int baseNote = 36;
constexpr int channel = 2;
constexpr double tolerance = 1.0;
constexpr double window = 12000.0;

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...)
{
    char text[1024];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}
} // namespace

// --- The tempo map.
TempoMap::TempoMap(std::vector<Node> nodes) : nodes_(std::move(nodes))
{
    if (nodes_.empty() || nodes_.front().bar != 1)
        throw std::invalid_argument("a tempo map starts at bar 1");
    double quarter = 0, sample = 0;
    for (size_t i = 0; i < nodes_.size(); ++i)
    {
        if (i > 0)
        {
            const Node& before = nodes_[i - 1];
            const double quarters = (nodes_[i].bar - before.bar) * before.num * 4.0 / before.den;
            sample += quarters * rate * 60.0 / before.bpm;
            quarter += quarters;
        }
        quarters_.push_back(quarter);
        samples_.push_back(sample);
    }
}

size_t TempoMap::nodeAtQuarter(double quarter) const
{
    size_t i = 0;
    while (i + 1 < nodes_.size() && quarters_[i + 1] <= quarter)
        ++i;
    return i;
}

size_t TempoMap::nodeAtSample(double sample) const
{
    size_t i = 0;
    while (i + 1 < nodes_.size() && samples_[i + 1] <= sample)
        ++i;
    return i;
}

double TempoMap::sample(double quarter) const
{
    const size_t i = nodeAtQuarter(quarter);
    return samples_[i] + (quarter - quarters_[i]) * rate * 60.0 / nodes_[i].bpm;
}

double TempoMap::quarter(double sample) const
{
    const size_t i = nodeAtSample(sample);
    return quarters_[i] + (sample - samples_[i]) * nodes_[i].bpm / (rate * 60.0);
}

TempoMap::Bbt TempoMap::bbt(double sample) const
{
    const size_t i = nodeAtSample(sample);
    const Node& node = nodes_[i];
    const double beatFrames = rate * 60.0 / node.bpm * 4.0 / node.den;
    const auto beats = static_cast<int64_t>(std::floor((sample - samples_[i]) / beatFrames + 1e-9));
    return {node.bar - 1 + beats / node.num, static_cast<int>(beats % node.num) + 1, node.num, node.den};
}

// --- The log.
std::optional<double> Position::get(const std::string& key) const
{
    for (const auto& [name, property] : properties)
        if (name == key)
            return property.value;
    return std::nullopt;
}

std::string Position::text() const
{
    std::string out;
    for (const auto& [name, property] : properties)
        out += format("%s%s=%s:%.10g", out.empty() ? "" : " ", name.c_str(), property.type.c_str(),
                      property.value);
    return out;
}

Log parseLog(const std::string& text)
{
    Log log;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind.empty() || kind == "activate" || kind == "deactivate")
            continue;
        if (kind == "instance")
            ++log.instances;
        else if (kind == "overflow")
            log.overflow = true;
        else if (kind == "block")
        {
            Block block;
            words >> block.index >> block.frames;
            log.blocks.push_back(block);
        }
        else if (log.blocks.empty())
            log.problems.push_back(format("line %d comes before any block: %s", number, line.c_str()));
        else if (kind == "position")
        {
            Position position;
            words >> position.offset;
            std::string property;
            while (words >> property)
            {
                const auto equals = property.find('='), colon = property.find(':', equals);
                if (equals == std::string::npos || colon == std::string::npos)
                    continue;
                const std::string value = property.substr(colon + 1);
                position.properties.push_back({property.substr(0, equals),
                                               {property.substr(equals + 1, colon - equals - 1),
                                                value == "?" ? NAN : std::stod(value)}});
            }
            log.blocks.back().positions.push_back(position);
        }
        else if (kind == "midi")
        {
            Midi midi;
            words >> midi.offset;
            std::string byte;
            while (words >> byte)
                midi.bytes.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
            log.blocks.back().midi.push_back(midi);
        }
        else
            log.problems.push_back(format("line %d: %s", number, line.c_str()));
    }
    return log;
}

// --- Qtractor's timeline, as the log tells it.
namespace
{
enum class Begin
{
    on,
    restart,
    wrap,
    jump,
    untold
};

struct Segment
{
    size_t block;
    uint32_t from, to; // offsets in the block
    bool rolling;
    int64_t start; // timeline frame at `from`
    Begin begin = Begin::on;
    int64_t played = 0; // rolled frames before `from`
};

struct Stretch
{
    int64_t from, to, played;
    Begin begin;
};

struct Note
{
    double sample, played;
    int note = 0, channel = 0;
};

const char* describe(Begin begin)
{
    switch (begin)
    {
    case Begin::restart:
        return "from a stop";
    case Begin::wrap:
        return "after a loop wrap";
    case Begin::jump:
        return "after a locate";
    case Begin::untold:
        return "after a jump no target explains";
    default:
        return "";
    }
}

class Timeline
{
public:
    Timeline(const Scenario& checked, const Log& recorded) : scenario(checked), log(recorded)
    {
        for (size_t b = 0; b < log.blocks.size(); ++b)
            addBlock(b);
        int64_t played = 0;
        for (size_t i = 0; i < segments.size(); ++i)
        {
            Segment& s = segments[i];
            s.played = played;
            if (!s.rolling)
                continue;
            const Segment* before = i > 0 ? &segments[i - 1] : nullptr;
            if (before == nullptr || !before->rolling)
                s.begin = Begin::restart;
            else if (s.begin == Begin::on && s.start != before->start + (before->to - before->from))
                s.begin = Begin::untold;
            const int64_t length = s.to - s.from;
            if (s.begin == Begin::on && !stretches.empty())
                stretches.back().to += length;
            else
                stretches.push_back({s.start, s.start + length, played, s.begin});
            played += length;
        }
    }

    // The segment of block `b` holding `offset` (an offset past the block's end: its last), or none.
    const Segment* at(size_t b, uint32_t offset) const
    {
        const Segment* found = nullptr;
        for (const Segment& s : segments)
            if (s.block == b && s.from <= offset && (offset < s.to || found == nullptr))
                found = &s;
        return found;
    }

    std::vector<Segment> segments;
    std::vector<Stretch> stretches;
    std::vector<std::string> notes; // what the rules made of Qtractor's jumps

private:
    void emit(size_t b, uint32_t from, uint32_t to)
    {
        if (to <= from)
            return;
        const bool rolling = known && speed != 0.0;
        segments.push_back({b, from, to, rolling, frame, pending});
        pending = Begin::on;
        if (rolling)
            frame += to - from;
    }

    void addBlock(size_t b)
    {
        const Block& block = log.blocks[b];
        std::vector<Position> positions = block.positions;
        std::stable_sort(positions.begin(), positions.end(),
                         [](const Position& x, const Position& y) { return x.offset < y.offset; });
        uint32_t at = 0;
        for (const Position& position : positions)
        {
            const uint32_t offset = std::min(position.offset, block.frames);
            emit(b, at, offset);
            at = offset;
            const auto told = position.get("frame");
            const double toldSpeed = position.get("speed").value_or(speed);
            if (!told)
                continue;
            const auto toldFrame = static_cast<int64_t>(*told);
            if (known && speed != 0.0 && toldSpeed != 0.0 && toldFrame != frame)
                placeJump(toldFrame, b, at);
            frame = toldFrame;
            speed = toldSpeed;
            known = true;
        }
        emit(b, at, block.frames);
    }

    // Rule 2: the jump to `told` came `told - target` rolled frames before this point (block b, offset at).
    void placeJump(int64_t told, size_t b, uint32_t at)
    {
        struct Target
        {
            std::optional<int64_t> frame;
            Begin begin;
            std::optional<int64_t> leavingFrom;
        };
        const Target targets[] = {{scenario.loopFromFrame(), Begin::wrap, scenario.loopToFrame()},
                                  {scenario.locateToFrame(), Begin::jump, std::nullopt}};
        for (const Target& target : targets)
        {
            if (!target.frame || told < *target.frame)
                continue;
            int64_t back = told - *target.frame;
            // Walk back over the rolling segments since the last stand-still.
            size_t i = segments.size();
            while (back > 0 && i > 0 && segments[i - 1].rolling &&
                   back >= segments[i - 1].to - segments[i - 1].from)
            {
                back -= segments[i - 1].to - segments[i - 1].from;
                --i;
            }
            if (back > 0 && (i == 0 || !segments[i - 1].rolling))
                continue;
            // The jump lies `back` frames before the end of segment i - 1 (or at the start of segment i).
            const int64_t leftFrom =
                back > 0 ? segments[i - 1].start + (segments[i - 1].to - segments[i - 1].from) - back
                : i < segments.size() ? segments[i].start
                                      : frame;
            if (target.leavingFrom && leftFrom != *target.leavingFrom)
                continue;
            if (back > 0)
            {
                Segment tail = segments[i - 1];
                tail.from = static_cast<uint32_t>(tail.to - back);
                segments[i - 1].to = tail.from;
                segments.insert(segments.begin() + static_cast<std::ptrdiff_t>(i), tail);
            }
            int64_t start = *target.frame;
            for (size_t j = i; j < segments.size(); ++j)
            {
                segments[j].start = start;
                segments[j].begin = j == i ? target.begin : Begin::on;
                start += segments[j].to - segments[j].from;
            }
            if (i == segments.size())
                pending = target.begin;
            notes.push_back(
                format("told at block %lld +%u: frame %lld; placed %s at block %lld +%u, leaving %lld",
                       static_cast<long long>(log.blocks[b].index), at, static_cast<long long>(told),
                       target.begin == Begin::wrap ? "a loop wrap" : "a locate",
                       static_cast<long long>(log.blocks[i < segments.size() ? segments[i].block : b].index),
                       i < segments.size() ? segments[i].from : at, static_cast<long long>(leftFrom)));
            return;
        }
        notes.push_back(
            format("told at block %lld +%u: frame %lld, counted %lld; no target explains the jump",
                   static_cast<long long>(log.blocks[b].index), at, static_cast<long long>(told),
                   static_cast<long long>(frame)));
        pending = Begin::untold;
    }

    const Scenario& scenario;
    const Log& log;
    int64_t frame = 0;
    double speed = 0.0;
    bool known = false;
    Begin pending = Begin::on;
};

std::vector<Note> expectedNotes(const std::vector<Stretch>& stretches, bool sync, const TempoMap& map)
{
    std::vector<Note> notes;
    const auto add = [&](const Stretch& s, double sample)
    {
        notes.push_back({sample, static_cast<double>(s.played) + sample - static_cast<double>(s.from),
                         baseNote, channel});
    };
    double clock = 0;
    for (const Stretch& s : stretches)
    {
        const double qa = map.quarter(static_cast<double>(s.from)),
                     qb = map.quarter(static_cast<double>(s.to));
        if (sync)
        {
            for (auto k = static_cast<int64_t>(std::max(0.0, std::ceil(qa - 1e-9)));
                 map.sample(static_cast<double>(k)) < static_cast<double>(s.to); ++k)
                add(s, map.sample(static_cast<double>(k)));
        }
        else
        {
            if (s.begin == Begin::restart)
                clock = 0;
            for (auto k = static_cast<int64_t>(std::ceil(clock - 1e-9));
                 static_cast<double>(k) < clock + qb - qa - 1e-9; ++k)
                add(s, map.sample(qa + static_cast<double>(k) - clock));
            clock += qb - qa;
        }
    }
    return notes;
}
} // namespace

Result compare(const Scenario& scenario, bool sync, const Log& log)
{
    Result r;
    const TempoMap map = scenario.tempoMap();
    const Timeline timeline(scenario, log);
    std::string& d = r.details;

    // What Qtractor told, and whether its map is this one.
    std::map<std::string, int> fields;
    int positions = 0, beatsOutside = 0;
    for (const Block& block : log.blocks)
        for (const Position& p : block.positions)
        {
            ++positions;
            for (const auto& [name, property] : p.properties)
                ++fields[name + ":" + property.type];
            std::string mismatch, slip;
            if (const auto frame = p.get("frame"))
            {
                const auto bbt = map.bbt(*frame);
                const auto differs = [&](const char* key, double want)
                {
                    const auto v = p.get(key);
                    if (v && std::floor(*v) != want)
                        mismatch += format(" %s should be %g", key, want);
                };
                differs("bar", static_cast<double>(bbt.bar));
                differs("beatsPerBar", bbt.num);
                differs("beatUnit", bbt.den);
                const auto beat = p.get("beat");
                if (beat && (*beat < 1 || *beat >= bbt.num + 1))
                    slip = format("   QTRACTOR: beat %.10g is outside a bar of %d", *beat, bbt.num);
                else
                    differs("beat", bbt.beat);
            }
            if (!mismatch.empty())
                ++r.mapErrors;
            if (!slip.empty())
                ++beatsOutside;
            d += format("  told at block %lld +%u: %s%s%s\n", static_cast<long long>(block.index), p.offset,
                        p.text().c_str(), mismatch.empty() ? "" : ("   MAP:" + mismatch).c_str(),
                        slip.c_str());
        }
    std::string fieldList;
    for (const auto& [field, count] : fields)
        fieldList += format(" %s(%d)", field.c_str(), count);
    d = format("%zu blocks, %d time:Position in all, with%s; %d with a beat outside its bar\n",
               log.blocks.size(), positions, fieldList.c_str(), beatsOutside) +
        d;
    for (const std::string& note : timeline.notes)
        d += "  jump " + note + "\n";
    for (const Stretch& s : timeline.stretches)
        d += format("rolled %lld..%lld %s\n", static_cast<long long>(s.from), static_cast<long long>(s.to),
                    describe(s.begin));

    // The plug-in's notes on the timeline.
    std::vector<Note> seen;
    std::map<int, int> sounding;
    for (size_t b = 0; b < log.blocks.size(); ++b)
        for (const Midi& m : log.blocks[b].midi)
        {
            if (m.bytes.size() < 3)
                continue;
            const int kind = m.bytes[0] & 0xF0, key = (m.bytes[0] & 0x0F) * 128 + m.bytes[1];
            const Segment* segment = timeline.at(b, m.offset);
            if (segment == nullptr)
            {
                d += format("  log: a MIDI event in block %lld, which has no frames\n",
                            static_cast<long long>(log.blocks[b].index));
                ++r.extra;
                continue;
            }
            const Segment& s = *segment;
            const double into = s.rolling ? m.offset - s.from : 0.0;
            if (kind == 0x90 && m.bytes[2] > 0)
            {
                seen.push_back({static_cast<double>(s.start) + into, static_cast<double>(s.played) + into,
                                m.bytes[1], (m.bytes[0] & 0x0F) + 1});
                ++sounding[key];
            }
            else if (kind == 0x80 || kind == 0x90)
                sounding[key] = std::max(0, sounding[key] - 1);
        }
    for (const auto& [key, count] : sounding)
        r.left += count;

    const std::vector<Note> expected = expectedNotes(timeline.stretches, sync, map);
    r.expected = static_cast<int>(expected.size());
    r.seen = static_cast<int>(seen.size());
    std::vector<bool> used(seen.size());
    struct Row
    {
        const Note* expected;
        const Note* seen;
    };
    std::vector<Row> rows;
    for (const Note& x : expected)
    {
        std::optional<size_t> best;
        for (size_t i = 0; i < seen.size(); ++i)
            if (!used[i] && std::abs(seen[i].played - x.played) <= window &&
                (!best || std::abs(seen[i].played - x.played) < std::abs(seen[*best].played - x.played)))
                best = i;
        if (best)
        {
            used[*best] = true;
            const Note& s = seen[*best];
            r.worst = std::max(r.worst, std::round(std::abs(s.played - x.played) * 1e6) / 1e6);
            if (s.note != x.note || s.channel != x.channel)
                ++r.wrong;
            rows.push_back({&x, &s});
        }
        else
        {
            ++r.missing;
            rows.push_back({&x, nullptr});
        }
    }
    for (size_t i = 0; i < seen.size(); ++i)
        if (!used[i])
        {
            ++r.extra;
            rows.push_back({nullptr, &seen[i]});
        }
    for (const Row& row : rows)
    {
        const Note *x = row.expected, *s = row.seen;
        d += format("  expected %10s %4s   seen %10s %4s ch%-2s  %s\n",
                    x ? format("%.10g", x->sample).c_str() : "-", x ? std::to_string(x->note).c_str() : "",
                    s ? format("%.10g", s->sample).c_str() : "-", s ? std::to_string(s->note).c_str() : "",
                    s ? std::to_string(s->channel).c_str() : "",
                    !x   ? "extra"
                    : !s ? "missing"
                         : format("%+g", s->played - x->played).c_str());
    }
    for (const std::string& problem : log.problems)
        d += "  log: " + problem + "\n";

    r.ok = log.instances == 1 && !log.overflow && log.problems.empty() && r.mapErrors == 0 &&
           r.missing == 0 && r.extra == 0 && r.wrong == 0 && r.left == 0 && r.worst <= tolerance;
    if (log.instances != 1)
        d += format("  the logger ran as %d instances, not 1\n", log.instances);
    if (log.overflow)
        d += "  the logger's ring overflowed: records are missing\n";
    return r;
}
} // namespace check
