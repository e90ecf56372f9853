#include "WindowManagerAtoms.h"

#include <X11/Xlib.h>

#include <cstdio>

#include <initializer_list>

// JUCE 7.0.5 looks these atoms up only if they already exist and uses them regardless; on a bare X server
// with no window manager nobody has made them yet, and the first window dies with BadAtom. Making them first
// avoids it. The connection stays open: an X server that loses its last client resets and forgets its atoms.
static Display* display = nullptr;

void internWindowManagerAtoms()
{
    display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        std::fprintf(stderr, "no X display to make the window manager's atoms on\n");
        return;
    }

    for (const char* name :
         {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_PING",
          "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_STATE",
          "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS", "_NET_WORKAREA",
          "_NET_WM_ALLOWED_ACTIONS", "_MOTIF_WM_HINTS", "_WIN_HINTS", "KWM_WIN_DECORATION",
          "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE"})
        XInternAtom(display, name, False);

    XFlush(display);
}
