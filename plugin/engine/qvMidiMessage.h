#pragma once

// The engine's note record: one note-on or note-off with its sample offset within the block.
class qvMidiMessage
{
public:
    enum messageType
    {
        noteOnType = 0,
        noteOffType = 1
    };

    qvMidiMessage() = default;

    static qvMidiMessage noteOn(int channel, int noteNumber, float velocity);
    static qvMidiMessage noteOff(int channel, int noteNumber);

    void setTimeStamp(double newTimeStamp) { timeStamp = newTimeStamp; }
    // The status byte's channel bits: 0 to 15 (MIDI channel 1 to 16).
    void setMidiChannel(int newChannel) { midiChannel = newChannel; }
    void setNoteNumber(int newNoteNumber) { noteNumber = newNoteNumber; }
    void setVelocity(float newVelocity) { velocity = newVelocity; }
    void setMessageType(messageType newType) { type = newType; }

    double getTimeStamp() const { return timeStamp; }
    int getNoteNumber() const { return noteNumber; }
    float getVelocity() const { return velocity; }
    messageType getMessageType() const { return type; }
    bool isNoteOn() const { return type == noteOnType; }

    // Writes status, note number and velocity; each byte keeps the low eight bits of its value.
    void setByteMessage(unsigned char* bytes, int size) const;

    // The velocity byte a note-on of this velocity carries; 0 makes the note a rest.
    static unsigned char velocityByte(float velocity);

    // The lowest velocity whose note-on carries `byte` (0 to 127; others are clamped).
    static float velocityFor(int byte);

private:
    double timeStamp = 0.0;
    int midiChannel = 1;
    int noteNumber = 72;
    messageType type = noteOffType;
    float velocity = 1.0f;
};
