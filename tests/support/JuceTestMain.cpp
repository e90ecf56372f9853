#include "HangWatchdog.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// JUCE's message manager, timers and plug-in hosting need the framework initialised for the whole run.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    HangWatchdog::install();
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
