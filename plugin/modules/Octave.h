#pragma once

#include "modules/CaptionedPair.h"

// The OCTAVE pair of the step modifier.
class Octave : public CaptionedPair
{
public:
    explicit Octave(std::function<void(bool)> moved);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Octave)
};
