#pragma once

#include "engine/IncomingMidi.h"
#include "engine/KeySettings.h"
#include "engine/PatternBank.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// Program changes that choose the pattern from a MIDI keyboard: while the keys play the pattern (a key mode
// other than off), a program change on the input channel is taken (not passed on) and, when its number names
// a pattern of the bank, chooses it for the loop's next start at or after its sample. A later choice before
// that start replaces it. The engine carries the switch out (the bank writes the values) and counts it, for
// the message thread to finish; the window's own replacements cancel a waiting choice.
class PatternSwitch
{
public:
    // The patterns to choose from; a bank once set lives as long as the engine (none: nothing to choose).
    void setBank(PatternBank* newBank) { bank.store(newBank, std::memory_order_release); }
    void setSettings(const KeySettings& newSettings) { settings = newSettings; }

    // Reads a block's program changes, marking those taken.
    void read(IncomingMidi& incoming);

    // The block position (exact, in samples) from which a loop start takes a waiting choice: far before the
    // block for one carried over, far after it when nothing waits.
    double waitingFrom() const;

    // The pattern chosen for a loop start at this block position, the last choice at or before it winning
    // (-1 for none), written into the raw values; the choices after it go on waiting.
    int switchAt(double blockPosition);
    // Every waiting choice, at once: no loop is playing.
    int switchNow();

    // Carries what still waits over to the next block.
    void finishBlock();

    // From the message thread: the window replaced the pattern; a waiting choice is dropped with the next
    // block.
    void cancel() { cancelRequested.store(true); }

    // For the message thread: the pattern chosen and waiting (-1 for none), and the switches carried out, the
    // last one's pattern.
    int getWaiting() const { return waiting.load(); }
    std::uint32_t getNumSwitches() const { return numSwitches.load(std::memory_order_acquire); }
    int getLastSwitched() const { return lastSwitched.load(); }
    PatternBank* getBank() const { return bank.load(std::memory_order_acquire); }

private:
    struct Choice
    {
        int offset;
        int pattern;
    };

    int carryOut(int pattern);
    void publishWaiting();

    KeySettings settings;
    std::atomic<PatternBank*> bank{nullptr};
    int carried = -1; // chosen in an earlier block
    std::array<Choice, IncomingMidi::capacity> choices{};
    std::size_t numChoices = 0;
    std::size_t nextChoice = 0;

    std::atomic<bool> cancelRequested{false};
    std::atomic<int> waiting{-1};
    std::atomic<std::uint32_t> numSwitches{0};
    std::atomic<int> lastSwitched{-1};
};
