/*
 * Turns a block's key messages into a list of key states in time order, which a step looks up by
 * its own offset. read() closes the previous block, then passes the messages one by one to
 * takeKey(), which updates the running state `current` and logs it in `changes`. play() changes
 * nothing, so offsets may be asked for in any order until finishBlock() empties the lists. The
 * lookup is a binary search, so messages must arrive sorted by offset.
 */
#include "engine/KeyTimeline.h"

#include <algorithm>

void KeyTimeline::read(IncomingMidi& incoming, int newBaseNote)
{
    finishBlock();
    baseNote = newBaseNote;

    for (std::size_t i = 0; i < incoming.size(); ++i)
        takeKey(incoming[i]);
}

void KeyTimeline::takeKey(IncomingMidi::Message& message)
{
    if (message.size < 3)
        return;

    const int status = message.bytes[0] & 0xf0;
    const auto channel = static_cast<std::size_t>(message.bytes[0] & 0x0f);
    const int note = message.bytes[1] & 0x7f;
    const int velocity = message.bytes[2] & 0x7f;
    const bool pressed = status == 0x90 && velocity > 0;
    const bool letGo = status == 0x80 || (status == 0x90 && velocity == 0);

    if (!pressed && !letGo)
        return;

    auto& held = heldKeys[channel][static_cast<std::size_t>(note)];
    auto& passed = passedKeys[channel][static_cast<std::size_t>(note)];

    // The status byte counts channels from 0, the settings from 1.
    const bool listening =
        settings.mode != KeySettings::Mode::off && settings.listensOn(static_cast<int>(channel) + 1);

    if (letGo)
    {
        // A note-off goes where its note-on went; one of no key we know of is the keys' while they listen
        // (hosts send a held key's note-off twice when they stop).
        if (passed)
        {
            passed = false;
            return;
        }
        if (!held)
        {
            message.takenByKeys = listening;
            return;
        }
        held = false;
        message.takenByKeys = true;
        // With 60 and 64 down, letting go of 64 leaves one key held: no change is logged and 64
        // still sets the transposition.
        if (--numHeld > 0)
            return;
        current.held = false;
        if (settings.gates() && numReleases < releases.size())
            releases[numReleases++] = message.offset;
    }
    else
    {
        if (!listening)
        {
            passed = true;
            return;
        }
        message.takenByKeys = true;
        if (numHeld == 0 && settings.mode == KeySettings::Mode::retrigger && numRestarts < restarts.size() &&
            (numRestarts == 0 || restarts[numRestarts - 1] != message.offset))
            restarts[numRestarts++] = message.offset;
        // A repeated note-on must not count twice, or its single note-off would leave the gate
        // open.
        if (!held)
            ++numHeld;
        held = true;
        current = {note, velocity, true};
    }

    // Changes at one sample leave the last standing.
    if (numChanges > 0 && changes[numChanges - 1].offset == message.offset)
        changes[numChanges - 1].state = current;
    else if (numChanges < changes.size())
        changes[numChanges++] = {message.offset, current};
}

const KeyTimeline::State& KeyTimeline::stateAt(int offset) const
{
    // With changes at 10 and 50, offset 50 finds the second, 49 the first, and 9 the state carried
    // in from the block before.
    const auto* end = changes.data() + numChanges;
    const auto* after =
        std::upper_bound(changes.data(), end, offset, [](int o, const Change& c) { return o < c.offset; });
    return after == changes.data() ? blockStart : std::prev(after)->state;
}

std::optional<KeyTimeline::Played> KeyTimeline::play(int offset, int note, int velocityByte) const
{
    if (settings.mode == KeySettings::Mode::off)
        return Played{note, velocityByte};

    const auto& state = stateAt(offset);

    if (settings.gates() && !state.held)
        return std::nullopt;
    if (state.lastKey < 0)
        return Played{note, velocityByte};

    // With base note 36, key 48 moves note 38 to 50.
    const int moved = note + state.lastKey - baseNote;
    if (moved < 0 || moved > 127)
        return std::nullopt;

    // Scaled, a step that plays stays a note.
    const int velocity =
        settings.followsVelocity ? std::max(1, velocityByte * state.lastVelocity / 127) : velocityByte;
    return Played{moved, velocity};
}

void KeyTimeline::finishBlock()
{
    blockStart = current;
    numChanges = 0;
    numReleases = 0;
    numRestarts = 0;
}
