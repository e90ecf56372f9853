/*
 * Fakes keyboard and mouse input and asks about windows over a separate, short-lived Xlib
 * connection for each call. The public functions pass a lambda to withDisplay, directly or through
 * fakeInput, and results come back through captured variables. A failed assertion marks the test
 * failed but returns only from the function it stands in, so callers then get 0 or an empty list.
 */
#include "XServer.h"

#include <gtest/gtest.h>

// After GoogleTest, whose names Xlib's macros (None) would replace.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <functional>
#include <utility>

namespace
{
void withDisplay(const std::function<void(Display*)>& use)
{
    auto* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display";
    use(display);
    // Waits until the server has handled the requests; the window that gets the input may still
    // not have reacted, so a test has to wait for the effect.
    XSync(display, False);
    XCloseDisplay(display);
}

void fakeInput(const std::function<void(Display*)>& events)
{
    withDisplay(
        [&](Display* display)
        {
            int opcode = 0, firstEvent = 0, firstError = 0;
            ASSERT_TRUE(XQueryExtension(display, "XTEST", &opcode, &firstEvent, &firstError))
                << "the X server fakes no input";
            events(display);
        });
}
} // namespace

void XServer::pressCtrlZ()
{
    fakeInput(
        [](Display* display)
        {
            // XTEST takes key codes, so the symbols are looked up in the server's current keymap.
            const auto control = XKeysymToKeycode(display, XK_Control_L);
            const auto z = XKeysymToKeycode(display, XK_z);
            // Control goes down first and up last, and each press has its release, or the key
            // would stay held for later input. The last argument is a delay, and CurrentTime is 0,
            // so there is none.
            for (const auto& [key, down] :
                 {std::pair{control, True}, {z, True}, {z, False}, {control, False}})
                XTestFakeKeyEvent(display, key, down, CurrentTime);
        });
}

void XServer::clickAt(int x, int y)
{
    fakeInput(
        [x, y](Display* display)
        {
            // The pointer moves first because button events carry no position. Screen -1 means the
            // one the pointer is on.
            XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
            XTestFakeButtonEvent(display, 1, True, CurrentTime);
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
        });
}

unsigned long XServer::focusedWindow()
{
    Window focused = 0;
    withDisplay(
        [&](Display* display)
        {
            int revertTo = 0;
            XGetInputFocus(display, &focused, &revertTo);
        });
    return focused;
}

std::vector<unsigned long> XServer::shownWindowsIn(unsigned long parent, int width)
{
    std::vector<unsigned long> shown;
    withDisplay(
        [&](Display* display)
        {
            Window root = 0, itsParent = 0, *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(display, parent, &root, &itsParent, &children, &count) == 0)
                return;
            for (unsigned int i = 0; i < count; ++i)
            {
                XWindowAttributes attributes{};
                // IsViewable also needs the window's ancestors to be mapped, and the width must
                // match exactly, borders left out.
                if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable && attributes.width == width)
                    shown.push_back(children[i]);
            }
            XFree(children);
        });
    return shown;
}
