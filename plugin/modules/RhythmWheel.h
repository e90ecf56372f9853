#pragma once

#include "engine/ProjectSettings.h"
#include "engine/RawValues.h"
#include "modules/DotMenu.h"
#include "modules/ShownText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <bitset>
#include <utility>
#include <vector>

// The module's beats as segments of a ring, clicked to switch them, with the module's counts typed in the
// middle and its dot menu at the top right. A step that may not play in every pass (its chance below 100 %,
// or a condition) carries a dot near the rim.
class RhythmWheel : public juce::Component
{
public:
    struct SegmentColours
    {
        SegmentColours();

        juce::Colour offColour;
        juce::Colour onColour;
        juce::Colour offHoverColour;
        juce::Colour onHoverColour;
        juce::Colour markedColour;
    };

    enum segmentStates
    {
        idle = 0,
        hovered = 1,
        marked = 2
    };

    RhythmWheel(juce::AudioProcessorValueTreeState& parameters, int slot);
    ~RhythmWheel() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    juce::Colour getSegmentColour(int index) const;

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    static juce::String formatBarString(float bars);

    // Shows the stored counts and beats, redrawing only when what the wheel shows has changed.
    void refresh();

    // The beat sounding now (from 1), or 0 when none of this module's does.
    void setPlayingBeat(int beat);
    int getPlayingBeat() const { return playingBeat; }
    // What the playhead moving from one beat to another draws again.
    juce::Rectangle<int> playheadArea(int from, int to) const;

    // The index is not checked and must lie below the number of beat slots.
    segmentStates getSegmentState(int index) const { return states[static_cast<std::size_t>(index)]; }

    // Whether the wheel stands on the window's ground (its panel in its place in the row), or may be over
    // other panels (its panel taken by the mouse).
    void standOnGround(bool shouldStandOnGround);

private:
    // What the wheel shows of the stored values: taken in by refresh() and the wheel's own edits alone, so a
    // paint of any part of the wheel draws the same pattern as the rest of it.
    struct Shown
    {
        int count = 0;
        std::bitset<ProjectSettings::numberOfBeatSlots> on;
        // A step left to chance (below 100 %) or to a condition other than "always": it may not play in
        // every pass.
        std::bitset<ProjectSettings::numberOfBeatSlots> varies;
        bool operator==(const Shown& other) const
        {
            return count == other.count && on == other.on && varies == other.varies;
        }
    };

    void updateText();
    Shown storedPattern() const;
    // Takes in the stored pattern; true when it differs from what was shown.
    bool showStoredPattern();
    void layOutSegments();
    // The dot that marks a step that varies, on the middle of its segment near the rim.
    juce::Rectangle<float> markOf(int index) const;
    juce::Colour idleColour(int index) const;
    // The wheel with every segment in its own colour, or every one in the playhead's.
    juce::Image picture(bool allPlaying) const;
    static juce::Image standingOnTheGround(const juce::Image& image);
    void drawPlayingSegments();
    // Draws the pictures again, for a change of anything but the playhead.
    void redraw();
    void setUpLabel(juce::Label& label, std::atomic<float>* value, const juce::String& text, float fontHeight,
                    juce::Justification justification, const std::string& familyBase);
    bool isInDeadZone(juce::Point<float> point) const;
    int segmentAt(juce::Point<float> point) const;
    // Marks the segment under the point hovered and the others idle; true when any of them changed.
    bool hoverSegmentsAt(juce::Point<float> point);

    DotMenu dotMenu;
    juce::Label barsLabel;
    juce::Label beatsLabel;
    juce::Label selectionLabel;
    ShownText shownBars;
    ShownText shownBeats;
    ShownText shownSelection;
    juce::Path outerRim;
    juce::Path innerBand;
    std::vector<std::pair<juce::Path, int>> segments;
    std::vector<juce::Rectangle<int>> shownParts; // of each segment, what the disc leaves in view
    std::atomic<float>* selectionValue;
    std::atomic<float>* beatsValue;
    std::atomic<float>* barsValue;
    std::vector<RawValues::Beat> beatValues;
    SegmentColours segmentColours;
    std::vector<segmentStates> states;
    Shown shown;
    bool onGround = true;
    juce::Image idlePicture;
    // Of each segment, where its picture in the playhead's colour sits on the wheel's picture, and the
    // picture.
    std::vector<std::pair<juce::Point<int>, juce::Image>> playingSegments;
    float pictureScale = 1.0f;
    int playingBeat = 0;
    juce::Rectangle<float> wheelArea;
    juce::Rectangle<float> innerDisc;
    juce::Path slash;
    juce::Colour wheelColour;
    juce::Colour slashColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RhythmWheel)
};
