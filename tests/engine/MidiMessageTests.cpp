/*
 * Checks how qvMidiMessage turns a record into three MIDI bytes and how a velocity from 0 to 1
 * maps to a byte and back. Messages go through encode and are compared with literal bytes, while
 * velocityFor and velocityByte are tested directly as a round trip.
 */
#include "engine/qvMidiMessage.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace
{
std::array<int, 3> encode(const qvMidiMessage& message)
{
    unsigned char bytes[3]{};
    message.setByteMessage(bytes, 3);
    return {bytes[0], bytes[1], bytes[2]};
}

qvMidiMessage noteOnWithVelocity(float velocity)
{
    return qvMidiMessage::noteOn(1, 60, velocity);
}
} // namespace

TEST(MidiMessage, EncodesStatusNoteAndVelocity)
{
    struct Case
    {
        const char* name;
        qvMidiMessage message;
        std::array<int, 3> bytes;
    };

    // The channel goes into the status byte's low four bits as it is, so channel 1 gives 0x91 and
    // channel 0 gives 0x90. Velocity is scaled by 127 and truncated: 0.5 gives 63.5, hence 63.
    const Case cases[] = {
        {"default record", qvMidiMessage{}, {0x81, 72, 127}},
        {"note-on 36 at 0.5", qvMidiMessage::noteOn(1, 36, 0.5f), {0x91, 36, 63}},
        {"note-off 36", qvMidiMessage::noteOff(1, 36), {0x81, 36, 127}},
        {"velocity 1", noteOnWithVelocity(1.0f), {0x91, 60, 127}},
        {"velocity 0", noteOnWithVelocity(0.0f), {0x91, 60, 0}},
        {"velocity 0.8 truncates", noteOnWithVelocity(0.8f), {0x91, 60, 101}},
        {"note -1 keeps its low byte", qvMidiMessage::noteOff(1, -1), {0x81, 255, 127}},
        {"note 130 keeps its low byte", qvMidiMessage::noteOff(1, 130), {0x81, 130, 127}},
        {"channel 0", qvMidiMessage::noteOn(0, 40, 1.0f), {0x90, 40, 127}},
    };

    for (const auto& c : cases)
        EXPECT_EQ(encode(c.message), c.bytes) << c.name;
}

TEST(MidiMessage, VelocityOutsideZeroToOneSaturatesInsteadOfWrappingUndefined)
{
    EXPECT_EQ(encode(noteOnWithVelocity(-0.5f))[2], 0);
    EXPECT_EQ(encode(noteOnWithVelocity(std::numeric_limits<float>::quiet_NaN()))[2], 0);
    // The upper limit here is the byte's 255, not MIDI's 127.
    EXPECT_EQ(encode(noteOnWithVelocity(1.0e9f))[2], 255);
}

// The window stores a velocity typed as a MIDI velocity; it must give that byte exactly, from the lowest such
// velocity.
TEST(MidiMessage, EveryVelocityByteHasAVelocityThatGivesIt)
{
    for (int byte = 0; byte <= 127; ++byte)
    {
        const auto velocity = qvMidiMessage::velocityFor(byte);
        EXPECT_EQ(qvMidiMessage::velocityByte(velocity), byte);
        // Since encoding truncates, the next float below must already give a smaller byte. Nothing
        // lies below velocity 0, so byte 0 may give itself.
        EXPECT_LT(qvMidiMessage::velocityByte(std::nextafter(velocity, 0.0f)), byte == 0 ? 1 : byte);
    }
    EXPECT_EQ(qvMidiMessage::velocityFor(-3), 0.0f);
    EXPECT_EQ(qvMidiMessage::velocityFor(300), 1.0f);
}
