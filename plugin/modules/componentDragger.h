#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Moves a dragged panel and counts the pixels it has moved since the last swap.
class componentDragger : public juce::ComponentDragger
{
public:
    void startDrag(juce::Component* component, const juce::MouseEvent& event, int x);
    void drag(const juce::MouseEvent& event, juce::ComponentBoundsConstrainer* constrainer);
    void updatePixelsMoved(int x);
    int getPixelsMoved() const { return pixelsMoved; }
    void resetPixelsMoved();
    void reset();
    juce::Component* getDraggedComponent() const { return draggedComponent; }

private:
    juce::Component* draggedComponent = nullptr;
    int referenceX = 0;
    int pixelsMoved = 0;
    int lastX = 0;
};
