#pragma once

#include "engine/qvMidiMessage.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Maps the loop, timed in bars, onto the host's audio blocks: the windows a block covers, sample offsets,
// the notes that are sounding and when they end, and the bar-line restart requested through "resetLoop".
//
// The notes a block's windows find are started in time order once the windows are done, so a held
// (sustained) note ends at the next note-on in time. Note-offs are kept in samples on the controller's own
// clock, so a note ends at its own time whatever the loop does meanwhile; a new tempo, or the host's position
// running on beyond the loop's count (an untold ramp), moves what is left of a sounding note as it moves the
// loop, so a note lasts its length in bars. A note number sounds at most
// once: a new note-on of a sounding number first ends the sounding one, so every note-on gets exactly one
// note-off, never before it. Otherwise no note is shorter than shortestNoteSeconds, held ones too.
//
// Nothing allocates after construction: records come from a spare list filled here and are moved between
// lists with splice. Callers hand the records they receive back through recycle().
class MidiController
{
public:
    // How a block meets the one played before it, as the host's sample count tells.
    enum class Continuity
    {
        unknown,    // the first playing block, or a host that counts no samples
        continues,  // it starts where the last one ended
        jumped,     // a relocation, a cycle jump or a scrub
        replayed,   // the host plays the last block again (Ardour does at a count-in's end)
        skipped,    // it starts a little after the last one ended: the host missed cycles
        countInEnds // the first playing block ends a count-in (Ardour marks the count-in's last block
                    // playing)
    };

    struct playPositionInformation
    {
        double bpm = 0.0;
        double ppqPosition = 0.0;
        double ppqPositionOfLastBarStart = 0.0;
        int timeSigNumerator = 4; // the host's metre, which places its bar lines
        int timeSigDenominator = 4;
        Continuity continuity = Continuity::unknown;
        double skippedSamples = 0.0; // with Continuity::skipped
        // Through a tempo ramp: the host's speed at the block's end less that at its start, as a fraction of
        // the mean speed `bpm` gives.
        double speedChange = 0.0;
    };

    // How far, in seconds, the host's position may stray from where the last block ended before it counts as
    // a jump: far above what a tempo ramp moves it within a block, far below any relocation.
    static constexpr double jumpToleranceSeconds = 0.001;

    // Records in flight at once, far above what a block can produce at sane tempos. When the spares run out,
    // new notes are skipped whole; a sounding note always has a record kept for its note-off.
    static constexpr std::size_t maximumMessages = 4096;

    // A note-on and its note-off at one sample sound nothing on most synths: a note lasts at least this long,
    // in whole samples from its note-on, unless a note-on of its number, a stop or a jump ends it sooner.
    static constexpr double shortestNoteSeconds = 0.001;

    explicit MidiController(std::map<std::string, std::atomic<float>*>& parameterValues);

    void initialise(double sampleRate, int samplesPerBlock);

    // Free: the loop runs on the controller's own clock from the first playing block; a block the host plays
    // again is not counted twice, cycles the host missed are counted, and any other jump leaves the loop
    // playing on. Following the host (Sync): the loop's position is the host's, in bars from its time zero
    // (or from the bar line a restart chose), and nothing plays before that zero.
    void setFollowsHost(bool shouldFollowHost);

    // The MIDI channel (1 to 16; others are clamped) the notes begun from now on play on; a note sounding
    // keeps its own, so its note-off leaves on the channel its note-on did.
    void setOutputChannel(int channel) { outputChannelBits = std::clamp(channel, 1, 16) - 1; }

    // Sets up the first windows of a playing block. Blocks longer than the loop are covered by further
    // windows, one loop length at a time, each reached with nextWindows().
    void calculateBufferSamples(playPositionInformation& position, double loopBars, int numSamples);
    bool nextWindows();

    // True when a note starting at this bar, or at any bar from `fromBar` to `toBar`, lies in the windows.
    bool coversBar(double bar) const { return coversBars(bar, bar); }
    bool coversBars(double fromBar, double toBar) const;

    void addMidiMessage(qvMidiMessage& noteOn, double noteOnBar, qvMidiMessage& noteOff, double noteOffBar,
                        bool sustain);
    int getLocation(double bar) const;
    void checkNoteOffMessages();
    void applyMidiMessages(std::list<qvMidiMessage>& out);

    // Sends the note-off of every sounding note at offset 0: the transport stopped.
    void releaseNoteOffs(std::list<qvMidiMessage>& out);
    void recycle(std::list<qvMidiMessage>& used);

    double getLoopPosition() const { return loopPosition; }

    // Where the loop stands at the end of the block just played, in bars; -1 when nothing plays (no loop,
    // or before the host's time zero).
    double getPlayedBars() const;
    double getLoopLength() const { return loopLength; }
    std::pair<double, double> getFirstWindow() const { return firstWindow; }
    std::pair<double, double> getSecondWindow() const { return secondWindow; }
    std::size_t getNumQueuedNoteOffs() const { return soundingCount; }

private:
    static constexpr int numberOfNotes = 128;

    struct ScheduledNote
    {
        double blockPosition; // exact, in samples from the block's start
        int location;         // the sample offset it is written at
        int order;            // evaluation order, for notes at the same time
        qvMidiMessage noteOn;
        qvMidiMessage noteOff;
        double lengthSamples;
        bool sustain;
    };

    struct SoundingNote
    {
        qvMidiMessage noteOff;
        double endSample = 0.0; // on the controller's clock, exact; unused while held
        std::int64_t startSample = 0;
        bool active = false;
        bool held = false; // sustained: ends at the next note-on
    };

    // What a block changes of the loop's place, kept so that a block the host plays again can be taken back.
    struct BlockStart
    {
        double loopPosition = 0.0;
        double positionSamplesPerBar = 0.0;
        std::int64_t clockSample = 0;
        bool fromTheTop = false;
        bool restarted = false;
    };

    bool hasLoop() const { return loopLength > 0.0; }
    void takeBackLastBlock();
    void rescaleToTempo(double samplesPerBar);
    void endSoundingNotesSooner(double samples);
    // Free running: how far, in loop samples, the host's position moved on beyond the loop's own count.
    double followHostsBars(const playPositionInformation& position);
    double toLoopSamples(double bar) const { return bar * loopLength / loopBars; }
    bool findBlockPosition(double bar, double& blockPosition) const;
    double throughRamp(double steadyPosition) const;
    int toBlockOffset(double blockPosition) const;
    void setUpWindows(double length);
    // Samples from the block's start to the host's first bar line at or after it (less than half a sample
    // before it counts), if the block reaches it.
    std::optional<double> samplesToHostBarLine(const playPositionInformation& position) const;
    void realignToBarLine(const playPositionInformation& position);
    bool placeOnHostTimeline(const playPositionInformation& position);
    void startScheduledNotes();
    void startNote(const ScheduledNote& note);
    void endNote(SoundingNote& note, int location);
    void endHeldNote(SoundingNote& note, int location);
    int endOffset(const SoundingNote& note) const;
    void endAllNotesAtStart();

    double sampleRate = 0.0;
    std::int64_t shortestNoteSamples = 0;
    int numSamples = 0;
    // Where the next window begins in the loop. Between blocks that is half a sample before the next block
    // starts: a block takes the notes whose exact times round to its own samples.
    double loopPosition = 0.0;
    bool fromTheTop = true; // the next block starts the loop exactly at its first sample
    BlockStart lastBlockStart;
    double lastBlockPpq = 0.0; // the host's position at the last block's start
    int lastBlockSamples = 0;
    double positionSamplesPerBar = 0.0; // the tempo at which loopPosition was reached
    double blockSpeedChange = 0.0;      // through a ramp, as playPositionInformation::speedChange
    double loopBars = 0.0;
    double loopLength = 0.0;
    std::pair<double, double> firstWindow{-1.0, -1.0};
    std::pair<double, double> secondWindow{-1.0, -1.0};

    double windowsOffset = 0.0; // block offset at which the current windows begin
    double windowsLength = 0.0;
    double samplesLeft = 0.0; // block samples from windowsOffset on

    bool followsHost = false;
    int outputChannelBits = 1; // the status byte's channel bits: MIDI channel 2
    double anchorBars = 0.0;   // the host's bars at which the followed loop starts
    double expectedPpq = 0.0;  // where the host should be at the next block, unless it jumps
    bool expectingPosition = false;

    bool playedThisBlock = false;

    std::int64_t blockStart = 0;  // the current block's first sample on the controller's clock
    std::int64_t clockSample = 0; // where the next playing block starts

    std::vector<ScheduledNote> scheduledNotes;
    std::array<SoundingNote, numberOfNotes> soundingNotes{};
    std::size_t soundingCount = 0;
    bool holdingNoteOffs = false;

    std::list<qvMidiMessage> outgoingMessages;
    std::list<qvMidiMessage> spareMessages;

    std::atomic<float>* resetLoop;
};
