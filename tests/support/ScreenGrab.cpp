/*
 * Reads a window's pixels back from the X server, so that the picture includes what other clients
 * drew into it. settled() repeats grab() until two successive pictures agree by differingPixels(),
 * which tolerates small rounding differences through differ().
 */
#include "ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace
{
constexpr int roundingLevels = 2;

bool differ(juce::Colour a, juce::Colour b)
{
    // The components are promoted to int, so the differences can be negative. Against 100, 102
    // still matches and 103 differs.
    return std::abs(a.getRed() - b.getRed()) > roundingLevels ||
           std::abs(a.getGreen() - b.getGreen()) > roundingLevels ||
           std::abs(a.getBlue() - b.getBlue()) > roundingLevels;
}

juce::Image grab(Display* display, juce::Component& window)
{
    const auto handle = reinterpret_cast<::Window>(window.getPeer()->getNativeHandle());
    XSync(display, False);
    auto* pixels = XGetImage(display, handle, 0, 0, static_cast<unsigned>(window.getWidth()),
                             static_cast<unsigned>(window.getHeight()), AllPlanes, ZPixmap);
    // An invalid image tells settled() to stop looking.
    if (pixels == nullptr)
        return {};

    juce::Image image{juce::Image::RGB, window.getWidth(), window.getHeight(), false};
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // Expects red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x102030 gives
            // 16, 32 and 48.
            const auto pixel = XGetPixel(pixels, x, y);
            image.setPixelAt(x, y,
                             juce::Colour(static_cast<juce::uint8>((pixel >> 16) & 0xff),
                                          static_cast<juce::uint8>((pixel >> 8) & 0xff),
                                          static_cast<juce::uint8>(pixel & 0xff)));
        }
    XDestroyImage(pixels);
    return image;
}
} // namespace

juce::Image ScreenGrab::settled(juce::Component& window)
{
    auto* display = XOpenDisplay(nullptr);
    if (display == nullptr || window.getPeer() == nullptr)
        return {};

    // Another client's drawing reaches the display in its own time: the picture counts once two looks a
    // little apart agree.
    juce::Image previous;
    juce::Image latest;
    const auto limit = juce::Time::getMillisecondCounter() + 60000;
    do
    {
        // grab() makes a new image each time, so this keeps the earlier picture. It is invalid on
        // the first pass, which forces at least two looks. At the 60-second limit the latest
        // picture is returned even if still changing.
        previous = latest;
        window.getPeer()->performAnyPendingRepaintsNow();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(40);
        latest = grab(display, window);
    } while (latest.isValid() && (!previous.isValid() || differingPixels(previous, latest) != 0) &&
             juce::Time::getMillisecondCounter() < limit);

    XCloseDisplay(display);
    return latest;
}

int ScreenGrab::differingPixels(const juce::Image& a, const juce::Image& b)
{
    // Images of unequal size count as wholly different: 10 by 10 against 20 by 10 gives 200.
    if (a.getBounds() != b.getBounds())
        return juce::jmax(a.getWidth() * a.getHeight(), b.getWidth() * b.getHeight());

    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += differ(a.getPixelAt(x, y), b.getPixelAt(x, y)) ? 1 : 0;
    return differing;
}
