#pragma once

#include "RawParameters.h"
#include "engine/Sequencer.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <list>
#include <vector>

struct PlayedEvent
{
    std::int64_t sample; // from the first played block's start
    bool noteOn;
    int note;
    int velocity; // the MIDI byte
    int offset;   // within its block
    int channel;  // 1 to 16

    bool operator==(const PlayedEvent& other) const
    {
        return sample == other.sample && noteOn == other.noteOn && note == other.note;
    }
};

// The samples of `events`, in order; of one note number only, if one is given.
inline std::vector<std::int64_t> samplesOf(const std::vector<PlayedEvent>& events, int note = -1)
{
    std::vector<std::int64_t> samples;
    for (const auto& event : events)
        if (note < 0 || event.note == note)
            samples.push_back(event.sample);
    return samples;
}

// Drives a Sequencer over a running transport, the way the processor does, and records what it writes.
class EnginePlayer
{
public:
    explicit EnginePlayer(double rate = 48000.0, double tempo = 120.0)
        : sequencer(parameters.map()), sampleRate(rate), bpm(tempo)
    {
        sequencer.initialise(rate, 512);
    }

    RawParameters parameters;
    Sequencer sequencer;
    double sampleRate;
    double bpm;
    double ppqPosition = 0.0;       // host position at the next block
    double ppqOfLastBarStart = 0.0; // host bar start reported with the next block
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;
    bool followsHostTimeline = false; // positions and bar starts from the played samples, in the host's metre
    std::int64_t playedSamples = 0;
    std::vector<PlayedEvent> events;

    // How the next block meets the last one; it goes back to `unknown` once played.
    HostPosition::Continuity nextContinuity = HostPosition::Continuity::unknown;
    int missedSamples = 0; // before the next block, with Continuity::skipped

    // MIDI coming in, in sample order from the first played block's start, handed to the blocks that hold
    // it; `taken` says, in the same order, which the keys took.
    struct Incoming
    {
        std::int64_t sample;
        std::array<std::uint8_t, 3> bytes;
    };
    std::vector<Incoming> incoming;
    std::vector<bool> taken;

    void press(std::int64_t sample, int note, int velocity = 100, int channel = 1)
    {
        incoming.push_back({sample,
                            {static_cast<std::uint8_t>(0x90 + channel - 1), static_cast<std::uint8_t>(note),
                             static_cast<std::uint8_t>(velocity)}});
    }
    void letGo(std::int64_t sample, int note, int channel = 1)
    {
        incoming.push_back(
            {sample, {static_cast<std::uint8_t>(0x80 + channel - 1), static_cast<std::uint8_t>(note), 0}});
    }

    void program(std::int64_t sample, int number, int channel = 1)
    {
        incoming.push_back(
            {sample, {static_cast<std::uint8_t>(0xc0 + channel - 1), static_cast<std::uint8_t>(number), 0}});
    }

    // A block with the transport stopped, as the processor plays it: the incoming MIDI read, a chosen pattern
    // taken at once.
    void playStoppedBlock(int numSamples)
    {
        readIncoming(numSamples);
        sequencer.switchPatternNow();
        playedSamples += numSamples;
    }

    // Called before each block with the block's start sample; lets a test change raw values mid-play.
    std::function<void(std::int64_t)> beforeBlock;

    void playBlock(int numSamples)
    {
        if (beforeBlock)
            beforeBlock(playedSamples);

        if (followsHostTimeline)
        {
            if (bpm != originBpm)
                setHostPosition(hostPosition());

            const double quartersPerBar = timeSigNumerator * 4.0 / timeSigDenominator;
            ppqPosition = hostPosition();
            ppqOfLastBarStart = std::floor(ppqPosition / quartersPerBar) * quartersPerBar;
        }

        const HostPosition position{bpm,
                                    Quarters{ppqPosition},
                                    Quarters{ppqOfLastBarStart},
                                    timeSigNumerator,
                                    timeSigDenominator,
                                    nextContinuity,
                                    Samples{static_cast<double>(missedSamples)}};
        nextContinuity = HostPosition::Continuity::unknown;
        missedSamples = 0;
        lastBlockPpq = ppqPosition;
        lastBlockSamples = numSamples;
        readIncoming(numSamples);
        std::list<qvMidiMessage> messages;
        sequencer.generateMidi(messages, position, numSamples);
        record(messages);

        playedSamples += numSamples;
        ppqPosition += numSamples / sampleRate * bpm / 60.0;
    }

    // Plays blocks whose sizes cycle through `sizes` until `totalSamples` have been played.
    void play(std::int64_t totalSamples, const std::vector<int>& sizes = {512})
    {
        for (std::size_t i = 0; playedSamples < totalSamples; ++i)
            playBlock(static_cast<int>(
                std::min<std::int64_t>(sizes[i % sizes.size()], totalSamples - playedSamples)));
    }

    // Moves the host's timeline so that the next block starts at this position (a start or a relocation);
    // from there it runs at the tempo of each block.
    void setHostPosition(double ppq)
    {
        originPpq = ppq;
        originSample = playedSamples;
        originBpm = bpm;
    }

    // The host plays the last block again (as Ardour does at a count-in's end): its position goes back to
    // that block's start, while the samples heard go on.
    void replayLastBlock()
    {
        if (followsHostTimeline)
            setHostPosition(lastBlockPpq);
        ppqPosition = lastBlockPpq;
        nextContinuity = HostPosition::Continuity::replayed;
        playBlock(lastBlockSamples);
    }

    // The host misses cycles: `samples` pass unplayed, and the next block says so.
    void missCycles(int samples)
    {
        playedSamples += samples;
        ppqPosition += samples / sampleRate * bpm / 60.0;
        nextContinuity = HostPosition::Continuity::skipped;
        missedSamples = samples;
    }

    void stop()
    {
        std::list<qvMidiMessage> messages;
        sequencer.releaseNotes(messages);
        record(messages);
        sequencer.initialise(sampleRate, 512);
    }

    std::vector<PlayedEvent> noteOns() const { return filter(true); }
    std::vector<PlayedEvent> noteOffs() const { return filter(false); }

    double samplesPerBar() const { return 4.0 * 60.0 / bpm * sampleRate; }

private:
    double hostPosition() const
    {
        return originPpq +
               static_cast<double>(playedSamples - originSample) * originBpm / (60.0 * sampleRate);
    }

    double lastBlockPpq = 0.0;
    int lastBlockSamples = 0;
    double originPpq = 0.0;
    std::int64_t originSample = 0;
    double originBpm = bpm;

    IncomingMidi blockInput;

    void readIncoming(int numSamples)
    {
        blockInput.clear();
        const auto first = taken.size();
        for (; taken.size() < incoming.size() && incoming[taken.size()].sample < playedSamples + numSamples;
             taken.push_back(false))
        {
            const auto& message = incoming[taken.size()];
            blockInput.add(static_cast<int>(std::max<std::int64_t>(message.sample - playedSamples, 0)),
                           message.bytes.data(), 3);
        }
        sequencer.readKeys(blockInput);
        for (std::size_t i = 0; i < blockInput.size(); ++i)
            taken[first + i] = blockInput[i].takenByKeys;
    }

    void record(std::list<qvMidiMessage>& messages)
    {
        for (const auto& message : messages)
        {
            unsigned char bytes[3]{};
            message.setByteMessage(bytes, 3);
            const auto offset = static_cast<int>(message.getTimeStamp());
            events.push_back({playedSamples + offset, (bytes[0] & 0xf0) == 0x90, bytes[1], bytes[2], offset,
                              (bytes[0] & 0x0f) + 1});
        }
        sequencer.recycle(messages);
    }

    std::vector<PlayedEvent> filter(bool on) const
    {
        std::vector<PlayedEvent> result;
        for (const auto& event : events)
            if (event.noteOn == on)
                result.push_back(event);
        return result;
    }
};
