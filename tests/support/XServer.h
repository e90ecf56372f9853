#pragma once

#include <vector>

// The X server as a user's keyboard and mouse reach it, and as a window manager sees its windows. Faked input
// goes where a user's would: a key to the window that has the keyboard focus, a click to the window under the
// pointer. Xlib stays in XServer.cpp: its macros clash with JUCE's names.
namespace XServer
{
void pressCtrlZ();

// A left click at a point of the screen.
void clickAt(int x, int y);

unsigned long focusedWindow();

// The windows on screen directly inside `parent` that are `width` pixels wide.
std::vector<unsigned long> shownWindowsIn(unsigned long parent, int width);
} // namespace XServer
