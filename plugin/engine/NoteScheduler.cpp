/*
 * Gathers a block's notes, sorts them by time and writes one time-ordered list of messages,
 * slotting note-offs in where they fall. A block runs from startBlock, which sets the origin for
 * offsets and adjusts the notes carried over, through schedule and startScheduledNotes, to
 * finishBlock, which starts what is left, carries out key releases and ends what is due. The
 * sounding notes, indexed by note number, outlive the block, so their ends are absolute samples
 * until written. Records go from the spare list to the outgoing one, to the caller, and back
 * through recycle.
 */
#include "engine/NoteScheduler.h"

#include <cmath>
#include <tuple>

namespace
{
// Halves round up below zero too: -0.5 gives 0, where std::round would give -1. An end half a
// sample before a block thus lands on its first sample.
int sampleOf(double position)
{
    return static_cast<int>(std::floor(position + 0.5));
}
} // namespace

NoteScheduler::NoteScheduler(std::size_t mostNotesInABlock) : spareMessages(maximumMessages)
{
    scheduledNotes.reserve(mostNotesInABlock);
}

void NoteScheduler::initialise(double sampleRate)
{
    // Rounded up, so the note is at least the full time: at 44100 Hz, 44.1 samples become 45.
    shortestNoteSamples = static_cast<std::int64_t>(std::ceil(sampleRate * shortestNoteSeconds));
}

void NoteScheduler::startBlock(std::int64_t newBlockStart, int newNumSamples, const ClockChange& change)
{
    blockStart = newBlockStart;
    numSamples = newNumSamples;
    scheduledNotes.clear();
    releasesDone = 0;

    // The stretch comes first, so movedOn is taken off at the new tempo: with 400 samples left, a
    // stretch of 0.5 and 50 moved on, 150 remain; the other order would leave 175.
    if (change.tempoStretch != 1.0)
        stretchTimedNotes(change.tempoStretch);
    endTimedNotesSooner(change.movedOn.in());
    if (change.jumped)
        endAllNotesAtStart();
}

void NoteScheduler::stretchTimedNotes(double stretch)
{
    const auto from = static_cast<double>(blockStart);
    // Only the part still to come is scaled: at block start 1000, an end at 1400 stretched by 0.5
    // becomes 1200. Ends already reached stay put.
    for (auto& note : soundingNotes)
        if (note.active && !note.held && note.endSample > from)
            note.endSample = std::max(from + (note.endSample - from) * stretch,
                                      static_cast<double>(note.startSample + shortestNoteSamples));
}

void NoteScheduler::endTimedNotesSooner(double samples)
{
    if (samples == 0.0)
        return;
    for (auto& note : soundingNotes)
        if (note.active && !note.held)
            note.endSample = std::max(note.endSample - samples,
                                      static_cast<double>(note.startSample + shortestNoteSamples));
}

int NoteScheduler::toBlockOffset(double blockPosition) const
{
    // The inner max keeps the clamp's bounds in order when the block is empty.
    return std::clamp(sampleOf(blockPosition), 0, std::max(numSamples - 1, 0));
}

void NoteScheduler::schedule(const qvMidiMessage& noteOn, const qvMidiMessage& noteOff, NotePlace place,
                             bool sustain)
{
    // The reserved capacity is the limit: a further note is dropped, as push_back would have to
    // allocate.
    if (scheduledNotes.size() == scheduledNotes.capacity())
        return;

    if (noteOn.getNoteNumber() < 0 || noteOn.getNoteNumber() >= numberOfNotes)
        return;

    const double blockPosition = place.inBlock.in();
    const int location = toBlockOffset(blockPosition);
    qvMidiMessage keyedOn = noteOn;

    if (keys != nullptr)
    {
        const auto played =
            keys->play(location, noteOn.getNoteNumber(), qvMidiMessage::velocityByte(noteOn.getVelocity()));
        if (!played)
            return;
        keyedOn.setNoteNumber(played->note);
        keyedOn.setVelocity(qvMidiMessage::velocityFor(played->velocityByte));
    }

    // The list's size serves as the order number, which settles ties because std::sort does not
    // keep equal elements in place.
    scheduledNotes.push_back({blockPosition, location, static_cast<int>(scheduledNotes.size()), keyedOn,
                              noteOff, place.length.in(), sustain});
}

void NoteScheduler::startScheduledNotes()
{
    std::sort(scheduledNotes.begin(), scheduledNotes.end(),
              [](const ScheduledNote& a, const ScheduledNote& b) {
                  return std::tie(a.location, a.blockPosition, a.order) <
                         std::tie(b.location, b.blockPosition, b.order);
              });

    for (const auto& note : scheduledNotes)
    {
        // A key release at the note's own sample is carried out first, so it ends older notes but
        // not this one.
        releaseKeysUpTo(note.location);
        startNote(note);
    }

    scheduledNotes.clear();
}

void NoteScheduler::startNote(const ScheduledNote& note)
{
    // Every sounding note keeps a record for its note-off; this note needs one for each of its two.
    if (spareMessages.size() < soundingCount + 2)
        return;

    if (holdingNoteOffs)
    {
        for (auto& sounding : soundingNotes)
            if (sounding.active && sounding.held)
                endHeldNote(sounding, note.location);
        holdingNoteOffs = false;
    }

    auto& sameNumber = soundingNotes[static_cast<std::size_t>(note.noteOn.getNoteNumber())];

    // Held notes were ended or made timed above, so endSample is valid here. A note due at 40 ends
    // there even if its number starts again at 100.
    if (sameNumber.active)
        endNote(sameNumber, std::min(note.location, endOffset(sameNumber)));

    outgoingMessages.splice(outgoingMessages.end(), spareMessages, spareMessages.begin());
    outgoingMessages.back() = note.noteOn;
    outgoingMessages.back().setTimeStamp(note.location);
    outgoingMessages.back().setMidiChannel(outputChannelBits);

    sameNumber.noteOff = note.noteOff;
    // The note-off must carry the number actually played, which the keys may have changed from the
    // written one.
    sameNumber.noteOff.setNoteNumber(note.noteOn.getNoteNumber());
    sameNumber.noteOff.setMidiChannel(outputChannelBits);
    sameNumber.startSample = blockStart + note.location;
    sameNumber.endSample = std::max(static_cast<double>(blockStart) + note.blockPosition + note.lengthSamples,
                                    static_cast<double>(sameNumber.startSample + shortestNoteSamples));
    sameNumber.active = true;
    sameNumber.held = note.sustain;
    holdingNoteOffs = holdingNoteOffs || note.sustain;
    ++soundingCount;
}

int NoteScheduler::endOffset(const SoundingNote& note) const
{
    return std::max(sampleOf(note.endSample - static_cast<double>(blockStart)), 0);
}

void NoteScheduler::endNote(SoundingNote& note, int location)
{
    // At one sample, the note-off of a note begun earlier goes before the note-ons there, so a new note of
    // the same number is not cut off; a note that began at that sample ends after its own note-on.
    const bool beganEarlier = note.startSample < blockStart + location;
    const auto stamp = static_cast<double>(location);

    // Walks back from the end because notes are ended out of time order, for instance by number in
    // endDueNotes. The splice needs a spare record, which startNote's check guarantees for each
    // sounding note.
    auto before = outgoingMessages.end();
    while (before != outgoingMessages.begin())
    {
        const double previous = std::prev(before)->getTimeStamp();

        if (previous < stamp || (previous == stamp && !beganEarlier))
            break;
        --before;
    }

    outgoingMessages.splice(before, spareMessages, spareMessages.begin());
    auto& noteOff = *std::prev(before);
    noteOff = note.noteOff;
    noteOff.setTimeStamp(stamp);

    note.active = false;
    --soundingCount;
}

void NoteScheduler::releaseKeysUpTo(int offset)
{
    if (keys == nullptr)
        return;

    // Relies on releases in ascending order; releasesDone carries on between calls, so a release
    // is carried out once per block.
    for (; releasesDone < keys->getNumReleases() && keys->getRelease(releasesDone) <= offset; ++releasesDone)
    {
        const int location = keys->getRelease(releasesDone);
        for (auto& sounding : soundingNotes)
            if (sounding.active)
                endNote(sounding, sounding.held ? location : std::min(location, endOffset(sounding)));
        holdingNoteOffs = false;
    }
}

void NoteScheduler::endHeldNote(SoundingNote& note, int location)
{
    // Held until this note-on, but no shorter than the shortest note: a note-on too soon leaves it timed.
    const auto shortestEnd = note.startSample + shortestNoteSamples;

    // With a shortest length of 45, a note held from sample 1000 and met by a note-on at 1020
    // becomes timed and ends at 1045.
    if (blockStart + location >= shortestEnd)
    {
        endNote(note, location);
        return;
    }

    note.held = false;
    note.endSample = static_cast<double>(shortestEnd);
}

void NoteScheduler::endDueNotes()
{
    for (auto& sounding : soundingNotes)
    {
        if (soundingCount == 0)
            break;
        if (!sounding.active || sounding.held)
            continue;

        const int location = endOffset(sounding);

        // An end that rounds to numSamples waits for the next block: in a block of 512, 511.5
        // rounds to 512 and is written at offset 0 of the next.
        if (location < numSamples)
            endNote(sounding, location);
    }
}

void NoteScheduler::finishBlock(std::list<qvMidiMessage>& out, bool loopPlays)
{
    startScheduledNotes();
    // Releases after the last note-on must come before endDueNotes, or a note due at 100 would end
    // there despite a release at 50.
    releaseKeysUpTo(numSamples);
    if (loopPlays)
        endDueNotes();
    else
        endAllNotesAtStart();
    out.splice(out.end(), outgoingMessages);
}

void NoteScheduler::endAllNotesAtStart()
{
    for (auto& sounding : soundingNotes)
        if (sounding.active)
            endNote(sounding, 0);
    holdingNoteOffs = false;
}

void NoteScheduler::releaseNoteOffs(std::list<qvMidiMessage>& out)
{
    endAllNotesAtStart();
    out.splice(out.end(), outgoingMessages);
}

void NoteScheduler::recycle(std::list<qvMidiMessage>& used)
{
    // Takes over the whole list without copying and leaves `used` empty. Records not handed back
    // shrink the spares until startNote skips notes.
    spareMessages.splice(spareMessages.end(), used);
}
