#pragma once

#include "engine/PatternBank.h"
#include "engine/PatternSwitch.h"
#include "processor/ParameterState.h"
#include "processor/PatternReplacer.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The message thread's side of switching factory patterns by program change: the bank of factory patterns is
// prepared the first time the keys play the pattern, and while they do, a timer finishes each switch the
// audio thread carried out as a factory program chosen in the window would be, but for its notes, which play
// on: the host hears of each value the switch changed, the name and the program number are taken, the window
// is told.
class ProgramSwitcher : private juce::Timer
{
public:
    using Finished = std::function<void(int program)>;

    ProgramSwitcher(PatternReplacer& patterns, ParameterState& parameters, PatternSwitch& engineSwitch,
                    Finished finished);
    ~ProgramSwitcher() override;

    // Whether the keys play the pattern (a key mode other than off), told whenever it may have changed.
    void keysPlay(bool play);

    // The check the timer makes; true when it finished a switch.
    bool finishSwitch();

    // The factory pattern chosen and waiting for the loop's start: its name, empty for none.
    juce::String waitingName() const;

    static constexpr int intervalMilliseconds = 50;

private:
    void timerCallback() override;
    void prepare();

    PatternReplacer& patterns;
    ParameterState& parameters;
    PatternSwitch& engineSwitch;
    Finished finished;
    std::vector<juce::ValueTree> states; // each factory pattern's, as the bank holds it
    std::unique_ptr<PatternBank> bank;
    std::uint32_t switchesFinished = 0;
    std::atomic<bool> playing{false}; // told from the host's thread too (a restore)
};
