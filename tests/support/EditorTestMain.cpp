#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

void internWindowManagerAtoms();

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    internWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
