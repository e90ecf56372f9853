#include "modules/RhythmWheel.h"

#include "engine/ParameterFamilies.h"
#include "engine/ProjectSettings.h"
#include "engine/StepDecision.h"
#include "look/LabelStyle.h"
#include "look/Palette.h"
#include "modules/StoredValues.h"
#include "modules/WindowCommands.h"
#include "modules/WindowEdits.h"

#include <cmath>

namespace
{
constexpr float centre = 96.5f;
// The disc in the middle covers the segments' inner part; the rim their outer edge.
constexpr float discRadius = 65.5f;
constexpr float rimInnerRadius = 87.5f;
// π is taken as 3.14 here, so the segments sit exactly where the wheel has always drawn them.
constexpr float fullTurn = 2.0f * 3.14f;
// A varying step's dot: its centre's distance from the wheel's centre, and its size.
constexpr float markRadius = 80.0f;
constexpr float markSize = 5.0f;

// A ring around the wheel's centre: the outer circle clockwise and the inner one counter-clockwise, so the
// non-zero winding rule leaves the inner disc out.
juce::Path ring(float outerRadius, float innerRadius)
{
    juce::Path path;
    path.addCentredArc(centre, centre, outerRadius, outerRadius, 0.0f, 0.0f,
                       juce::MathConstants<float>::twoPi, true);
    path.closeSubPath();
    path.addCentredArc(centre, centre, innerRadius, innerRadius, 0.0f, juce::MathConstants<float>::twoPi,
                       0.0f, true);
    path.closeSubPath();
    return path;
}

// Any base other than the first two yields the selection family. The label callbacks keep the
// returned reference, so it must name a lasting object and not a temporary.
const ParameterFamily& familyOf(const std::string& base)
{
    if (base == ParameterIds::numberOfBars)
        return ParameterFamilies::numberOfBars;
    if (base == ParameterIds::numberOfBeats)
        return ParameterFamilies::numberOfBeats;
    return ParameterFamilies::selectionOfBeats;
}
} // namespace

RhythmWheel::SegmentColours::SegmentColours()
    : offColour(Palette::hoverGreen), onColour(Palette::selectionGreen), offHoverColour(Palette::panelGreen),
      onHoverColour(Palette::toggleGreen), markedColour(Palette::deepGreen)
{
}

RhythmWheel::RhythmWheel(juce::AudioProcessorValueTreeState& parameters, int slot)
    : outerRim(ring(centre, rimInnerRadius)), innerBand(ring(discRadius, 26.2f)),
      wheelArea(0.0f, 0.0f, 193.0f, 193.0f),
      innerDisc(centre - discRadius, centre - discRadius, 2.0f * discRadius, 2.0f * discRadius),
      wheelColour(Palette::ink), slashColour(Palette::white)
{
    slash.addQuadrilateral(101.662f, 77.654f, 96.745f, 95.924f, 93.258f, 95.924f, 98.175f, 77.654f);

    const auto stored = storedValuesOf(parameters);

    beatValues = RawValues::beats(stored, slot);
    states.assign(beatValues.size(), idle);

    const auto moduleValues = RawValues::module(stored, slot);
    beatsValue = moduleValues.numberOfBeats;
    barsValue = moduleValues.numberOfBars;
    selectionValue = moduleValues.selectionOfBeats;

    setComponentID("wheel");
    dotMenu.setComponentID("dotMenu");
    addAndMakeVisible(dotMenu);
    setUpLabel(beatsLabel, beatsValue, juce::String(beatsValue->load()), 25.0f,
               juce::Justification::centredLeft, ParameterIds::numberOfBeats);
    setUpLabel(selectionLabel, selectionValue, juce::String(selectionValue->load()), 25.0f,
               juce::Justification::centredRight, ParameterIds::selectionOfBeats);
    setUpLabel(barsLabel, barsValue, formatBarString(barsValue->load()), 15.0f, juce::Justification::centred,
               ParameterIds::numberOfBars);
    showStoredPattern();
    resized();
}

RhythmWheel::~RhythmWheel() = default;

void RhythmWheel::setUpLabel(juce::Label& label, std::atomic<float>* value, const juce::String& text,
                             float fontHeight, juce::Justification justification,
                             const std::string& familyBase)
{
    label.setComponentID(familyBase);
    addAndMakeVisible(label);
    label.setText(text, juce::dontSendNotification);
    label.setFont(juce::Font(fontHeight, juce::Font::plain));
    label.setJustificationType(justification);
    label.setColour(juce::Label::textColourId, Palette::white);
    label.setColour(juce::Label::textWhenEditingColourId, Palette::white);
    label.setColour(juce::Label::outlineWhenEditingColourId, Palette::ink);
    LabelStyle::typedOnClick(label, justification);

    // A typed count is clamped into its parameter's range: nothing divides by zero, no 33rd segment exists,
    // and the count reads back the same after a save and reload.
    const bool isBars = familyBase == ParameterIds::numberOfBars;
    const bool isSelection = familyBase == ParameterIds::selectionOfBeats;
    const auto& family = familyOf(familyBase);

    label.onTextChange = [this, &label, value, &family, isBars, isSelection]
    {
        const auto count = family.clamp(label.getText().getFloatValue());
        WindowEdits::store(*this, *value, count);
        label.setText(isBars ? formatBarString(count) : juce::String(count), juce::dontSendNotification);

        if (isSelection)
        {
            WindowCommands::send(*this, WindowCommand::rebuildStepRow);
            refresh();
        }
    };
}

void RhythmWheel::resized()
{
    dotMenu.setBounds(169, 0, 23, 23);
    // Each count's box is as tall as its font, so what is typed shows whole; the text sits where it always
    // has.
    barsLabel.setBounds(36, 101, 122, 18);
    beatsLabel.setBounds(102, 74, 50, 26);
    selectionLabel.setBounds(43, 74, 50, 26);
    layOutSegments();
    redraw();
}

// The wheel is copied from pictures of it, drawn again only when what it shows changes: the playhead moving
// from one segment to the next draws no path, only the playing segment's picture over the idle wheel.
void RhythmWheel::paint(juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (!idlePicture.isValid() || scale != pictureScale)
    {
        pictureScale = scale;
        idlePicture = onGround ? standingOnTheGround(picture(false)) : picture(false);
        playingSegments.clear();
    }
    const auto toWheel = juce::AffineTransform::scale(
        static_cast<float>(getWidth()) / static_cast<float>(idlePicture.getWidth()),
        static_cast<float>(getHeight()) / static_cast<float>(idlePicture.getHeight()));
    const auto clip = g.getClipBounds();

    // Only what the clip leaves of the wheel's picture: the renderer walks every row of the image it is
    // given, and a playhead step asks for a few rows of a segment.
    const auto part = clip.toFloat()
                          .transformedBy(toWheel.inverted())
                          .getSmallestIntegerContainer()
                          .expanded(1)
                          .getIntersection(idlePicture.getBounds());
    if (!part.isEmpty())
        g.drawImageTransformed(
            idlePicture.getClippedImage(part),
            juce::AffineTransform::translation(part.getPosition().toFloat()).followedBy(toWheel));

    const auto playing = static_cast<std::size_t>(playingBeat - 1);
    if (playingBeat > 0 && playing < shownParts.size() && shownParts[playing].intersects(clip))
    {
        if (playingSegments.empty())
            drawPlayingSegments();

        const auto& [at, segment] = playingSegments[playing];
        g.drawImageTransformed(segment, juce::AffineTransform::translation(at.toFloat()).followedBy(toWheel));
    }
}

// Each segment in the playhead's colour, cut from the playhead's picture along the segment's own edge, over
// what of the wheel shows of it.
void RhythmWheel::drawPlayingSegments()
{
    const auto playhead = picture(true);
    for (const auto& [slice, index] : segments)
    {
        const auto part = (shownParts[static_cast<std::size_t>(index)].toFloat() * pictureScale)
                              .getSmallestIntegerContainer()
                              .getIntersection(playhead.getBounds());
        juce::Image segment{juce::Image::ARGB, juce::jmax(1, part.getWidth()),
                            juce::jmax(1, part.getHeight()), true};
        juce::Graphics g{segment};
        g.addTransform(juce::AffineTransform::translation(-part.getPosition().toFloat()));
        g.reduceClipRegion(slice, juce::AffineTransform::scale(pictureScale));
        g.drawImageAt(playhead, 0, 0);
        playingSegments.emplace_back(part.getPosition(), std::move(segment));
    }
}

void RhythmWheel::standOnGround(bool shouldStandOnGround)
{
    if (onGround == shouldStandOnGround)
        return;

    onGround = shouldStandOnGround;
    redraw();
}

// The picture over the window's ground, as the window shows it, in an image with no alpha: the renderer
// copies its rows where it blends those of a picture with alpha.
juce::Image RhythmWheel::standingOnTheGround(const juce::Image& image)
{
    juce::Image ground{juce::Image::RGB, image.getWidth(), image.getHeight(), false};
    juce::Graphics g{ground};
    g.fillAll(Palette::windowGround);
    g.drawImageAt(image, 0, 0);
    return ground;
}

juce::Image RhythmWheel::picture(bool allPlaying) const
{
    const auto width = juce::roundToInt(static_cast<float>(getWidth()) * pictureScale);
    const auto height = juce::roundToInt(static_cast<float>(getHeight()) * pictureScale);
    juce::Image image{juce::Image::ARGB, juce::jmax(1, width), juce::jmax(1, height), true};
    juce::Graphics g{image};
    g.addTransform(juce::AffineTransform::scale(pictureScale));

    g.setOpacity(1.0f);
    g.setColour(wheelColour);
    g.fillEllipse(wheelArea);

    for (const auto& [slice, index] : segments)
    {
        g.setColour(allPlaying ? Palette::playhead : idleColour(index));
        g.setOpacity(1.0f);
        g.fillPath(slice);
    }

    g.setColour(wheelColour);
    for (int index = 0; index < shown.count; ++index)
        if (shown.varies[static_cast<std::size_t>(index)])
            g.fillEllipse(markOf(index));

    g.fillPath(outerRim);
    g.fillEllipse(innerDisc);
    g.setColour(slashColour);
    g.fillPath(slash);
    return image;
}

void RhythmWheel::redraw()
{
    idlePicture = {};
    playingSegments.clear();
    repaint();
}

void RhythmWheel::layOutSegments()
{
    constexpr float gap = 0.02f * fullTurn;

    const auto centrePoint = getLocalBounds().getCentre().toFloat();
    const auto radius = centrePoint.x;
    const auto span = fullTurn / static_cast<float>(juce::jmax(1, shown.count));

    // Many segments keep half their span, so every one of them can be seen and clicked.
    const auto edge = juce::jmin(gap, span / 4.0f);

    segments.clear();
    shownParts.clear();
    playingSegments.clear();

    for (int i = 0; i < shown.count; ++i)
    {
        const auto turn = static_cast<float>(i) * span;
        juce::Path slice;
        slice.addCentredArc(centrePoint.x, centrePoint.y, radius, radius, turn, edge, span - edge, true);
        slice.lineTo(centrePoint);
        slice.closeSubPath();
        segments.emplace_back(std::move(slice), i);

        // Out to the wheel's own soft edge, where the rim drawn over the segment does not cover it whole, and
        // a pixel into the disc's.
        juce::Path band;
        band.addCentredArc(centrePoint.x, centrePoint.y, radius + 1.0f, radius + 1.0f, turn, edge,
                           span - edge, true);
        band.addCentredArc(centrePoint.x, centrePoint.y, discRadius - 1.0f, discRadius - 1.0f, turn,
                           span - edge, edge);
        shownParts.push_back(band.getBounds().getSmallestIntegerContainer().expanded(1));
    }
}

juce::Rectangle<float> RhythmWheel::markOf(int index) const
{
    const auto angle =
        (static_cast<float>(index) + 0.5f) * fullTurn / static_cast<float>(juce::jmax(1, shown.count));
    const auto centrePoint = getLocalBounds().getCentre().toFloat();
    const juce::Point<float> at{centrePoint.x + markRadius * std::sin(angle),
                                centrePoint.y - markRadius * std::cos(angle)};
    return juce::Rectangle<float>(markSize, markSize).withCentre(at);
}

void RhythmWheel::setPlayingBeat(int beat)
{
    if (beat == playingBeat)
        return;

    const auto changed = playheadArea(playingBeat, beat);
    playingBeat = beat;
    if (!changed.isEmpty())
        repaint(changed);
}

// Only what shows of the two segments whose colour changes is drawn again, as one area: the window system
// clears and uploads each area it is asked for on its own, and the two segments are neighbours.
juce::Rectangle<int> RhythmWheel::playheadArea(int from, int to) const
{
    juce::Rectangle<int> area;
    for (const auto number : {from, to})
        if (const auto index = static_cast<std::size_t>(number - 1); number > 0 && index < shownParts.size())
            area = area.getUnion(shownParts[index]);
    return area;
}

juce::Colour RhythmWheel::getSegmentColour(int index) const
{
    return index + 1 == playingBeat ? Palette::playhead : idleColour(index);
}

juce::Colour RhythmWheel::idleColour(int index) const
{
    const auto i = static_cast<std::size_t>(index);
    const bool on = shown.on[i];

    switch (states[i])
    {
    case hovered:
        return on ? segmentColours.onHoverColour : segmentColours.offHoverColour;
    case marked:
        return segmentColours.markedColour;
    case idle:
        break;
    }
    return on ? segmentColours.onColour : segmentColours.offColour;
}

// True on the two rings from radius 26.2 to 65.5 and from 87.5 to 96.5. The slice paths run on
// beneath them, so without this test a click there would switch a beat.
bool RhythmWheel::isInDeadZone(juce::Point<float> point) const
{
    return innerBand.contains(point, 1.0f) || outerRim.contains(point, 1.0f);
}

// Gives -1 in the gaps between slices and before the first paint. It ignores the dead zone, which
// callers test for themselves.
int RhythmWheel::segmentAt(juce::Point<float> point) const
{
    for (const auto& [slice, index] : segments)
        if (slice.contains(point, 1.0f))
            return index;
    return -1;
}

bool RhythmWheel::hoverSegmentsAt(juce::Point<float> point)
{
    const bool deadZone = isInDeadZone(point);
    bool changed = false;

    for (const auto& [slice, index] : segments)
    {
        auto& state = states[static_cast<std::size_t>(index)];
        const auto now = !deadZone && slice.contains(point, 1.0f) ? hovered : idle;
        changed = changed || state != now;
        state = now;
    }
    return changed;
}

void RhythmWheel::mouseMove(const juce::MouseEvent& event)
{
    if (hoverSegmentsAt(event.getMouseDownPosition().toFloat()))
        redraw();
}

void RhythmWheel::mouseExit(const juce::MouseEvent&)
{
    for (const auto& segment : segments)
        states[static_cast<std::size_t>(segment.second)] = idle;
    redraw();
}

void RhythmWheel::mouseDown(const juce::MouseEvent& event)
{
    const auto point = event.getMouseDownPosition().toFloat();

    if (isInDeadZone(point))
        return;

    const auto index = segmentAt(point);
    if (index < 0)
        return;

    const auto i = static_cast<std::size_t>(index);

    if (event.mods.isShiftDown() || event.mods.isCtrlDown())
    {
        states[i] = marked;
    }
    else
    {
        auto& on = *beatValues[i].beatOnOff;
        WindowEdits::store(*this, on, on.load() == 0.0f ? 1.0f : 0.0f);
        showStoredPattern();
        states[i] = hovered;
    }
    redraw();
}

// Dragging switches no beats: the position tested is where the press began, and the most that
// follows is a repaint.
void RhythmWheel::mouseDrag(const juce::MouseEvent& event)
{
    const auto point = event.getMouseDownPosition().toFloat();

    if (!isInDeadZone(point) && segmentAt(point) >= 0)
        repaint();
}

void RhythmWheel::mouseUp(const juce::MouseEvent& event)
{
    const auto point = event.getMouseDownPosition().toFloat();

    if (isInDeadZone(point))
        return;

    if (hoverSegmentsAt(point))
        redraw();
}

void RhythmWheel::updateText()
{
    // Each value is loaded once, so the number compared and the text made from it agree even if
    // the stored value changes meanwhile.
    const auto selection = selectionValue->load();
    const auto beats = beatsValue->load();
    const auto bars = barsValue->load();
    shownSelection.show(selectionLabel, {selection}, [selection] { return juce::String(selection); });
    shownBeats.show(beatsLabel, {beats}, [beats] { return juce::String(beats); });
    shownBars.show(barsLabel, {bars}, [bars] { return formatBarString(bars); });
}

RhythmWheel::Shown RhythmWheel::storedPattern() const
{
    Shown stored;
    stored.count =
        juce::jlimit(1, ProjectSettings::numberOfBeatSlots, static_cast<int>(selectionValue->load()));
    for (std::size_t i = 0; i < static_cast<std::size_t>(stored.count); ++i)
    {
        const auto& beat = beatValues[i];
        stored.on[i] = beat.beatOnOff->load() != 0.0f;
        stored.varies[i] = ParameterFamilies::chance.clamp(beat.chance->load()) < 100.0f ||
                           StepDecision::legalCondition(beat.condition->load()) != StepDecision::always;
    }
    return stored;
}

bool RhythmWheel::showStoredPattern()
{
    const auto stored = storedPattern();
    if (stored == shown)
        return false;

    const bool countChanged = stored.count != shown.count;
    shown = stored;
    if (countChanged)
        layOutSegments();
    return true;
}

void RhythmWheel::refresh()
{
    updateText();

    if (showStoredPattern())
        redraw();
}

juce::String RhythmWheel::formatBarString(float bars)
{
    return juce::String(bars) + (bars == 1.0f ? " bar" : " bars");
}
