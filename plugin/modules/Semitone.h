#pragma once

#include "modules/CaptionedPair.h"

// The SEMITONE pair of the step modifier.
class Semitone : public CaptionedPair
{
public:
    explicit Semitone(std::function<void(bool)> moved);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Semitone)
};
