#pragma once

#include "engine/StepDecision.h"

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
//   note-on would carry 0 is a rest;
// - a step plays in a pass when it sounds a note, its condition lets it and its roll for that pass (0 to 99,
//   from the pattern's seed, the pass, its module and its step) is below its chance; a step that does not
//   play is a rest: a held note before it sounds on;
// - passes count from the loop's anchor, one a loop length: free running from the transport's start,
//   following the host from the host's zero in its bars; after a restart, from its bar line (the notes
//   before it on the new loop are in passes below 0);
// - 1ST plays in pass 0 only, NOT 1ST in every other; A:B plays in pass A - 1 of every B; FILL plays while
//   the fill switch is on, NOT FILL while it is off, as the switch stands at the start of the block that
//   plays the note; PRE plays when the step before it in its module played in the same pass, NOT PRE when it
//   did not, and step 1 has none before it (PRE never plays there, NOT PRE always);
// - following the host, a locate (the host's position, at a block's start, more than a millisecond from
//   where it would be) ends every sounding note at that block's first sample, and the loop plays on from
//   there as a run that had always been at the new position would: each note at its time on the host's
//   new timeline, the anchor staying where it is in the host's bars (nothing plays before the host's zero);
//   free running, a locate moves only the host's bar lines a restart takes;
// - keys from a MIDI keyboard count on the input channel (or any): a note-on of velocity 0 lets a key go; a
//   step takes the keys as they stand after every key at or before its note-on's sample; the last key
//   pressed moves its note by (key - base note) and, following velocity, its velocity byte to the byte times
//   the key's velocity over 127, no less than 1; before any key, notes play as written; holding, a step plays
//   only while a key is held, and letting go of the last key ends every sounding note at that sample (a
//   note due before it at its own time); a step moved past 0 or 127, or silenced by the hold, is a rest;
// - retriggering holds as holding does and, free running, the first key pressed after none were held
//   restarts the loop at its sample: the loop's passes count from there, and from half a sample before it
//   (no sooner than the first sample) the loop's time is the new one's;
// - a key is taken (not passed on) when a mode is on: every note-on and note-off on the input channel (a
//   note-off of no held key is taken too, and changes nothing);
// - a program change on the input channel is taken when a mode is on, and chooses pattern n of the bank
//   (0 the first; a number naming none chooses nothing): the loop's first start at or after its sample (its
//   nearest sample, halves up, at or after it) plays the chosen pattern from its start, the last choice at
//   or before that start winning; the new loop's passes and, following the host, its anchor count from
//   there (a later restart or locate keeps the moved anchor, as the host's bars hold it);
// - the loop starts at its anchor and every loop length from it within a stretch of the played samples;
// - a chosen pattern with no loop to play (shorter than a sample) ends every sounding note at the start of
//   the block that switches to it; while no loop plays, the choices of the block that holds the next one
//   take over there, the loop playing from the next block's start as from the transport's (following the
//   host, on its anchor).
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
        int chance = 100; // percent
        int condition = StepDecision::always;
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
        std::uint32_t seed = 0;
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
        // In block order: from this block on, the fill switch on or off; this block starts at this host
        // position.
        std::vector<std::pair<int, bool>> fillFrom;
        std::vector<std::pair<int, double>> locates;

        enum class KeyMode
        {
            off,
            transpose,
            hold,
            retrigger
        };
        struct Key
        {
            std::int64_t sample;
            int channel; // 1 to 16
            int note;
            int velocity; // 0 lets the key go
            bool noteOn;
        };
        KeyMode keyMode = KeyMode::off;
        int inputChannel = 0; // 0 for any
        bool followsVelocity = false;
        std::vector<Key> keys; // in sample order

        struct Program
        {
            std::int64_t sample;
            int channel; // 1 to 16
            int number;
        };
        std::vector<Program> programs; // in sample order
    };

    struct Event
    {
        std::int64_t sample;
        bool noteOn;
        int note;
        std::int64_t otherSample; // a sample the engine may equally choose: the exact time sits on a boundary
        int velocity = 0;         // a note-on's MIDI byte
    };

    struct Result
    {
        std::vector<Event> events; // in order for each note number, the last ones at the stop
        // A step's decision rests on a hair: its exact time lies within a hair of the edge of a block where
        // the fill switch changes or the host locates, and the two blocks decide it differently; or of a
        // sample where the keys change what it plays.
        bool onAHair = false;
        std::vector<bool> taken; // for each key, whether it is taken
        std::vector<bool> programsTaken;
    };

    // Every note event, with the patterns a program change chooses from.
    static Result play(const Pattern& pattern, const Transport& transport,
                       const std::vector<Pattern>& bank = {})
    {
        ExactLoopModel model(pattern, transport, bank);
        return {model.events, model.onAHair, model.taken, model.programsTaken};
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
        for (const auto& [block, on] : transport.fillFrom)
            out << ", fill " << (on ? "on" : "off") << " from block " << block;
        for (const auto& [block, ppq] : transport.locates)
            out << ", to " << ppq << " quarters at block " << block;
        if (!transport.keys.empty())
        {
            out << ", keys "
                << (transport.keyMode == Transport::KeyMode::off         ? "off"
                    : transport.keyMode == Transport::KeyMode::transpose ? "transposing"
                                                                         : "holding")
                << " on channel " << transport.inputChannel
                << (transport.followsVelocity ? " with velocity" : "");
            for (const auto& key : transport.keys)
                out << " " << (key.noteOn ? "+" : "-") << key.note << "/" << key.channel << "@" << key.sample;
        }
        for (const auto& program : transport.programs)
            out << ", program " << program.number << "/" << program.channel << "@" << program.sample;
        out << "; seed " << pattern.seed << ", offset " << pattern.barOffset << ", order";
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
                    << b.octave * 12 + b.semitone;
                if (b.chance != 100)
                    out << " " << b.chance << "%";
                if (b.condition != StepDecision::always)
                    out << " " << StepDecision::textOf(b.condition);
                out << "]";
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
        int module;
        int beat; // from 1
    };

    // A pattern's loop and its notes.
    struct Layout
    {
        const Pattern* pattern;
        mpq_class loopBars;
        mpq_class loopSamples;
        std::vector<LoopNote> notes;
    };

    // A stretch of the played samples on one timeline, from a block's start (or a pattern's switch): the
    // loop's passes count from its anchor.
    struct Segment
    {
        mpq_class from, to, anchor;
        std::size_t firstBlock;
        bool afterLocate;      // following the host, the segment starts at a locate
        bool fromAKey = false; // free running, a key restarts the loop at the segment's start
        std::size_t layout = 0;
    };

    struct Start
    {
        mpq_class time;
        std::int64_t sample;
        std::int64_t otherSample;
        const LoopNote* note;
        std::size_t segment;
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

    // The keys as they stand after every key at or before a sample.
    struct KeyState
    {
        std::int64_t from; // the first sample it holds at
        int lastKey = -1;
        int lastVelocity = 0;
        bool held = false;
        bool letGoOfTheLast = false; // the last held key was let go at `from`
    };

    ExactLoopModel(const Pattern& p, const Transport& t, const std::vector<Pattern>& bank)
        : firstPattern(p), transport(t)
    {
        readKeys();
        readPrograms(bank.size());
        samplesPerBar = mpq_class(240) * exact(transport.sampleRate) / exact(transport.bpm);
        layouts.reserve(bank.size() + 1);
        layouts.push_back(layOut(firstPattern));
        for (const auto& other : bank)
            layouts.push_back(layOut(other));
        placeBlocks();
        shortestNoteSamples = -floorOf(-exact(transport.sampleRate) / 1000);
        findRestart();
        startNotes(collectStarts());
    }

    static mpq_class exact(double value) { return mpq_class(value); }

    void readKeys()
    {
        std::array<std::array<bool, 128>, 17> held{};
        int numHeld = 0;
        KeyState state{0};
        keyStates.push_back(state);
        const bool listening = transport.keyMode != Transport::KeyMode::off;

        for (const auto& key : transport.keys)
        {
            auto& isHeld = held[static_cast<std::size_t>(key.channel)][static_cast<std::size_t>(key.note)];
            const bool pressed = key.noteOn && key.velocity > 0;
            const bool onInput = transport.inputChannel == 0 || transport.inputChannel == key.channel;
            taken.push_back(listening && onInput);
            if (!(listening && onInput && (pressed || isHeld)))
                continue;

            state.from = key.sample;
            state.letGoOfTheLast = false;
            if (pressed)
            {
                if (numHeld == 0 && transport.keyMode == Transport::KeyMode::retrigger &&
                    !transport.followsHost && (keyRestarts.empty() || keyRestarts.back() != key.sample))
                    keyRestarts.push_back(key.sample);
                numHeld += isHeld ? 0 : 1;
                isHeld = true;
                state.lastKey = key.note;
                state.lastVelocity = key.velocity;
            }
            else
            {
                isHeld = false;
                state.letGoOfTheLast = --numHeld == 0;
            }
            state.held = numHeld > 0;

            if (keyStates.back().from == state.from)
            {
                state.letGoOfTheLast = state.letGoOfTheLast || keyStates.back().letGoOfTheLast;
                keyStates.back() = state;
            }
            else
                keyStates.push_back(state);
        }
    }

    void readPrograms(std::size_t bankSize)
    {
        for (const auto& program : transport.programs)
        {
            const bool isTaken = transport.keyMode != Transport::KeyMode::off &&
                                 (transport.inputChannel == 0 || transport.inputChannel == program.channel);
            programsTaken.push_back(isTaken);
            if (isTaken && static_cast<std::size_t>(program.number) < bankSize)
                choices.emplace_back(program.sample, program.number + 1);
        }
    }

    const KeyState& keysAt(std::int64_t sample) const
    {
        const auto after = std::upper_bound(keyStates.begin(), keyStates.end(), sample,
                                            [](std::int64_t s, const KeyState& k) { return s < k.from; });
        return *std::prev(after);
    }

    bool holding() const
    {
        return transport.keyMode == Transport::KeyMode::hold ||
               transport.keyMode == Transport::KeyMode::retrigger;
    }

    // The note and velocity byte a step's note plays at this sample; nothing when the keys silence it.
    std::optional<std::pair<int, int>> keyed(int note, int velocity, std::int64_t sample, int baseNote) const
    {
        if (transport.keyMode == Transport::KeyMode::off)
            return std::pair{note, velocity};
        const auto& keys = keysAt(sample);
        if (holding() && !keys.held)
            return std::nullopt;
        if (keys.lastKey < 0)
            return std::pair{note, velocity};
        const int moved = note + keys.lastKey - baseNote;
        if (moved < 0 || moved > 127)
            return std::nullopt;
        return std::pair{moved, transport.followsVelocity ? std::max(1, velocity * keys.lastVelocity / 127)
                                                          : velocity};
    }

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

    // The note number a step sounds, if it sounds one.
    static std::optional<int> noteOf(const Pattern& pattern, const Beat& beat)
    {
        const int note = pattern.baseNote + 12 * beat.octave + beat.semitone;
        if (!beat.on || velocityByte(beat.velocity) == 0 || note < 0 || note > 127)
            return std::nullopt;
        return note;
    }

    // Whether step `beat` (from 1) of module slot `module` plays in this pass, with the fill switch so.
    static bool plays(const Pattern& pattern, int module, int beat, std::int64_t pass, bool fill)
    {
        const auto& step =
            pattern.modules[static_cast<std::size_t>(module)].beats[static_cast<std::size_t>(beat - 1)];
        const bool previousPlayed = beat > 1 && plays(pattern, module, beat - 1, pass, fill);
        return noteOf(pattern, step) &&
               StepDecision::conditionAllows(step.condition, pass, fill, previousPlayed) &&
               StepDecision::rollOf(pattern.seed, pass, module, beat) < step.chance;
    }

    Layout layOut(const Pattern& pattern) const
    {
        Layout layout{&pattern, 0, 0, {}};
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
        layout.loopBars = running;
        layout.loopSamples = running * samplesPerBar;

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
                const auto note = noteOf(pattern, beat);
                if (!note)
                    continue;
                const mpq_class onBar = *positions[static_cast<std::size_t>(r)] + (j - 1) * step;
                layout.notes.push_back({onBar, onBar + step * exact(beat.noteLength), *note, beat.sustain,
                                        r * 32 + j, velocityByte(beat.velocity), r, j});
            }
        }
        return layout;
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

    // The sample at which the host's position is zero, on the timeline block k plays.
    mpq_class hostZeroAt(std::size_t k) const
    {
        mpq_class zero = -exact(transport.startPpq) * samplesPerBar / 4;
        for (const auto& [block, ppq] : transport.locates)
            if (static_cast<std::size_t>(block) <= k)
                zero =
                    mpq_class(blockStarts[static_cast<std::size_t>(block)]) - exact(ppq) * samplesPerBar / 4;
        return zero;
    }

    bool fillAt(std::size_t k) const
    {
        bool fill = false;
        for (const auto& [block, on] : transport.fillFrom)
            if (static_cast<std::size_t>(block) <= k)
                fill = on;
        return fill;
    }

    // The block whose span, from half a sample before its start to half a sample before its end, holds
    // this time.
    std::size_t blockOf(const mpq_class& time) const
    {
        const auto after = std::upper_bound(blockStarts.begin(), blockStarts.end(), time + mpq_class(1, 2),
                                            [](const mpq_class& t, std::int64_t start) { return t < start; });
        return after == blockStarts.begin() ? 0 : static_cast<std::size_t>(after - blockStarts.begin()) - 1;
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
            const mpq_class hostZero = hostZeroAt(k);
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
                restartBlock = k;
                restartBarLine = barLine;
                restartFromHostZero = barLine - hostZero;
                return;
            }
        }
    }

    // The segments the played samples fall into: a new one at a restart and, following the host, at
    // every locate.
    std::vector<Segment> laySegments() const
    {
        std::vector<std::size_t> firstBlocks{0};
        if (restartBlock)
            firstBlocks.push_back(*restartBlock);
        if (transport.followsHost)
            for (const auto& locate : transport.locates)
                firstBlocks.push_back(static_cast<std::size_t>(locate.first));
        std::sort(firstBlocks.begin(), firstBlocks.end());
        firstBlocks.erase(std::unique(firstBlocks.begin(), firstBlocks.end()), firstBlocks.end());

        const mpq_class half(1, 2);
        const auto locatesAt = [this](std::size_t k)
        {
            return std::any_of(transport.locates.begin(), transport.locates.end(),
                               [k](const auto& locate)
                               { return static_cast<std::size_t>(locate.first) == k; });
        };

        std::vector<Segment> laid;
        for (const auto k : firstBlocks)
        {
            if (k >= blockStarts.size())
                break;
            const bool restarted = restartBlock && k >= *restartBlock;
            Segment segment{mpq_class(blockStarts[k]) - half, mpq_class(stopSample) - half, 0, k,
                            transport.followsHost && k > 0 && locatesAt(k)};
            if (transport.followsHost)
            {
                const auto hostZero = hostZeroAt(k);
                segment.anchor = hostZero + (restarted ? restartFromHostZero : mpq_class(0));
                // Nothing plays before the host's zero.
                segment.from = std::max(segment.from, hostZero);
            }
            else
            {
                // The loop's first block starts exactly at its first sample.
                if (k == 0)
                    segment.from = 0;
                segment.anchor = restarted ? restartBarLine : mpq_class(0);
            }
            laid.push_back(segment);
        }

        // A key's restart: the block that holds it plays the new loop from half a sample before it.
        for (const auto sample : keyRestarts)
        {
            const mpq_class from = std::max(mpq_class(mpq_class(sample) - half), mpq_class(0));
            laid.push_back(
                {from, mpq_class(stopSample) - half, mpq_class(sample), blockOf(from), false, true});
        }
        // In time order, each ending where the next begins: a key's at its start, a block's at its block's
        // span (its own start may be later, at the host's zero).
        const auto begins = [&](const Segment& s)
        { return s.fromAKey ? s.from : mpq_class(blockStarts[s.firstBlock]) - half; };
        std::stable_sort(laid.begin(), laid.end(),
                         [&](const Segment& a, const Segment& b) { return begins(a) < begins(b); });
        for (std::size_t s = 0; s + 1 < laid.size(); ++s)
            laid[s].to = begins(laid[s + 1]);
        return laid;
    }

    // Whether a note at this time, within a hair of the edge of a block where the fill switch changes, would
    // be decided otherwise by the block on the edge's other side.
    bool fillDecidesOnAHair(const mpq_class& time, const LoopNote& note, std::int64_t pass, bool played,
                            const Pattern& playedPattern) const
    {
        const auto k = blockOf(time);
        const mpq_class span = time + mpq_class(1, 2);
        std::optional<std::size_t> other;
        if (k > 0 && span - blockStarts[k] < tolerance)
            other = k - 1;
        else if (k + 1 < blockStarts.size() && blockStarts[k + 1] - span < tolerance)
            other = k + 1;
        return other && plays(playedPattern, note.module, note.beat, pass, fillAt(*other)) != played;
    }

    // Whether a time lies within a hair of the edge of segment s's span where the host locates.
    bool nearLocate(const mpq_class& time, std::size_t s) const
    {
        const auto near = [&](std::size_t t)
        {
            return segments[t].afterLocate &&
                   abs(time - (blockStarts[segments[t].firstBlock] - mpq_class(1, 2))) < tolerance;
        };
        return near(s) || (s + 1 < segments.size() && near(s + 1));
    }

    // Whether a time lies within a hair of where a key restarts the loop.
    bool nearKeyRestart(const mpq_class& time) const
    {
        return std::any_of(segments.begin(), segments.end(),
                           [&](const Segment& s) { return s.fromAKey && abs(time - s.from) < tolerance; });
    }

    // The segments split where a chosen pattern takes over: at the loop's first start at or after the
    // choice's sample.
    std::vector<Segment> switchPatterns(const std::vector<Segment>& laid)
    {
        const mpq_class half(1, 2);
        std::vector<Segment> split;
        std::size_t next = 0;
        std::size_t layout = 0;
        std::optional<mpq_class> movedAnchor; // following the host: from the host's zero
        for (auto segment : laid)
        {
            if (transport.followsHost && restartBlock && segment.firstBlock == *restartBlock)
                movedAnchor.reset();
            else if (transport.followsHost && movedAnchor)
                segment.anchor = hostZeroAt(segment.firstBlock) + *movedAnchor;
            segment.layout = layout;

            while (next < choices.size())
            {
                const auto& loopSamples = layouts[segment.layout].loopSamples;
                if (loopSamples < 1)
                {
                    // No loop plays, so none starts: the choices of the block that holds the next one take
                    // over there, the new loop playing from the next block's start as from the transport's
                    // (following the host, on its anchor).
                    const auto after =
                        std::upper_bound(blockStarts.begin(), blockStarts.end(), choices[next].first);
                    if (after == blockStarts.end() || *after - half >= segment.to)
                        break;
                    for (; next < choices.size() && choices[next].first < *after; ++next)
                        segment.layout = layout = choices[next].second;
                    const mpq_class start =
                        transport.followsHost ? mpq_class(*after) - half : mpq_class(*after);
                    if (!transport.followsHost)
                        segment.anchor = start;
                    segment.from = std::max(segment.from, start);
                    continue;
                }
                const mpq_class earliest =
                    std::max<mpq_class>(segment.from, mpq_class(choices[next].first) - half);
                mpz_class passes;
                const mpq_class fromAnchor = (earliest - segment.anchor) / loopSamples;
                mpz_cdiv_q(passes.get_mpz_t(), fromAnchor.get_num_mpz_t(), fromAnchor.get_den_mpz_t());
                const mpq_class start = segment.anchor + mpq_class(passes) * loopSamples;
                if (abs(start - segment.to) < tolerance)
                    onAHair = true;
                if (start >= segment.to)
                    break;
                for (const auto& choice : choices)
                    onAHair = onAHair || abs(mpq_class(choice.first) - half - start) < tolerance;

                std::size_t chosen = layout;
                for (; next < choices.size() && mpq_class(choices[next].first) - half <= start; ++next)
                    chosen = choices[next].second;
                // A switch where the segment begins keeps what began it (a locate, a key's restart).
                if (segment.from < start)
                {
                    auto before = segment;
                    before.to = start;
                    split.push_back(before);
                    segment.afterLocate = segment.fromAKey = false;
                }
                segment.from = segment.anchor = start;
                segment.layout = layout = chosen;
                // A pattern with no loop to play ends every sounding note at the start of the block that
                // switches to it (a note of that block before the switch would end before it began).
                if (layouts[chosen].loopSamples < 1)
                    silences.emplace_back(blockStarts[blockOf(start)], start);
                if (transport.followsHost)
                    movedAnchor = start - hostZeroAt(segment.firstBlock);
            }
            split.push_back(segment);
        }
        return split;
    }

    std::vector<Start> collectStarts()
    {
        segments = switchPatterns(laySegments());

        std::vector<Start> starts;
        for (std::size_t s = 0; s < segments.size(); ++s)
        {
            const auto& segment = segments[s];
            const auto& layout = layouts[segment.layout];
            // A loop shorter than a sample plays nothing.
            if (layout.loopSamples < 1)
                continue;
            const auto firstPass = floorOf((segment.from - segment.anchor) / layout.loopSamples) - 1;
            const auto lastPass = floorOf((segment.to - segment.anchor) / layout.loopSamples) + 1;

            for (auto pass = firstPass; pass <= lastPass; ++pass)
                for (const auto& note : layout.notes)
                {
                    const mpq_class time =
                        segment.anchor + (mpq_class(pass) * layout.loopBars + note.onBar) * samplesPerBar;
                    const bool played =
                        plays(*layout.pattern, note.module, note.beat, pass, fillAt(blockOf(time)));
                    if (played && (nearLocate(time, s) || nearKeyRestart(time)))
                        onAHair = true;
                    if (time < segment.from || time >= segment.to)
                        continue;
                    onAHair = onAHair || fillDecidesOnAHair(time, note, pass, played, *layout.pattern);
                    if (played)
                        starts.push_back(placeStart(time, note, s));
                }
        }

        // A note between the start of a block that silences the loop and the switch is left out: it would end
        // before it began.
        for (const auto& silence : silences)
            onAHair = onAHair ||
                      std::any_of(starts.begin(), starts.end(),
                                  [&](const Start& start)
                                  { return start.sample >= silence.first && start.time < silence.second; });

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

    Start placeStart(const mpq_class& time, const LoopNote& note, std::size_t segment) const
    {
        const auto [sample, other] = roundedWithAlternative(time);
        return {time, sample, other, &note, segment};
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

        // A note due before the sample ends at its time; any other ends there.
        const auto endAllBy = [&](std::int64_t sample)
        {
            for (int note = 0; note < 128; ++note)
            {
                const auto& s = sounding[static_cast<std::size_t>(note)];
                if (!s.active)
                    continue;
                if (!s.held && s.endSample < sample)
                    end(note, s.endSample, s.otherEndSample);
                else
                    end(note, sample, s.held ? sample : std::min(s.otherEndSample, sample));
            }
        };

        // Letting go of the last held key, and a switch to a pattern with no loop, end what sounds, in time
        // order with each other, the starts and the locates.
        auto release = keyStates.begin();
        auto silence = silences.begin();
        const auto endUpTo = [&](std::int64_t sample)
        {
            for (;;)
            {
                const bool releaseDue = release != keyStates.end() && release->from <= sample;
                const bool silenceDue = silence != silences.end() && silence->first <= sample;
                if (releaseDue && (!silenceDue || release->from <= silence->first))
                {
                    if (holding() && release->letGoOfTheLast)
                        endAllBy(release->from);
                    ++release;
                }
                else if (silenceDue)
                    endAllBy((silence++)->first);
                else
                    return;
            }
        };

        std::size_t segmentReached = 0;
        const auto reachSegment = [&](std::size_t segment)
        {
            for (; segmentReached < segment; ++segmentReached)
                if (segments[segmentReached + 1].afterLocate)
                {
                    const auto locate = blockStarts[segments[segmentReached + 1].firstBlock];
                    endUpTo(locate - 1);
                    endAllBy(locate);
                }
        };

        for (const auto& start : starts)
        {
            reachSegment(start.segment);
            endUpTo(start.sample);

            const auto& layout = layouts[segments[start.segment].layout];
            const int baseNote = layout.pattern->baseNote;
            const auto played = keyed(start.note->note, start.note->velocity, start.sample, baseNote);
            if (start.otherSample != start.sample &&
                played != keyed(start.note->note, start.note->velocity, start.otherSample, baseNote))
                onAHair = true;
            if (!played)
                continue;
            const int number = played->first;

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

            auto& same = sounding[static_cast<std::size_t>(number)];
            if (same.active)
            {
                if (same.endSample < start.sample)
                    end(number, same.endSample, same.otherEndSample);
                else
                    end(number, start.sample, start.otherSample);
            }

            events.push_back({start.sample, true, number, start.otherSample, played->second});

            const mpq_class endBar = std::min(start.note->offBar, layout.loopBars);
            const auto [endSample, otherEnd] =
                roundedWithAlternative(start.time + (endBar - start.note->onBar) * samplesPerBar);
            same = {true,
                    start.note->sustain,
                    std::max(endSample, start.sample + shortestNoteSamples),
                    std::max(otherEnd, start.otherSample + shortestNoteSamples),
                    start.sample,
                    start.otherSample};
        }

        if (!segments.empty())
            reachSegment(segments.size() - 1);
        endUpTo(stopSample - 1);
        endAllBy(stopSample);
    }

    const mpq_class tolerance{1, 1000000};

    const Pattern& firstPattern;
    const Transport& transport;
    mpq_class samplesPerBar;
    std::int64_t shortestNoteSamples = 0;
    std::vector<Layout> layouts;                               // the pattern's, then the bank's
    std::vector<std::pair<std::int64_t, std::size_t>> choices; // a program change's sample and layout
    // Where a switch to a pattern with no loop ends the sounding notes: its block's start, and the switch.
    std::vector<std::pair<std::int64_t, mpq_class>> silences;
    std::vector<std::int64_t> blockStarts;
    std::int64_t stopSample = 0;
    // The restart: the block that carries it out, its bar line in samples and from the host's zero.
    std::optional<std::size_t> restartBlock;
    mpq_class restartBarLine;
    mpq_class restartFromHostZero;
    std::vector<Segment> segments;
    std::vector<KeyState> keyStates; // from sample 0, one at each sample the keys change
    std::vector<std::int64_t> keyRestarts;
    std::vector<bool> taken;
    std::vector<bool> programsTaken;
    std::vector<Event> events;
    bool onAHair = false;
};
