#pragma once

#include "engine/IncomingMidi.h"
#include "engine/KeySettings.h"

#include <array>
#include <cstddef>
#include <optional>

// What the keys of a MIDI keyboard do to the pattern over one block, as a timeline read from the block's
// incoming MIDI: the note a step plays at a sample offset, and the offsets at which the last held key was
// let go.
//
// The rules:
// - a key is a note-on or note-off on the input channel; a note-on of velocity 0 is a note-off;
// - a step takes the keys as they stand after every key at or before its note-on's sample, so a key moves
//   the notes from the first step whose note-on is at or after the key's sample;
// - the last key pressed sets the transposition (key - base note) and, if asked, the velocity scale; it stays
//   when the key is let go (latched); before any key, notes play as written;
// - holding, a step plays only while a key is held at its note-on's sample, and letting go of the last key
//   ends every sounding note at that sample;
// - retriggering, the first key pressed after none were held also restarts the loop at its sample (free
//   running; the clock carries it out);
// - a note moved past 0 or 127 is dropped, never wrapped or clamped into another pitch;
// - a key's note-on is taken (not passed on) when a mode is on; its note-off follows its note-on: taken if
//   the note-on was, passed on if the note-on was, whatever the settings did in between, so neither the
//   synth nor the hold is left with a hanging key.
class KeyTimeline
{
public:
    // The note a step plays, moved by the keys; nothing when the keys silence it.
    struct Played
    {
        int note;
        int velocityByte;
    };

    void setSettings(const KeySettings& newSettings) { settings = newSettings; }

    // Reads a block's incoming MIDI: marks the keys it takes and lays out their timeline. `baseNote` is the
    // pattern's, from which a key's transposition counts.
    void read(IncomingMidi& incoming, int baseNote);

    // A new pattern's base note, from its first step on.
    void setBaseNote(int newBaseNote) { baseNote = newBaseNote; }

    // The note a step of this note number and velocity byte plays when its note-on falls at `offset`.
    std::optional<Played> play(int offset, int note, int velocityByte) const;

    // The offsets, in order, at which the last held key was let go in the block read last.
    std::size_t getNumReleases() const { return numReleases; }
    int getRelease(std::size_t i) const { return releases[i]; }

    // The offsets, in order, at which a key pressed after none were held restarts the loop (retriggering).
    std::size_t getNumRestarts() const { return numRestarts; }
    const int* getRestarts() const { return restarts.data(); }

    // Forgets the block's timeline once it is played; what the keys hold stays for the next block.
    void finishBlock();

    int getNumHeldKeys() const { return numHeld; }

private:
    struct State
    {
        int lastKey = -1; // none pressed yet
        int lastVelocity = 127;
        bool held = false;
    };

    struct Change
    {
        int offset;
        State state;
    };

    void takeKey(IncomingMidi::Message& message);
    const State& stateAt(int offset) const;

    static constexpr int numberOfChannels = 16;
    static constexpr int numberOfNotes = 128;

    KeySettings settings;
    int baseNote = 0;
    State current;
    State blockStart;
    int numHeld = 0;
    std::array<std::array<bool, numberOfNotes>, numberOfChannels> heldKeys{};
    std::array<std::array<bool, numberOfNotes>, numberOfChannels> passedKeys{};
    std::array<Change, IncomingMidi::capacity> changes{};
    std::size_t numChanges = 0;
    std::array<int, IncomingMidi::capacity> releases{};
    std::size_t numReleases = 0;
    std::array<int, IncomingMidi::capacity> restarts{};
    std::size_t numRestarts = 0;
};
