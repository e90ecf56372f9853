#pragma once

// How the keys of a MIDI keyboard play the pattern: which channel they come in on (0 for any, else 1 to 16),
// what they do, and whether a key's velocity scales the notes' velocities.
struct KeySettings
{
    enum class Mode
    {
        off,       // the keys pass through and play nothing of ours
        transpose, // the last key pressed moves every note by (key - base note), latched
        hold,      // as transpose, and the pattern plays only while a key is held
        retrigger  // as hold, and the first key after none restarts the loop (free running only)
    };

    static constexpr int anyChannel = 0;

    int channel = anyChannel;
    Mode mode = Mode::off;
    bool followsVelocity = false;

    bool operator==(const KeySettings& other) const
    {
        return channel == other.channel && mode == other.mode && followsVelocity == other.followsVelocity;
    }

    bool gates() const { return mode == Mode::hold || mode == Mode::retrigger; }
    bool listensOn(int messageChannel) const { return channel == anyChannel || channel == messageChannel; }
};
