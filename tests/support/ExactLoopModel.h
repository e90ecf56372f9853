#pragma once

#include <gmpxx.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// An independent reading of how a pattern plays, in exact fractions from the pattern's values.
//
// The rules, as a musician hears them:
// - the loop is the bar offset, then the switched-on modules one after another in playing order; a module
//   named twice sits at its later entry, and each entry adds its length;
// - free running, the loop starts when the transport starts; following the host, it starts at the host's
//   time zero and nothing plays before that; either way it repeats, and a restart request re-anchors it to
//   the host's first bar line at or after half a sample before the start of a block, carried out in the
//   first block that reaches it;
// - a note starts at the sample nearest its exact time, halves up: a block takes the notes from half a sample
//   before its start to half a sample before its end (the loop's first block in free running starts at its
//   first sample, and following the host nothing plays before the host's zero); a note ends at its exact
//   end, rounded the same way, or where its loop pass ends if it reaches past that;
// - a sustained note ends at the next note-on, just before it; a note-on of a sounding note number first
//   ends that note; stopping ends every sounding note at the stop;
// - otherwise no note is shorter than a millisecond: a note-off comes no sooner than a thousandth of the
//   sample rate, rounded up, in samples after its note-on, a sustained note's too;
// - a note-on carries its step's velocity times 127, the fraction dropped (0.8 gives 101); a step whose
//   note-on would carry 0 is a rest.
class ExactLoopModel
{
public:
    struct Beat
    {
        bool on = true;
        float velocity = 0.8f;
        float noteLength = 0.5f;
        int semitone = 0;
        int octave = 0;
        bool sustain = false;
    };

    struct Module
    {
        bool on = false;
        float bars = 1.0f;
        float steps = 4.0f;
        float selection = 4.0f;
        std::array<Beat, 32> beats{};
    };

    struct Pattern
    {
        int baseNote = 36;
        float barOffset = 0.0f;
        std::array<float, 32> readOrder{};
        std::array<Module, 32> modules{};
    };

    struct Transport
    {
        double sampleRate = 48000.0;
        double bpm = 120.0; // a value a double holds exactly
        int timeSigNumerator = 4;
        int timeSigDenominator = 4;
        bool followsHost = false;
        double startPpq = 0.0;                  // the host's position at the first block
        std::vector<int> blockSizes;            // played in turn, then the transport stops
        std::optional<int> restartRequestBlock; // restart requested before this block
    };

    struct Event
    {
        std::int64_t sample;
        bool noteOn;
        int note;
        std::int64_t otherSample; // a sample the engine may equally choose: the exact time sits on a boundary
        int velocity = 0;         // a note-on's MIDI byte
    };

    // Every note event, in order for each note number, the last ones at the stop.
    static std::vector<Event> play(const Pattern& pattern, const Transport& transport)
    {
        ExactLoopModel model(pattern, transport);
        return model.events;
    }

    static std::string describe(const Pattern& pattern, const Transport& transport)
    {
        std::ostringstream out;
        out << (transport.followsHost ? "following the host from " : "free, host from ") << transport.startPpq
            << " quarters, " << transport.sampleRate << " Hz, " << transport.bpm << " BPM, "
            << transport.timeSigNumerator << "/" << transport.timeSigDenominator << ", blocks";
        for (std::size_t i = 0; i < transport.blockSizes.size() && i < 6; ++i)
            out << " " << transport.blockSizes[i];
        out << " (" << transport.blockSizes.size() << ")";
        if (transport.restartRequestBlock)
            out << ", restart before block " << *transport.restartRequestBlock;
        out << "; offset " << pattern.barOffset << ", order";
        for (float entry : pattern.readOrder)
            out << " " << entry;
        for (int r = 0; r < 32; ++r)
        {
            const auto& m = pattern.modules[static_cast<std::size_t>(r)];
            if (!m.on)
                continue;
            out << "; module " << r << ": " << m.bars << " bars, " << m.steps << " steps, " << m.selection
                << " selected, beats";
            for (int j = 0; j < 32 && static_cast<float>(j) < std::ceil(m.selection); ++j)
            {
                const auto& b = m.beats[static_cast<std::size_t>(j)];
                out << " [" << (b.on ? "" : "off ") << b.noteLength << (b.sustain ? " sus" : "") << " "
                    << b.octave * 12 + b.semitone << "]";
            }
        }
        return out.str();
    }

private:
    struct LoopNote
    {
        mpq_class onBar;
        mpq_class offBar;
        int note;
        bool sustain;
        int order;
        int velocity;
    };

    struct Start
    {
        mpq_class time;
        std::int64_t sample;
        std::int64_t otherSample;
        const LoopNote* note;
    };

    struct Sounding
    {
        bool active = false;
        bool held = false;
        std::int64_t endSample = 0;
        std::int64_t otherEndSample = 0;
        std::int64_t onSample = 0;
        std::int64_t otherOnSample = 0;
    };

    ExactLoopModel(const Pattern& p, const Transport& t) : pattern(p), transport(t)
    {
        layOut();
        placeBlocks();
        samplesPerBar = mpq_class(240) * exact(transport.sampleRate) / exact(transport.bpm);
        shortestNoteSamples = -floorOf(-exact(transport.sampleRate) / 1000);
        loopSamples = loopBars * samplesPerBar;
        hostZero = -exact(transport.startPpq) * samplesPerBar / 4;
        findRestart();
        startNotes(collectStarts());
    }

    static mpq_class exact(double value) { return mpq_class(value); }

    static std::int64_t floorOf(const mpq_class& value)
    {
        mpz_class result;
        mpz_fdiv_q(result.get_mpz_t(), value.get_num_mpz_t(), value.get_den_mpz_t());
        return result.get_si();
    }

    // The nearest sample, halves up, and the other choice when the time sits within a hair of a half.
    std::pair<std::int64_t, std::int64_t> roundedWithAlternative(const mpq_class& time) const
    {
        const auto sample = floorOf(time + mpq_class(1, 2));
        const mpq_class fromHalf = time + mpq_class(1, 2) - sample;
        if (fromHalf < tolerance)
            return {sample, sample - 1};
        if (mpq_class(1) - fromHalf < tolerance)
            return {sample, sample + 1};
        return {sample, sample};
    }

    void layOut()
    {
        mpq_class running = exact(pattern.barOffset);
        std::array<std::optional<mpq_class>, 32> positions{};

        for (float entry : pattern.readOrder)
        {
            if (!(entry >= 0.0f && entry < 32.0f))
                continue;
            const auto slot = static_cast<std::size_t>(entry);
            const auto& module = pattern.modules[slot];
            if (!module.on)
                continue;
            positions[slot] = running;
            running += exact(module.bars) / exact(module.steps) * exact(module.selection);
        }
        loopBars = running;

        for (int r = 0; r < 32; ++r)
        {
            const auto& module = pattern.modules[static_cast<std::size_t>(r)];
            if (!positions[static_cast<std::size_t>(r)])
                continue;
            const mpq_class step = exact(module.bars) / exact(module.steps);
            const int lastBeat = std::min(32, static_cast<int>(std::ceil(module.selection)));

            for (int j = 1; j <= lastBeat; ++j)
            {
                const auto& beat = module.beats[static_cast<std::size_t>(j - 1)];
                const int note = pattern.baseNote + 12 * beat.octave + beat.semitone;
                if (!beat.on || velocityByte(beat.velocity) == 0 || note < 0 || note > 127)
                    continue;
                const mpq_class onBar = *positions[static_cast<std::size_t>(r)] + (j - 1) * step;
                loopNotes.push_back({onBar, onBar + step * exact(beat.noteLength), note, beat.sustain,
                                     r * 32 + j, velocityByte(beat.velocity)});
            }
        }
    }

    void placeBlocks()
    {
        std::int64_t start = 0;
        for (int size : transport.blockSizes)
        {
            blockStarts.push_back(start);
            start += size;
        }
        stopSample = start;
    }

    void findRestart()
    {
        if (!transport.restartRequestBlock)
            return;

        const mpq_class hostBar =
            mpq_class(transport.timeSigNumerator * 4, transport.timeSigDenominator) * samplesPerBar / 4;

        for (auto k = static_cast<std::size_t>(*transport.restartRequestBlock); k < blockStarts.size(); ++k)
        {
            const mpq_class start(blockStarts[k]);
            // A bar line less than half a sample before the block's start is the block's own; free running,
            // the loop's very first block starts exactly at its first sample.
            const mpq_class earliest = start - mpq_class(1, 2);
            mpq_class barLine = hostZero + mpq_class(floorOf((earliest - hostZero) / hostBar)) * hostBar;
            if (barLine < earliest)
                barLine += hostBar;
            if (!transport.followsHost && k == 0)
                barLine = std::max(barLine, start);

            if (barLine <= start + transport.blockSizes[k])
            {
                restart = {{blockStarts[k], barLine}};
                return;
            }
        }
    }

    std::vector<Start> collectStarts() const
    {
        struct Segment
        {
            mpq_class from, to, anchor;
        };
        std::vector<Segment> segments;
        const mpq_class half(1, 2);
        const mpq_class stop = mpq_class(stopSample) - half;
        const mpq_class firstAnchor = transport.followsHost ? hostZero : mpq_class(0);
        const mpq_class firstFrom = transport.followsHost ? -half : mpq_class(0);
        if (restart)
        {
            const mpq_class boundary = restart->first == 0 ? firstFrom : restart->first - half;
            segments.push_back({firstFrom, boundary, firstAnchor});
            segments.push_back({boundary, stop, restart->second});
        }
        else
        {
            segments.push_back({firstFrom, stop, firstAnchor});
        }

        if (transport.followsHost)
            for (auto& segment : segments)
                segment.from = std::max(segment.from, hostZero);

        // A loop shorter than a sample plays nothing.
        std::vector<Start> starts;
        if (loopSamples < 1)
            return starts;

        for (const auto& segment : segments)
        {
            const auto firstPass = floorOf((segment.from - segment.anchor) / loopSamples) - 1;
            const auto lastPass = floorOf((segment.to - segment.anchor) / loopSamples) + 1;

            for (auto pass = firstPass; pass <= lastPass; ++pass)
                for (const auto& note : loopNotes)
                {
                    const mpq_class time =
                        segment.anchor + (mpq_class(pass) * loopBars + note.onBar) * samplesPerBar;
                    if (time < segment.from || time >= segment.to)
                        continue;
                    starts.push_back(placeStart(time, note));
                }
        }

        std::sort(starts.begin(), starts.end(),
                  [](const Start& a, const Start& b)
                  {
                      if (a.sample != b.sample)
                          return a.sample < b.sample;
                      if (a.time != b.time)
                          return a.time < b.time;
                      return a.note->order < b.note->order;
                  });
        return starts;
    }

    Start placeStart(const mpq_class& time, const LoopNote& note) const
    {
        const auto [sample, other] = roundedWithAlternative(time);
        return {time, sample, other, &note};
    }

    static int velocityByte(float velocity)
    {
        return static_cast<int>(std::clamp(velocity, 0.0f, 1.0f) * 127.0f);
    }

    void startNotes(const std::vector<Start>& starts)
    {
        std::array<Sounding, 128> sounding{};

        const auto end = [&](int note, std::int64_t sample, std::int64_t other)
        {
            events.push_back({sample, false, note, other});
            sounding[static_cast<std::size_t>(note)].active = false;
        };

        for (const auto& start : starts)
        {
            for (int note = 0; note < 128; ++note)
            {
                auto& held = sounding[static_cast<std::size_t>(note)];
                if (!held.active || !held.held)
                    continue;
                if (start.sample >= held.onSample + shortestNoteSamples)
                    end(note, start.sample, start.otherSample);
                else
                {
                    held.held = false;
                    held.endSample = held.onSample + shortestNoteSamples;
                    held.otherEndSample = held.otherOnSample + shortestNoteSamples;
                }
            }

            auto& same = sounding[static_cast<std::size_t>(start.note->note)];
            if (same.active)
            {
                if (same.endSample < start.sample)
                    end(start.note->note, same.endSample, same.otherEndSample);
                else
                    end(start.note->note, start.sample, start.otherSample);
            }

            events.push_back({start.sample, true, start.note->note, start.otherSample, start.note->velocity});

            const mpq_class endBar = std::min(start.note->offBar, loopBars);
            const auto [endSample, otherEnd] =
                roundedWithAlternative(start.time + (endBar - start.note->onBar) * samplesPerBar);
            same = {true,
                    start.note->sustain,
                    std::max(endSample, start.sample + shortestNoteSamples),
                    std::max(otherEnd, start.otherSample + shortestNoteSamples),
                    start.sample,
                    start.otherSample};
        }

        for (int note = 0; note < 128; ++note)
        {
            const auto& s = sounding[static_cast<std::size_t>(note)];
            if (!s.active)
                continue;
            if (!s.held && s.endSample < stopSample)
                end(note, s.endSample, s.otherEndSample);
            else
                end(note, stopSample, stopSample);
        }
    }

    const mpq_class tolerance{1, 1000000};

    const Pattern& pattern;
    const Transport& transport;
    mpq_class loopBars;
    mpq_class samplesPerBar;
    mpq_class loopSamples;
    std::int64_t shortestNoteSamples = 0;
    mpq_class hostZero; // the sample at which the host's position is zero
    std::vector<LoopNote> loopNotes;
    std::vector<std::int64_t> blockStarts;
    std::int64_t stopSample = 0;
    std::optional<std::pair<std::int64_t, mpq_class>> restart; // from this block's start, anchored here
    std::vector<Event> events;
};
