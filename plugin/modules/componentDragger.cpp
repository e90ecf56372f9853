/*
 * Adds a horizontal pixel count to the JUCE dragger, measured from a reference that
 * resetPixelsMoved shifts to the last reported x. With the reference at 100, an x of 210 counts
 * 110; after that reset, 215 counts 5.
 */
#include "modules/componentDragger.h"

void componentDragger::startDrag(juce::Component* component, const juce::MouseEvent& event, int x)
{
    draggedComponent = component;
    startDraggingComponent(component, event);
    referenceX = x;
    lastX = x;
}

void componentDragger::drag(const juce::MouseEvent& event, juce::ComponentBoundsConstrainer* constrainer)
{
    if (draggedComponent != nullptr)
        dragComponent(draggedComponent, event, constrainer);
}

void componentDragger::updatePixelsMoved(int x)
{
    lastX = x;
    pixelsMoved = x - referenceX;
}

void componentDragger::resetPixelsMoved()
{
    pixelsMoved = 0;
    referenceX = lastX;
}

void componentDragger::reset()
{
    draggedComponent = nullptr;
    referenceX = 0;
    pixelsMoved = 0;
    lastX = 0;
}
