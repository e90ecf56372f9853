/*
 * Turns program changes into pattern choices and has the bank write the chosen one at a loop
 * start, or at once when no loop plays. read() collects a block's choices, switchAt() consumes
 * those that are due, and finishBlock() folds the rest into one carried choice. Atomics report the
 * outcome to the message thread.
 */
#include "engine/PatternSwitch.h"

#include <limits>

namespace
{
constexpr int programChange = 0xc0;

// A choice takes effect at a loop start whose sample (the nearest, halves up) is at or after its own.
constexpr double halfSample = 0.5;
} // namespace

void PatternSwitch::read(IncomingMidi& incoming)
{
    finishBlock();
    // Tested after the carry-over and before the new messages, so a cancel drops older choices but
    // keeps those of this block.
    if (cancelRequested.exchange(false))
    {
        carried = -1;
        numChoices = nextChoice = 0;
    }

    const auto* patterns = getBank();
    for (std::size_t i = 0; i < incoming.size(); ++i)
    {
        auto& message = incoming[i];
        if (message.size < 2 || (message.bytes[0] & 0xf0) != programChange ||
            settings.mode == KeySettings::Mode::off || !settings.listensOn((message.bytes[0] & 0x0f) + 1))
            continue;

        message.takenByKeys = true;
        const int program = message.bytes[1] & 0x7f;
        if (patterns != nullptr && static_cast<std::size_t>(program) < patterns->size())
            choices[numChoices++] = {message.offset, program};
    }
    publishWaiting();
}

double PatternSwitch::waitingFrom() const
{
    if (carried >= 0)
        return -std::numeric_limits<double>::infinity();
    if (nextChoice < numChoices)
        return choices[nextChoice].offset - halfSample;
    return std::numeric_limits<double>::infinity();
}

int PatternSwitch::switchAt(double blockPosition)
{
    int pattern = carried;
    carried = -1;
    // With choices at offsets 10 and 20, a loop start at 15.2 takes the first (9.5 <= 15.2) and
    // leaves the second (19.5) waiting. Stopping at the first choice not yet due relies on the
    // messages coming in offset order.
    for (; nextChoice < numChoices && choices[nextChoice].offset - halfSample <= blockPosition; ++nextChoice)
        pattern = choices[nextChoice].pattern;
    return carryOut(pattern);
}

int PatternSwitch::switchNow()
{
    return switchAt(std::numeric_limits<double>::infinity());
}

int PatternSwitch::carryOut(int pattern)
{
    publishWaiting();
    if (pattern < 0)
        return pattern;

    // The bank's values are all stored before the message thread hears of the switch.
    getBank()->write(static_cast<std::size_t>(pattern));
    lastSwitched.store(pattern);
    // Counted last, with release: a reader that sees the new count also sees lastSwitched and the
    // bank's values.
    numSwitches.fetch_add(1, std::memory_order_release);
    return pattern;
}

void PatternSwitch::finishBlock()
{
    if (nextChoice < numChoices)
        carried = choices[numChoices - 1].pattern;
    numChoices = nextChoice = 0;
    publishWaiting();
}

void PatternSwitch::publishWaiting()
{
    waiting.store(nextChoice < numChoices ? choices[numChoices - 1].pattern : carried);
}
