#include "engine/qvMidiMessage.h"

#include <cmath>

qvMidiMessage qvMidiMessage::noteOn(int channel, int noteNumber, float velocity)
{
    qvMidiMessage message;
    message.setMidiChannel(channel);
    message.setMessageType(noteOnType);
    message.setNoteNumber(noteNumber);
    message.setVelocity(velocity);
    return message;
}

qvMidiMessage qvMidiMessage::noteOff(int channel, int noteNumber)
{
    qvMidiMessage message;
    message.setMidiChannel(channel);
    message.setMessageType(noteOffType);
    message.setNoteNumber(noteNumber);
    return message;
}

void qvMidiMessage::setByteMessage(unsigned char* bytes, int size) const
{
    if (size < 3)
        return;

    switch (type)
    {
    case noteOffType:
        bytes[0] = static_cast<unsigned char>((128 + midiChannel) & 0xff);
        break;
    case noteOnType:
        bytes[0] = static_cast<unsigned char>((144 + midiChannel) & 0xff);
        break;
    default:
        return;
    }

    bytes[1] = static_cast<unsigned char>(noteNumber & 0xff);
    bytes[2] = velocityByte(velocity);
}

unsigned char qvMidiMessage::velocityByte(float velocity)
{
    // Truncated like the MIDI 1.0 convention of 0.8 -> 101; out-of-range products are saturated first,
    // because converting them to an unsigned integer would be undefined.
    const float scaled = velocity * 127.0f;
    const float saturated = scaled > 0.0f ? (scaled < 255.0f ? scaled : 255.0f) : 0.0f;
    return static_cast<unsigned char>(static_cast<unsigned>(saturated) & 0xffu);
}

float qvMidiMessage::velocityFor(int byte)
{
    const int clamped = byte < 0 ? 0 : (byte > 127 ? 127 : byte);
    float velocity = static_cast<float>(clamped) / 127.0f;

    // The quotient may round to just below the velocity that truncates to the byte.
    while (velocityByte(velocity) < clamped)
        velocity = std::nextafter(velocity, 1.0f);
    return velocity;
}
