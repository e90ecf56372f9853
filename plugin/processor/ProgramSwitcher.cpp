/*
 * Takes the engine's count of pattern switches and brings the plug-in's own state into line with
 * each change in it. Turning the keys on builds the bank once and starts a timer. Each tick
 * compares the engine's count with the last one handled, and on a difference passes the program's
 * saved state to the replacer, then calls the callback.
 */
#include "processor/ProgramSwitcher.h"

#include "processor/FactoryPatterns.h"

ProgramSwitcher::ProgramSwitcher(PatternReplacer& replacer, ParameterState& state,
                                 PatternSwitch& patternSwitch, Finished onFinished)
    : patterns(replacer), parameters(state), engineSwitch(patternSwitch), finished(std::move(onFinished))
{
}

ProgramSwitcher::~ProgramSwitcher()
{
    stopTimer();
}

void ProgramSwitcher::keysPlay(bool play)
{
    // Turning off only clears the flag; the timer callback stops the timer on a tick that finds no
    // switch to finish.
    playing = play;
    if (!playing)
        return;

    if (bank == nullptr)
        prepare();
    if (!isTimerRunning())
        startTimer(intervalMilliseconds);
}

// Prepared once: the audio thread holds on to the bank from then on.
void ProgramSwitcher::prepare()
{
    const auto targets = parameters.patternValues();
    std::vector<std::vector<float>> values;
    for (int program = 0; program < FactoryPatterns::count(); ++program)
    {
        // Pushed in program order, so a program number indexes this list directly in
        // finishSwitch().
        states.push_back(patterns.factoryPattern(program));
        values.push_back(parameters.valuesIn(states.back(), targets));
    }
    bank = std::make_unique<PatternBank>(targets, std::move(values));
    // Read before the engine gets the bank, so a switch made from it counts as new.
    switchesFinished = engineSwitch.getNumSwitches();
    engineSwitch.setBank(bank.get());
}

void ProgramSwitcher::timerCallback()
{
    // A switch carried out as the keys went off is still finished.
    if (!finishSwitch() && !playing)
        stopTimer();
}

bool ProgramSwitcher::finishSwitch()
{
    const auto switches = engineSwitch.getNumSwitches();
    if (switches == switchesFinished || bank == nullptr)
        return false;

    // Any difference is finished once: a count going from 4 to 6 between ticks takes only the last
    // program.
    switchesFinished = switches;
    const int program = engineSwitch.getLastSwitched();
    patterns.takeSwitched(states[static_cast<std::size_t>(program)], FactoryPatterns::name(program),
                          [this](const std::atomic<float>* value) { return bank->valueBefore(value); });
    // Only after takeSwitched(), whose callback reads the earlier values from the bank.
    bank->forget();
    finished(program);
    return true;
}

juce::String ProgramSwitcher::waitingName() const
{
    const int waiting = engineSwitch.getWaiting();
    return waiting >= 0 ? FactoryPatterns::name(waiting) : juce::String();
}
