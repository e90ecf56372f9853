// Writes the editor's fixed artwork (captions, the word Sustain, icons) as path strings, each fitted
// to the box where the editor draws it. Run once; its output is kept in plugin/look/ArtworkPaths.h so the
// editor looks the same whatever fonts a machine has.
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <utility>

namespace
{
juce::Path fitted(juce::Path path, juce::Rectangle<float> box)
{
    path.applyTransform(path.getTransformToScaleToFit(box, false));
    return path;
}

juce::Path text(const juce::String& words, const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, words, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath(path);
    return path;
}

juce::Path text(const juce::String& words, bool bold)
{
    return text(words, juce::Font{"DejaVu Sans", 40.0f, bold ? juce::Font::bold : juce::Font::plain});
}

// Two arrows chasing each other around a circle.
juce::Path cycleIcon()
{
    constexpr float radius = 10.0f;
    constexpr float pi = juce::MathConstants<float>::pi;
    juce::Path outline;

    for (const float start : {0.15f * pi, 1.15f * pi})
    {
        juce::Path arc;
        arc.addCentredArc(0.0f, 0.0f, radius, radius, 0.0f, start, start + 0.7f * pi, true);
        juce::PathStrokeType(2.6f).createStrokedPath(arc, arc);
        outline.addPath(arc);

        const auto tip = juce::Point<float>(0.0f, -radius).rotatedAboutOrigin(start + 0.85f * pi);
        const auto base = juce::Point<float>(0.0f, -radius).rotatedAboutOrigin(start + 0.7f * pi);
        const auto across = (base.toFloat() / radius) * 3.2f;
        outline.addTriangle(tip, base + across, base - across);
    }

    return outline;
}

juce::Path stroked(const juce::Path& outline, float thickness)
{
    juce::Path result;
    juce::PathStrokeType(thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::square)
        .createStrokedPath(result, outline);
    return result;
}

// An open rectangle whose top edge runs left into a left-pointing arrowhead.
juce::Path loopBackArrow()
{
    juce::Path line;
    line.startNewSubPath(3.0f, 2.0f);
    line.lineTo(9.0f, 2.0f);
    line.lineTo(9.0f, 9.0f);
    line.lineTo(0.5f, 9.0f);
    line.lineTo(0.5f, 4.5f);
    auto outline = stroked(line, 0.75f);
    outline.addTriangle(0.0f, 2.0f, 3.5f, 0.0f, 3.5f, 4.0f);
    return outline;
}

// Two overlapping rounded squares, the front one entered from the left by a right-pointing arrow.
juce::Path duplicateSymbol()
{
    juce::Path squares;
    squares.addRoundedRectangle(3.0f, 0.0f, 6.0f, 6.0f, 1.0f);
    squares.addRoundedRectangle(1.5f, 3.5f, 6.0f, 6.0f, 1.0f);
    auto outline = stroked(squares, 0.75f);
    juce::Path shaft;
    shaft.startNewSubPath(0.0f, 6.5f);
    shaft.lineTo(3.5f, 6.5f);
    outline.addPath(stroked(shaft, 0.75f));
    outline.addTriangle(5.0f, 6.5f, 3.2f, 5.2f, 3.2f, 7.8f);
    return outline;
}

// A filled page with its top-right corner folded.
juce::Path documentSymbol()
{
    juce::Path page;
    page.startNewSubPath(0.0f, 0.0f);
    page.lineTo(5.5f, 0.0f);
    page.lineTo(8.0f, 2.5f);
    page.lineTo(8.0f, 10.0f);
    page.lineTo(0.0f, 10.0f);
    page.closeSubPath();
    page.startNewSubPath(5.5f, 0.6f);
    page.lineTo(5.5f, 2.5f);
    page.lineTo(7.4f, 2.5f);
    page.closeSubPath();
    page.setUsingNonZeroWinding(false);
    return page;
}

// A filled square with its top-right corner cut, a label slot near the top and a round hub near the bottom.
juce::Path floppySymbol()
{
    juce::Path disk;
    disk.startNewSubPath(0.0f, 0.0f);
    disk.lineTo(7.5f, 0.0f);
    disk.lineTo(9.0f, 1.5f);
    disk.lineTo(9.0f, 9.0f);
    disk.lineTo(0.0f, 9.0f);
    disk.closeSubPath();
    disk.addRectangle(2.0f, 0.8f, 4.5f, 2.2f);
    disk.addEllipse(3.0f, 4.8f, 3.0f, 3.0f);
    disk.setUsingNonZeroWinding(false);
    return disk;
}

// A small keyboard: three white keys in an outline, two black keys between them.
juce::Path keyboardSymbol()
{
    juce::Path keys;
    keys.addRoundedRectangle(0.0f, 0.0f, 12.0f, 10.0f, 1.0f);
    for (const float x : {4.0f, 8.0f})
    {
        keys.startNewSubPath(x, 6.0f);
        keys.lineTo(x, 10.0f);
    }
    auto outline = stroked(keys, 0.8f);
    outline.addRectangle(2.7f, 0.0f, 2.6f, 6.0f);
    outline.addRectangle(6.7f, 0.0f, 2.6f, 6.0f);
    return outline;
}

// A die showing five: a rounded square and its pips.
juce::Path diceSymbol()
{
    juce::Path face;
    face.addRoundedRectangle(0.0f, 0.0f, 10.0f, 10.0f, 2.0f);
    auto outline = stroked(face, 0.9f);
    for (const auto& [x, y] : {std::pair{2.8f, 2.8f}, {7.2f, 2.8f}, {5.0f, 5.0f}, {2.8f, 7.2f}, {7.2f, 7.2f}})
        outline.addEllipse(x - 0.95f, y - 0.95f, 1.9f, 1.9f);
    return outline;
}

// Text at the size `reference` is drawn at in a caption whose top is at `top` and which is `height` tall,
// centred on `centreX` and sharing its baseline, so two captions of one size line up.
juce::Path besideCaption(const juce::Path& words, const juce::Path& reference, float centreX, float top,
                         float height)
{
    const auto scale = height / reference.getBounds().getHeight();
    const auto baseline = top - reference.getBounds().getY() * scale;
    auto path = words;
    path.applyTransform(juce::AffineTransform::scale(scale).translated(
        centreX - path.getBounds().getCentreX() * scale, baseline));
    return path;
}

// Scaled to `height` at its own proportions, centred on `centreX`, its top at `top`.
juce::Path centred(juce::Path path, float centreX, float top, float height)
{
    const auto bounds = path.getBounds();
    const float width = bounds.getWidth() * height / bounds.getHeight();
    return fitted(path, {centreX - width / 2.0f, top, width, height});
}

void print(const char* name, const juce::Path& path)
{
    std::cout << "inline const char* const " << name << " =\n    \"" << path.toString().toStdString()
              << "\";\n\n";
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;

    // JUCE draws a missing font with another one, which would change the artwork without a word.
    const auto installed = juce::Font::findAllTypefaceNames();
    for (const char* family : {"DejaVu Sans", "Z003"})
        if (!installed.contains(family))
        {
            std::cerr << "quorvin-glyphs: the font " << family
                      << " is not installed (Debian: fonts-dejavu-core, fonts-urw-base35)\n";
            return 1;
        }

    // Said to be generated, and left as written by clang-format (CI's formatting check among its runs).
    std::cout << "// Generated by tools/glyphs: build/tools/quorvin-glyphs > plugin/look/ArtworkPaths.h\n"
                 "// clang-format off\n"
                 "#pragma once\n\n"
                 "// Path strings for juce::Path::restoreFromString, in the coordinates of the component\n"
                 "// that draws them.\n"
                 "namespace ArtworkPaths\n{\n";
    print("octaveCaption", fitted(text("OCTAVE", true), {4.25f, 23.12f, 37.56f, 6.72f}));
    print("semitoneCaption", fitted(text("SEMITONE", true), {1.20f, 23.12f, 47.02f, 6.72f}));
    print("sustainWord", fitted(text("Sustain", false), {76.3f, 6.4f, 41.3f, 9.3f}));
    print("addCaption", fitted(text("ADD", true), {91.3f, 117.1f, 33.0f, 10.9f}));
    print("cycleIcon", fitted(cycleIcon(), {62.06f, 5.5f, 8.0f, 11.0f}));
    print("loopBackArrow", fitted(loopBackArrow(), {7.1f, 8.1f, 9.8f, 9.4f}));
    print("duplicateSymbol", fitted(duplicateSymbol(), {8.0f, 8.0f, 9.0f, 10.0f}));
    print("documentSymbol", fitted(documentSymbol(), {15.75f, 7.5f, 8.0f, 10.0f}));
    print("fileCaption", fitted(text("File", false), {30.7f, 7.9f, 18.5f, 9.2f}));
    print("floppySymbol", fitted(floppySymbol(), {7.75f, 8.0f, 9.0f, 9.0f}));
    print("saveAsCaption", fitted(text("Save As", false), {22.4f, 8.2f, 44.8f, 8.9f}));
    print("syncCaption", centred(text("Sync", false), 20.0f, 7.9f, 11.6f));
    print("fillCaption", besideCaption(text("Fill", false), text("Sync", false), 18.0f, 7.9f, 11.6f));
    print("diceSymbol", diceSymbol());
    print("allCaption", centred(text("ALL", true), 15.0f, 6.7f, 6.6f));
    print("keyboardSymbol", fitted(keyboardSymbol(), {6.0f, 7.5f, 12.0f, 10.0f}));
    print("productWordmark", fitted(text("Quorvin", true), {61.2f, 34.8f, 89.4f, 23.3f}));
    print("makerWordmark", fitted(text("Brackenhollow", juce::Font{"Z003", "Medium Italic", 40.0f}),
                                  {760.9f, 27.9f, 187.1f, 31.2f}));
    std::cout << "} // namespace ArtworkPaths\n";
    return 0;
}
