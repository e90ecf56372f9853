/*
 * Packs the channel, key mode and velocity switch into one atomic int and converts them to and
 * from properties of a state tree. Reading starts from the defaults or the current settings,
 * overrides what the tree names, and stores the result once, so a concurrent load never sees it
 * half applied.
 */
#include "processor/KeyInputSettings.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
const juce::Identifier channelProperty{"inputChannel"};
const juce::Identifier modeProperty{"keyMode"};
const juce::Identifier velocityProperty{"keyVelocity"};

// Indexed by the numeric value of KeySettings::Mode when writing and searched for it when reading,
// so the order must match the enum.
const std::array<juce::String, 4> modeNames{"off", "transpose", "hold", "retrigger"};

// Bits 0 to 4 hold the channel, 5 and 6 the mode, 7 the velocity switch: channel 10, mode 2 and
// velocity on pack to 10 + 64 + 128 = 202.
constexpr int channelBits = 0x1f;
constexpr int modeShift = 5;
constexpr int velocityBit = 1 << 7;
} // namespace

int KeyInputSettings::pack(const KeySettings& settings)
{
    // Without the clamp, a channel below 0 or above 31 would spill into the mode bits.
    return std::clamp(settings.channel, 0, 16) | (static_cast<int>(settings.mode) << modeShift) |
           (settings.followsVelocity ? velocityBit : 0);
}

KeySettings KeyInputSettings::unpack(int bits)
{
    return {bits & channelBits, static_cast<KeySettings::Mode>((bits >> modeShift) & 3),
            (bits & velocityBit) != 0};
}

bool KeyInputSettings::store(const KeySettings& settings)
{
    const auto bits = pack(settings);
    return packed.exchange(bits) != bits;
}

void KeyInputSettings::writeInto(juce::ValueTree& state) const
{
    const auto settings = load();
    state.setProperty(channelProperty, settings.channel, nullptr);
    state.setProperty(modeProperty, modeNames[static_cast<std::size_t>(settings.mode)], nullptr);
    state.setProperty(velocityProperty, settings.followsVelocity ? 1 : 0, nullptr);
}

void KeyInputSettings::readFrom(const juce::ValueTree& state, bool missingToDefault)
{
    const KeySettings defaults;
    auto settings = missingToDefault ? defaults : load();

    if (const auto& channel = state[channelProperty]; !channel.isVoid())
    {
        // Going through text handles both a number and an XML attribute; 2.6 rounds to 3, and 17
        // falls back to the default.
        const auto number = channel.toString().getDoubleValue();
        settings.channel =
            number >= 0.0 && number <= 16.0 ? static_cast<int>(std::lround(number)) : defaults.channel;
    }
    if (const auto& mode = state[modeProperty]; !mode.isVoid())
    {
        const auto* found = std::find(modeNames.begin(), modeNames.end(), mode.toString());
        settings.mode = found != modeNames.end() ? static_cast<KeySettings::Mode>(found - modeNames.begin())
                                                 : defaults.mode;
    }
    if (const auto& velocity = state[velocityProperty]; !velocity.isVoid())
        settings.followsVelocity = velocity.toString() == "1";

    store(settings);
}

void KeyInputSettings::removeFrom(juce::ValueTree& state)
{
    state.removeProperty(channelProperty, nullptr);
    state.removeProperty(modeProperty, nullptr);
    state.removeProperty(velocityProperty, nullptr);
}
