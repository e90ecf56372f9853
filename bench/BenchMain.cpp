#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

// The processor's parameter store runs timers, so JUCE's message manager lives for the whole run.
int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
