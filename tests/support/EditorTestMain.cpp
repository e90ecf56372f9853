/*
 * Runs every selected GoogleTest test within one JUCE GUI session.
 */
#include "HangWatchdog.h"
#include "WindowManagerAtoms.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    HangWatchdog::install();
    internWindowManagerAtoms();
    // Stays in scope until the tests' result is computed, so JUCE shuts down after them.
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
