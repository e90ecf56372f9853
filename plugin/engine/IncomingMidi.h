#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The MIDI a block brings in, as plain values in time order: each message's sample offset and bytes, and
// whether the keys took it (a key used for control is not passed on). Filled without allocation; messages
// past the capacity are not kept, and whoever fills it passes those on untouched.
class IncomingMidi
{
public:
    static constexpr std::size_t capacity = 2048;

    struct Message
    {
        int offset = 0;
        std::array<std::uint8_t, 3> bytes{};
        int size = 0;
        bool takenByKeys = false;
    };

    void clear() { count = 0; }

    // False when full: the message is not kept.
    bool add(int offset, const std::uint8_t* data, int size)
    {
        if (count == capacity)
            return false;
        auto& message = messages[count++];
        message.offset = offset;
        message.size = size < 3 ? size : 3;
        message.bytes = {};
        for (int i = 0; i < message.size; ++i)
            message.bytes[static_cast<std::size_t>(i)] = data[i];
        message.takenByKeys = false;
        return true;
    }

    std::size_t size() const { return count; }
    Message& operator[](std::size_t i) { return messages[i]; }
    const Message& operator[](std::size_t i) const { return messages[i]; }

private:
    std::array<Message, capacity> messages{};
    std::size_t count = 0;
};
