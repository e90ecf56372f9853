#pragma once

// Makes the window manager's atoms on the X display before JUCE opens a window (see the source).
void internWindowManagerAtoms();
