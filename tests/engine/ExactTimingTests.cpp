#include "EnginePlayer.h"
#include "ExactLoopModel.h"
#include "NoteTracker.h"
#include "PatternBanks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <numeric>
#include <random>

namespace Ids = ParameterIds;

namespace
{
using Model = ExactLoopModel;

// Cases and seed can be raised from the environment for a longer run.
std::uint64_t environmentNumber(const char* name, std::uint64_t fallback)
{
    const char* value = std::getenv(name);
    // Text that is not a number reads as 0, not as the fallback, which applies only when the
    // variable is unset.
    return value != nullptr ? std::strtoull(value, nullptr, 10) : fallback;
}

struct RandomCase
{
    Model::Pattern pattern;
    Model::Transport transport;
    std::vector<Model::Pattern> bank; // chosen by program changes
};

class CaseMaker
{
public:
    explicit CaseMaker(std::uint64_t seed) : random(seed) {}

    RandomCase make()
    {
        RandomCase c;
        makePattern(c.pattern);
        makeTransport(c.transport, c.pattern);
        // Drawn last, so that the timing of every case stays what it was before steps had chances.
        makeDecisions(c.pattern);
        makeFillAndLocates(c.transport);
        makeKeys(c);
        makePrograms(c);
        return c;
    }

private:
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random); }
    float anyOf(std::initializer_list<float> values)
    {
        // The list must not be empty, since the upper bound would then be -1, below the lower one.
        return values.begin()[between(0, static_cast<int>(values.size()) - 1)];
    }

    void makePattern(Model::Pattern& p)
    {
        p.baseNote = between(30, 80);
        p.barOffset = chance(0.7) ? 0.0f : static_cast<float>(between(1, 12)) / 8.0f;

        for (int s = 0; s < 32; ++s)
            p.readOrder[static_cast<std::size_t>(s)] = static_cast<float>(s);
        std::shuffle(p.readOrder.begin(), p.readOrder.end(), random);
        if (chance(0.15)) // one module named twice
            p.readOrder[static_cast<std::size_t>(between(0, 31))] =
                p.readOrder[static_cast<std::size_t>(between(0, 31))];

        const int count = between(1, 4);
        for (int i = 0; i < count; ++i)
        {
            auto& m = p.modules[static_cast<std::size_t>(between(0, 31))];
            m.on = true;
            m.bars = chance(0.8) ? static_cast<float>(between(1, 4)) : anyOf({1.5f, 2.25f, 3.75f, 8.0f});
            m.steps = static_cast<float>(chance(0.5) ? between(1, 8) : between(1, 32));
            // A sliver of a step puts the next module's first note (or the loop's) a fraction of a
            // millisecond after the sliver's note.
            m.selection =
                chance(0.8) ? static_cast<float>(between(1, static_cast<int>(m.steps)))
                            : static_cast<float>(between(1, 32)) + anyOf({0.0f, 0.25f, 0.5f, 0.75f, 0.001f});
            m.selection = std::min(m.selection, 32.0f);

            for (auto& b : m.beats)
            {
                b.on = chance(0.8);
                b.velocity = chance(0.3) ? anyOf({0.8f, 1.0f, 0.5f, 0.01f})
                                         : std::uniform_real_distribution<float>(0.001f, 1.0f)(random);
                b.noteLength = chance(0.5) ? anyOf({0.0f, 0.25f, 0.5f, 0.999f, 1.0f})
                                           : std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
                b.semitone = chance(0.5) ? 0 : between(-5, 5);
                b.octave = chance(0.7) ? 0 : between(-1, 1);
                b.sustain = chance(0.12);
            }
        }
    }

    void makeTransport(Model::Transport& t, const Model::Pattern&)
    {
        t.sampleRate = anyOf({44100.0f, 48000.0f, 96000.0f});
        // Either a whole tempo or one in quarter steps over the same 40 to 300 BPM; a draw of 483
        // gives 120.75.
        t.bpm = chance(0.5) ? between(40, 300) : between(160, 1200) / 4.0;
        static constexpr int metres[][2] = {{4, 4}, {3, 4}, {6, 8}, {7, 8}, {5, 4}};
        const auto& metre = metres[between(0, 4)];
        t.timeSigNumerator = metre[0];
        t.timeSigDenominator = metre[1];

        std::vector<int> sizes;
        for (int i = between(1, 4); i > 0; --i)
            sizes.push_back(chance(0.3)   ? between(1, 64)
                            : chance(0.5) ? between(65, 1024)
                                          : between(1025, 4096));

        // Several loop passes or about 20 s, whichever is shorter, in at most 6000 blocks.
        const double samplesPerBar = 240.0 * t.sampleRate / t.bpm;
        // A bar counts as four quarter notes whatever the metre. At 48 kHz and 120 BPM it is 96000
        // samples, so twelve bars are 1152000 and the 20 s limit of 960000 wins; at 300 BPM twelve
        // bars, 460800, are the shorter.
        const auto wanted = static_cast<std::int64_t>(std::min(20.0 * t.sampleRate, 12.0 * samplesPerBar));
        std::int64_t played = 0;
        // The one to four sizes repeat in turn until the length is reached, and the last block may
        // run past it. With tiny blocks the cap of 6000 ends the run sooner.
        for (std::size_t i = 0; played < wanted && t.blockSizes.size() < 6000; ++i)
        {
            t.blockSizes.push_back(sizes[i % sizes.size()]);
            played += t.blockSizes.back();
        }

        t.followsHost = chance(0.5);
        // Starts lie between 4 quarter notes before the host's zero and 16 after it, in sixteenths
        // of a quarter.
        t.startPpq = chance(0.3) ? 0.0 : between(-64, 256) / 16.0;

        // Drawn last because it needs the final number of blocks; the index always names a block
        // that is played.
        if (chance(0.35))
            t.restartRequestBlock = between(0, static_cast<int>(t.blockSizes.size()) - 1);
    }

    void makeDecisions(Model::Pattern& p)
    {
        p.seed = static_cast<std::uint32_t>(between(0, 16777215));
        if (chance(0.3))
            return;
        for (auto& m : p.modules)
            for (auto& b : m.beats)
            {
                b.chance = chance(0.6) ? 100 : chance(0.3) ? 0 : chance(0.5) ? 50 : between(0, 100);
                b.condition = chance(0.5) ? StepDecision::always
                              : chance(0.25)
                                  ? between(StepDecision::previousPlayed, StepDecision::previousSilent)
                                  : between(0, StepDecision::numberOfConditions - 1);
            }
    }

    // Block indices in order, none twice, from `first` on.
    std::vector<int> someBlocks(int count, int first, int blocks)
    {
        std::vector<int> picked;
        for (int i = 0; i < count && first < blocks; ++i)
            picked.push_back(between(first, blocks - 1));
        std::sort(picked.begin(), picked.end());
        picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
        return picked;
    }

    void makeFillAndLocates(Model::Transport& t)
    {
        const int blocks = static_cast<int>(t.blockSizes.size());
        if (chance(0.4))
        {
            bool on = chance(0.5);
            for (const int block : someBlocks(between(1, 4), 0, blocks))
                t.fillFrom.emplace_back(block, on = !on);
        }

        if (!chance(t.followsHost ? 0.4 : 0.1))
            return;
        const double quartersPerBar = t.timeSigNumerator * 4.0 / t.timeSigDenominator;
        const double samplesPerQuarter = 60.0 * t.sampleRate / t.bpm;
        double fromPpq = t.startPpq;
        std::int64_t fromSample = 0;
        std::int64_t blockStart = 0;
        int reached = 0;
        for (const int block : someBlocks(between(1, 3), 1, blocks))
        {
            for (; reached < block; ++reached)
                blockStart += t.blockSizes[static_cast<std::size_t>(reached)];
            // Forward or back, to a bar line or between them; a move of less than a millisecond is no locate.
            double ppq = chance(0.5) ? quartersPerBar * between(-1, 40) : between(-32, 640) / 16.0;
            const double expected =
                fromPpq + static_cast<double>(blockStart - fromSample) / samplesPerQuarter;
            if (std::abs(ppq - expected) * 60.0 / t.bpm < 0.002)
                ppq += quartersPerBar;
            t.locates.emplace_back(block, ppq);
            fromPpq = ppq;
            fromSample = blockStart;
        }
    }

    // Keys at any sample of any block, and on or beside the samples of the notes played without keys: chords,
    // releases, keys on other channels, note-ons of velocity 0, and keys that move notes out of range.
    void makeKeys(RandomCase& c)
    {
        using Key = Model::Transport::Key;
        auto& t = c.transport;
        if (chance(0.4))
            return;
        std::vector<std::int64_t> noteSamples;
        for (const auto& event : Model::play(c.pattern, t).events)
            if (event.noteOn)
                noteSamples.push_back(event.sample);
        t.keyMode = static_cast<Model::Transport::KeyMode>(between(0, 3));
        t.inputChannel = chance(0.6) ? 0 : between(1, 3);
        t.followsVelocity = chance(0.3);

        const auto stop = std::accumulate(t.blockSizes.begin(), t.blockSizes.end(), std::int64_t{0});
        std::vector<std::int64_t> samples;
        for (int i = between(1, 24); i > 0; --i)
            if (!noteSamples.empty() && chance(0.5))
                samples.push_back(
                    std::clamp<std::int64_t>(noteSamples[static_cast<std::size_t>(
                                                 between(0, static_cast<int>(noteSamples.size()) - 1))] +
                                                 between(-1, 1),
                                             0, stop - 1));
            else
                samples.push_back(std::uniform_int_distribution<std::int64_t>(0, stop - 1)(random));
        std::sort(samples.begin(), samples.end());

        std::vector<std::pair<int, int>> held; // channel, note
        for (const auto sample : samples)
            for (int chord = chance(0.2) ? between(2, 3) : 1; chord > 0; --chord)
            {
                if (!held.empty() && chance(0.45))
                {
                    const auto which =
                        static_cast<std::size_t>(between(0, static_cast<int>(held.size()) - 1));
                    const auto [channel, note] = held[which];
                    held.erase(held.begin() + static_cast<std::ptrdiff_t>(which));
                    const bool asNoteOn = chance(0.2); // velocity 0
                    t.keys.push_back(Key{sample, channel, note, 0, asNoteOn});
                    continue;
                }
                const int channel = chance(0.8) ? std::max(t.inputChannel, 1) : between(1, 4);
                const int note =
                    chance(0.1) ? static_cast<int>(anyOf({0.0f, 1.0f, 126.0f, 127.0f})) : between(20, 100);
                if (std::find(held.begin(), held.end(), std::pair{channel, note}) != held.end())
                    continue;
                held.emplace_back(channel, note);
                t.keys.push_back(Key{sample, channel, note, between(1, 127), true});
            }
    }

    // Whether a pattern has a loop: a bar offset, or a switched-on module that the playing order names.
    static bool playsALoop(const Model::Pattern& p)
    {
        if (p.barOffset > 0.0f)
            return true;
        for (const float entry : p.readOrder)
            if (entry >= 0.0f && entry < 32.0f && p.modules[static_cast<std::size_t>(entry)].on)
                return true;
        return false;
    }

    // A small bank of random patterns, and program changes choosing among them (or naming none) at any
    // sample, mostly on the input channel. With no keys, the keys transpose (playing as written) so that the
    // program changes count. A restart waits while no loop plays, so a case that asks for one switches only
    // between patterns that play loops (the model carries a restart out where it is asked for).
    void makePrograms(RandomCase& c)
    {
        auto& t = c.transport;
        if (chance(0.5))
            return;
        for (int i = between(1, 3); i > 0; --i)
        {
            auto& pattern = c.bank.emplace_back();
            makePattern(pattern);
            makeDecisions(pattern);
        }
        if (t.restartRequestBlock &&
            (!std::all_of(c.bank.begin(), c.bank.end(), playsALoop) || !playsALoop(c.pattern)))
        {
            c.bank.clear();
            return;
        }
        if (t.keys.empty() && chance(0.8))
            t.keyMode = Model::Transport::KeyMode::transpose;

        const auto stop = std::accumulate(t.blockSizes.begin(), t.blockSizes.end(), std::int64_t{0});
        std::vector<std::int64_t> samples;
        for (int i = between(1, 5); i > 0; --i)
            samples.push_back(std::uniform_int_distribution<std::int64_t>(0, stop - 1)(random));
        std::sort(samples.begin(), samples.end());
        for (const auto sample : samples)
            t.programs.push_back({sample, chance(0.85) ? std::max(t.inputChannel, 1) : between(1, 4),
                                  between(0, static_cast<int>(c.bank.size()))});
    }

    std::mt19937_64 random;
};

void writeInto(RawParameters& raw, const Model::Pattern& p)
{
    raw.set(Ids::midiNoteNumber, static_cast<float>(p.baseNote));
    raw.set(Ids::barOffset, p.barOffset);
    raw.set(Ids::patternSeed, static_cast<float>(p.seed));

    for (int r = 0; r < 32; ++r)
    {
        const auto& m = p.modules[static_cast<std::size_t>(r)];
        raw.setModule(Ids::moduleTurnedOn, r, m.on ? 1.0f : 0.0f);
        raw.setModule(Ids::numberOfBars, r, m.bars);
        raw.setModule(Ids::numberOfBeats, r, m.steps);
        raw.setModule(Ids::selectionOfBeats, r, m.selection);
        raw.setModule(Ids::moduleReadOrder, r, p.readOrder[static_cast<std::size_t>(r)]);

        for (int b = 1; b <= 32; ++b)
        {
            const auto& beat = m.beats[static_cast<std::size_t>(b - 1)];
            raw.setBeat(Ids::beatOnOff, r, b, beat.on ? 1.0f : 0.0f);
            raw.setBeat(Ids::velocity, r, b, beat.velocity);
            raw.setBeat(Ids::noteLength, r, b, beat.noteLength);
            raw.setBeat(Ids::semitone, r, b, static_cast<float>(beat.semitone));
            raw.setBeat(Ids::octave, r, b, static_cast<float>(beat.octave));
            raw.setBeat(Ids::sustain, r, b, beat.sustain ? 1.0f : 0.0f);
            raw.setBeat(Ids::chance, r, b, static_cast<float>(beat.chance));
            raw.setBeat(Ids::condition, r, b, static_cast<float>(beat.condition));
        }
    }
}

std::int64_t stopOf(const Model::Transport& transport)
{
    // The type of the starting value is the type of the sum, so the total is kept in 64 bits.
    return std::accumulate(transport.blockSizes.begin(), transport.blockSizes.end(), std::int64_t{0});
}

struct EngineRun
{
    std::vector<PlayedEvent> events;
    std::vector<bool> taken;
    std::vector<bool> programsTaken;
};

EngineRun playThroughTheEngine(const RandomCase& c)
{
    EnginePlayer player(c.transport.sampleRate, c.transport.bpm);
    player.sequencer.setKeySettings({c.transport.inputChannel,
                                     static_cast<KeySettings::Mode>(static_cast<int>(c.transport.keyMode)),
                                     c.transport.followsVelocity});
    for (const auto& key : c.transport.keys)
        player.incoming.push_back(
            {key.sample,
             {static_cast<std::uint8_t>((key.noteOn ? 0x90 : 0x80) + key.channel - 1),
              static_cast<std::uint8_t>(key.note), static_cast<std::uint8_t>(key.velocity)}});
    // Program changes after the keys of their sample.
    for (const auto& program : c.transport.programs)
        player.program(program.sample, program.number, program.channel);
    std::stable_sort(player.incoming.begin(), player.incoming.end(),
                     [](const auto& a, const auto& b) { return a.sample < b.sample; });

    // The bank writes the patterns' values, not the transport's (the fill switch, a restart's request).
    std::deque<RawParameters> patterns(c.bank.size());
    for (std::size_t i = 0; i < c.bank.size(); ++i)
        writeInto(patterns[i], c.bank[i]);
    std::vector<RawParameters*> chosen;
    for (auto& pattern : patterns)
        chosen.push_back(&pattern);
    const auto bank = bankOf(player.parameters, chosen, {Ids::fill, Ids::resetLoop});
    player.sequencer.getPatternSwitch().setBank(bank.get());
    writeInto(player.parameters, c.pattern);
    player.followsHostTimeline = true;
    player.setHostPosition(c.transport.startPpq);
    player.sequencer.setFollowsHost(c.transport.followsHost);
    player.timeSigNumerator = c.transport.timeSigNumerator;
    player.timeSigDenominator = c.transport.timeSigDenominator;

    auto fill = c.transport.fillFrom.begin();
    auto locate = c.transport.locates.begin();
    for (std::size_t k = 0; k < c.transport.blockSizes.size(); ++k)
    {
        if (c.transport.restartRequestBlock &&
            k == static_cast<std::size_t>(*c.transport.restartRequestBlock))
            player.parameters.set(Ids::resetLoop, 1.0f);
        if (fill != c.transport.fillFrom.end() && static_cast<std::size_t>(fill->first) == k)
            player.parameters.set(Ids::fill, (fill++)->second ? 1.0f : 0.0f);
        if (locate != c.transport.locates.end() && static_cast<std::size_t>(locate->first) == k)
            player.setHostPosition((locate++)->second);
        player.playBlock(c.transport.blockSizes[k]);
    }
    player.stop();

    // In the model's order: the keys', then the program changes'.
    EngineRun run{player.events, {}, {}};
    for (std::size_t i = 0; i < player.incoming.size(); ++i)
        ((player.incoming[i].bytes[0] & 0xf0) == 0xc0 ? run.programsTaken : run.taken)
            .push_back(player.taken[i]);
    return run;
}

// The first difference between the engine's events and the model's, note number by note number. The run's
// last sample is left out: a note on the stop itself may land a hair inside the run or just past it.
std::string firstDifference(const std::vector<PlayedEvent>& played, const std::vector<Model::Event>& expected,
                            std::int64_t stopSample)
{
    // Grouping by note makes the order of different notes on one sample irrelevant. The lists
    // point into the arguments and hold only for this call.
    std::map<int, std::vector<const PlayedEvent*>> playedByNote;
    std::map<int, std::vector<const Model::Event*>> expectedByNote;
    for (const auto& e : played)
        if (e.sample < stopSample - 1)
            playedByNote[e.note].push_back(&e);
    for (const auto& e : expected)
        if (e.sample < stopSample - 1)
            expectedByNote[e.note].push_back(&e);

    for (int note = 0; note < 128; ++note)
    {
        const auto& a = playedByNote[note];
        const auto& b = expectedByNote[note];
        // Events pair up by index, so one missing event shifts all that follow; hence only the
        // first difference is reported. Running to the longer list catches missing and extra
        // events, and the two size checks must come before both sides are read.
        for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i)
        {
            const auto describe = [](bool on, std::int64_t sample)
            { return std::string(on ? "on" : "off") + " at " + std::to_string(sample); };

            if (i >= a.size())
                return "note " + std::to_string(note) + " event " + std::to_string(i) +
                       ": missing, expected " + describe(b[i]->noteOn, b[i]->sample);
            if (i >= b.size())
                return "note " + std::to_string(note) + " event " + std::to_string(i) + ": " +
                       describe(a[i]->noteOn, a[i]->sample) + " is extra";
            // The model may allow a second sample for an event, and either one passes; the message
            // names only the first.
            if (a[i]->noteOn != b[i]->noteOn ||
                (a[i]->sample != b[i]->sample && a[i]->sample != b[i]->otherSample))
                return "note " + std::to_string(note) + " event " + std::to_string(i) + ": " +
                       describe(a[i]->noteOn, a[i]->sample) + ", expected " +
                       describe(b[i]->noteOn, b[i]->sample);
            // Velocities must match exactly, and only for note-ons.
            if (a[i]->noteOn && a[i]->velocity != b[i]->velocity)
                return "note " + std::to_string(note) + " event " + std::to_string(i) + ": " +
                       describe(true, a[i]->sample) + " of velocity " + std::to_string(a[i]->velocity) +
                       ", expected " + std::to_string(b[i]->velocity);
        }
    }
    return {};
}
} // namespace

// Random patterns, tempos, rates, metres, block sizes, host start positions and restarts, free running and
// following the host, steps' chances and conditions, the pattern's seed, the fill switch changing, the host
// locating and keys played in each key mode, each played through the engine and compared event by event with
// the exact model. A case where a step's decision rests on a hair (a note within a millionth of a sample of a
// block's edge where the fill changes or the host locates, or of a sample where the keys change) is left out:
// either may take it. Every case also checks that each note-off leaves with its note-on's pitch and channel.
// QUORVIN_EXACT_CASES and QUORVIN_EXACT_SEED run more or other cases.
TEST(ExactTiming, RandomPatternsMatchTheExactModel)
{
    const auto seed = environmentNumber("QUORVIN_EXACT_SEED", 20261214);
    const auto cases = environmentNumber("QUORVIN_EXACT_CASES", 400);
    std::size_t notesCompared = 0;
    std::uint64_t onAHair = 0;
    int failures = 0;

    for (std::uint64_t i = 0; i < cases && failures < 3; ++i)
    {
        CaseMaker maker(seed + i);
        const auto c = maker.make();
        const auto [expected, decidedOnAHair, taken, programsTaken] =
            Model::play(c.pattern, c.transport, c.bank);
        if (decidedOnAHair)
        {
            ++onAHair;
            continue;
        }
        const auto run = playThroughTheEngine(c);
        const auto& played = run.events;

        NoteTracker tracker;
        tracker.apply(played);
        auto difference = firstDifference(played, expected, stopOf(c.transport));
        if (difference.empty() && run.taken != taken)
            difference = "the keys taken differ";
        if (difference.empty() && run.programsTaken != programsTaken)
            difference = "the program changes taken differ";

        if (!difference.empty() || !tracker.problems.empty() || tracker.soundingNotes() != 0)
        {
            ++failures;
            ADD_FAILURE() << "case " << seed + i << ": "
                          << (difference.empty() ? tracker.firstProblem() : difference) << "\n"
                          << Model::describe(c.pattern, c.transport);
        }
        notesCompared += expected.size();
    }

    EXPECT_GT(notesCompared, cases * 10) << "the cases play notes";
    EXPECT_LE(onAHair, cases / 100) << "cases left out";
}

// Following the host, playback may start anywhere, before the host's time zero too: the notes at or after
// the start play, each on the sample it has in a run from zero.
TEST(ExactTiming, FollowingTheHostStartsAnywhere)
{
    Model::Pattern pattern;
    for (int s = 0; s < 32; ++s)
        pattern.readOrder[static_cast<std::size_t>(s)] = static_cast<float>(s);
    for (int r = 0; r < 3; ++r)
        pattern.modules[static_cast<std::size_t>(r)].on = true;

    // In quarter notes: the start, 1.25 bars, inside a note, on a note, half a bar of pre-roll.
    for (const double startPpq : {0.0, 5.0, 1.25, 2.0, -2.0})
        for (const int blockSize : {1, 64, 333, 512, 4096})
            for (const double sampleRate : {44100.0, 48000.0})
            {
                RandomCase c{pattern, {}, {}};
                c.transport.sampleRate = sampleRate;
                c.transport.followsHost = true;
                c.transport.startPpq = startPpq;
                const auto wholeBlocks = static_cast<std::size_t>(1.5 * 4 * 60 / 120 * sampleRate) /
                                         static_cast<std::size_t>(blockSize);
                c.transport.blockSizes.assign(wholeBlocks + 1, blockSize);

                const auto played = playThroughTheEngine(c).events;
                const auto expected = Model::play(c.pattern, c.transport).events;
                ASSERT_GT(expected.size(), 6u);
                EXPECT_EQ(firstDifference(played, expected, stopOf(c.transport)), "")
                    << "from " << startPpq << " in blocks of " << blockSize << " at " << sampleRate;
            }

    // Spot checks of the exact times: from 1.25 bars at 48 kHz the first note is the one at 1.25 bars, at
    // once; from half a bar before zero, the loop's first note is at the host's zero, 48000 samples in.
    for (const auto& [startPpq, firstNoteSample] :
         {std::pair{5.0, 0}, std::pair{-2.0, 48000}, std::pair{1.25, 18000}})
    {
        RandomCase c{pattern, {}, {}};
        c.transport.followsHost = true;
        c.transport.startPpq = startPpq;
        c.transport.blockSizes.assign(200, 512);
        const auto played = playThroughTheEngine(c).events;
        ASSERT_FALSE(played.empty());
        EXPECT_TRUE(played.front().noteOn);
        EXPECT_EQ(played.front().sample, firstNoteSample) << startPpq;
    }
}

// A restart while following the host is a jump of the loop, even when the new loop's place is within a
// millisecond of the old one's: a note that lay between the two plays in neither. Here the loop is a bar and
// a sliver of a step, so the old loop's sliver note falls on the bar line, 24 samples before the old loop's
// end; the new loop starts there, and its own sliver falls 24 samples before, ahead of the block that holds
// the bar line.
TEST(ExactTiming, ARestartNearTheOldPlaceIsAJump)
{
    Model::Pattern pattern;
    for (int s = 0; s < 32; ++s)
        pattern.readOrder[static_cast<std::size_t>(s)] = static_cast<float>(s);
    auto& module = pattern.modules[0];
    module.on = true;
    module.selection = 4.001f;
    module.beats[4].semitone = 7;

    for (const int blockSize : {37, 16, 1})
    {
        RandomCase c{pattern, {}, {}};
        c.transport.followsHost = true;
        c.transport.blockSizes.assign(static_cast<std::size_t>(144000 / blockSize), blockSize);
        c.transport.restartRequestBlock = 50000 / blockSize;

        const auto played = playThroughTheEngine(c).events;
        const auto expected = Model::play(c.pattern, c.transport).events;
        EXPECT_EQ(firstDifference(played, expected, stopOf(c.transport)), "") << blockSize;
        const auto slivers = std::count_if(played.begin(), played.end(),
                                           [](const PlayedEvent& e) { return e.noteOn && e.note == 43; });
        EXPECT_EQ(slivers, 0) << "in blocks of " << blockSize;
        ASSERT_TRUE(std::any_of(played.begin(), played.end(),
                                [](const PlayedEvent& e) { return e.noteOn && e.sample == 96000; }));
    }
}
