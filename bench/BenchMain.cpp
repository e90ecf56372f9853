#include "WindowManagerAtoms.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

// The processor's parameter store runs timers, so JUCE's message manager lives for the whole run. The window
// benchmark opens a window, on a bare X server too.
int main(int argc, char** argv)
{
    internWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
