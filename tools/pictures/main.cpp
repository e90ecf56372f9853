// quorvin-pictures: draws the window as the README shows it and writes the pictures into a folder (on a
// virtual display where there is none):
//     xvfb-run -a build/tools/quorvin-pictures docs
// window-default.png: a new instance; window-six-modules-scrolled.png: six modules, the row scrolled;
// window-accents.png: accented and shortened steps, a rest, a paged step row, a step an octave up, and steps
// left to chance or to a condition.

#include "engine/ParameterIds.h"
#include "engine/StepDecision.h"
#include "engine/qvMidiMessage.h"
#include "processor/PluginProcessor.h"

#include <functional>
#include <iostream>

namespace
{
namespace Ids = ParameterIds;

struct Picture
{
    const char* name;
    std::function<void(QuorvinAudioProcessor&)> pattern;
    int scrolledBy = 0;
};

void store(QuorvinAudioProcessor& processor, const std::string& id, float value)
{
    processor.getValueTreeState().getRawParameterValue(id)->store(value);
}

void sixModules(QuorvinAudioProcessor& processor)
{
    store(processor, Ids::numberOfModules, 6.0f);
    for (int slot = 3; slot < 6; ++slot)
        store(processor, Ids::module(Ids::moduleTurnedOn, slot), 1.0f);
}

// Loud and long first and third steps in the first module, the first played at a chance of 75 % and the
// fourth every second pass; a six-step second module with a rest and a step at 40 %; twelve steps in the
// third, paged, the first an octave up.
void accents(QuorvinAudioProcessor& processor)
{
    const std::pair<int, float> steps[] = {{127, 0.9f}, {45, 0.25f}, {110, 0.6f}, {45, 0.25f}};
    for (int beat = 1; beat <= 4; ++beat)
    {
        store(processor, Ids::beat(Ids::velocity, 0, beat),
              qvMidiMessage::velocityFor(steps[beat - 1].first));
        store(processor, Ids::beat(Ids::noteLength, 0, beat), steps[beat - 1].second);
    }
    store(processor, Ids::module(Ids::numberOfBeats, 1), 6.0f);
    store(processor, Ids::module(Ids::selectionOfBeats, 1), 6.0f);
    for (int beat = 1; beat <= 6; ++beat)
        store(processor, Ids::beat(Ids::velocity, 1, beat),
              qvMidiMessage::velocityFor(beat % 3 == 1 ? 120 : 70));
    store(processor, Ids::beat(Ids::velocity, 1, 5), 0.0f);
    store(processor, Ids::module(Ids::numberOfBeats, 2), 12.0f);
    store(processor, Ids::module(Ids::selectionOfBeats, 2), 12.0f);
    store(processor, Ids::beat(Ids::octave, 2, 1), 1.0f);

    processor.rawValueOf(Ids::beat(Ids::chance, 0, 1))->store(75.0f);
    processor.rawValueOf(Ids::beat(Ids::condition, 0, 4))
        ->store(static_cast<float>(StepDecision::codeOf({2, 2})));
    processor.rawValueOf(Ids::beat(Ids::chance, 1, 3))->store(40.0f);
}

juce::Component* withId(juce::Component& parent, const juce::String& id)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getComponentID() == id)
            return child;
        if (auto* deeper = withId(*child, id))
            return deeper;
    }
    return nullptr;
}

bool draw(const Picture& picture, const juce::File& folder)
{
    QuorvinAudioProcessor processor;
    if (picture.pattern)
        picture.pattern(processor);

    // The window is made from the values stored above, and drawn without being shown.
    std::unique_ptr<juce::AudioProcessorEditor> editor{processor.createEditor()};
    editor->setVisible(true);
    if (auto* viewport = dynamic_cast<juce::Viewport*>(withId(*editor, "viewport")))
        viewport->setViewPosition(picture.scrolledBy, 0);

    const auto file = folder.getChildFile(juce::String(picture.name) + ".png");
    file.deleteFile();
    juce::FileOutputStream out{file};
    const auto written =
        out.openedOk() && juce::PNGImageFormat().writeImageToStream(
                              editor->createComponentSnapshot(editor->getLocalBounds()), out);
    return written;
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: quorvin-pictures FOLDER\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    if (!folder.createDirectory())
    {
        std::cerr << "cannot make " << folder.getFullPathName() << "\n";
        return 1;
    }

    const Picture pictures[] = {
        {"window-default", nullptr},
        {"window-six-modules-scrolled", sixModules, 300},
        {"window-accents", accents},
    };
    for (const auto& picture : pictures)
    {
        if (!draw(picture, folder))
        {
            std::cerr << "cannot write " << picture.name << ".png in " << folder.getFullPathName() << "\n";
            return 1;
        }
        std::cout << folder.getChildFile(juce::String(picture.name) + ".png").getFullPathName() << "\n";
    }
    return 0;
}
