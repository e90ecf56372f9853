#pragma once

#include "engine/ClockChange.h"
#include "engine/KeyTimeline.h"
#include "engine/NotePlace.h"
#include "engine/qvMidiMessage.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

// Turns the notes a block's windows find into note-ons and note-offs at sample offsets: the notes sounding
// and when they end, on the loop clock's own time line.
//
// The notes a block's windows find are started in time order once the windows are done, so a held
// (sustained) note ends at the next note-on in time. A note ends at its own time whatever the loop does
// meanwhile; a new tempo, or the host's position running on beyond the loop's count (an untold ramp), moves
// what is left of a sounding note as it moves the loop, so a note lasts its length in bars. A note number
// sounds at most once: a new note-on of a sounding number first ends the sounding one, so every note-on
// gets exactly one note-off, never before it. Otherwise no note is shorter than shortestNoteSeconds, held
// ones too.
//
// Notes pass through the keys' timeline as they are scheduled: moved, scaled or silenced by the keys as they
// stand at the note-on's sample; letting go of the last held key ends every sounding note there.
//
// Nothing allocates after construction: records come from a spare list filled here and are moved between
// lists with splice. Callers hand the records they receive back through recycle().
class NoteScheduler
{
public:
    // Records in flight at once, far above what a block can produce at sane tempos. When the spares run out,
    // new notes are skipped whole; a sounding note always has a record kept for its note-off.
    static constexpr std::size_t maximumMessages = 4096;

    // A note-on and its note-off at one sample sound nothing on most synths: a note lasts at least this long,
    // in whole samples from its note-on, unless a note-on of its number, a stop or a jump ends it sooner.
    static constexpr double shortestNoteSeconds = 0.001;

    explicit NoteScheduler(std::size_t mostNotesInABlock);

    void initialise(double sampleRate);

    // The keys the notes follow from now on (none: the notes play as written).
    void followKeys(const KeyTimeline* timeline) { keys = timeline; }

    // The MIDI channel (1 to 16; others are clamped) the notes begun from now on play on; a note sounding
    // keeps its own, so its note-off leaves on the channel its note-on did.
    void setOutputChannel(int channel) { outputChannelBits = std::clamp(channel, 1, 16) - 1; }

    // A block `numSamples` long begins at `blockStart` on the clock's time line; the notes sounding follow
    // what its start did to the loop's time.
    void startBlock(std::int64_t blockStart, int numSamples, const ClockChange& change);

    // A note found in the current windows; the notes of one set of windows start together.
    void schedule(const qvMidiMessage& noteOn, const qvMidiMessage& noteOff, NotePlace place, bool sustain);
    void startScheduledNotes();

    // Starts what is scheduled, ends what is due in the block (everything, when no loop plays, as nothing
    // will play again to end the held notes) and hands the block's records over.
    void finishBlock(std::list<qvMidiMessage>& out, bool loopPlays);

    // Sends the note-off of every sounding note at offset 0: the transport stopped.
    void releaseNoteOffs(std::list<qvMidiMessage>& out);
    void recycle(std::list<qvMidiMessage>& used);

    std::size_t getNumSoundingNotes() const { return soundingCount; }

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
        double endSample = 0.0; // on the clock's time line, exact; unused while held
        std::int64_t startSample = 0;
        bool active = false;
        bool held = false; // sustained: ends at the next note-on
    };

    void stretchTimedNotes(double stretch);
    void endTimedNotesSooner(double samples);
    int toBlockOffset(double blockPosition) const;
    void startNote(const ScheduledNote& note);
    void endNote(SoundingNote& note, int location);
    void endHeldNote(SoundingNote& note, int location);
    int endOffset(const SoundingNote& note) const;
    void endDueNotes();
    // Ends the sounding notes at each release of the keys up to `offset` not yet carried out.
    void releaseKeysUpTo(int offset);
    void endAllNotesAtStart();

    std::int64_t shortestNoteSamples = 0;
    std::int64_t blockStart = 0;
    int numSamples = 0;

    std::vector<ScheduledNote> scheduledNotes;
    std::array<SoundingNote, numberOfNotes> soundingNotes{};
    std::size_t soundingCount = 0;
    bool holdingNoteOffs = false;
    int outputChannelBits = 1; // the status byte's channel bits: MIDI channel 2
    const KeyTimeline* keys = nullptr;
    std::size_t releasesDone = 0; // of the block's key releases

    std::list<qvMidiMessage> outgoingMessages;
    std::list<qvMidiMessage> spareMessages;
};
