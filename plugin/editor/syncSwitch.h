#pragma once

#include "look/DrawnButton.h"

#include <functional>

// The "Sync" switch beside the menu row: on, the loop follows the host's position; off, it runs free.
class syncSwitch : public DrawnButton
{
public:
    syncSwitch(std::function<bool()> followsHost, std::function<void(bool)> setFollowsHost);
    ~syncSwitch() override;

    // Shows the mode the processor is in.
    void updateGui();

private:
    std::function<bool()> followsHost;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(syncSwitch)
};
