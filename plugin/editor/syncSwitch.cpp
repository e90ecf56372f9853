/*
 * A switch that keeps no mode of its own: what it shows comes from followsHost each time updateGui
 * runs.
 */
#include "editor/syncSwitch.h"

#include "look/ArtworkPaths.h"
#include "look/Palette.h"

syncSwitch::syncSwitch(std::function<bool()> isFollowing, std::function<void(bool)> setFollowing)
    : DrawnButton({0.0f, 0.0f, 40.0f, 25.0f}, 5.0f, artwork({ArtworkPaths::syncCaption}),
                  {Palette::toggleGreen, Palette::panelGreen, Palette::white, Palette::ink}),
      followsHost(std::move(isFollowing))
{
    setComponentID("sync");
    setTitle("Sync");
    onClick = [this, setFollowing = std::move(setFollowing)]
    {
        setFollowing(!followsHost());
        // Reads the mode back instead of assuming the change took, so the drawing matches what
        // followsHost reports.
        updateGui();
    };
    updateGui();
}

syncSwitch::~syncSwitch() = default;

void syncSwitch::updateGui()
{
    showOn(followsHost());
}
