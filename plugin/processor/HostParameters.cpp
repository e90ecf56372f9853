/*
 * Builds the parameter layout in three stages: empty module and step groups, then a walk over the
 * parameter table that drops each parameter into its group, then the assembly of those groups into
 * one tree. Groups are found by slot number during the walk, so they must all exist before it
 * starts and be moved into their parents after it ends. The same walk records the parameter IDs.
 */
#include "processor/HostParameters.h"

#include "engine/ParameterFamilies.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace
{
using Group = juce::AudioProcessorParameterGroup;
using Parameter = juce::AudioProcessorValueTreeState::Parameter;
constexpr int moduleSlots = ProjectSettings::numberOfModuleSlots;
constexpr int beatSlots = ProjectSettings::numberOfBeatSlots;

juce::NormalisableRange<float> rangeOf(const ParameterFamily& family)
{
    // An interval of zero or less gives a continuous range without steps.
    if (family.interval > 0.0f)
        return {family.minimum, family.maximum, family.interval};
    return {family.minimum, family.maximum};
}

juce::AudioProcessorValueTreeStateParameterAttributes attributesOf(const ParameterFamily& family)
{
    return juce::AudioProcessorValueTreeStateParameterAttributes()
        .withLabel(family.name())
        .withMeta(false)
        .withAutomatable(family.automatable)
        .withDiscrete(family.discrete)
        .withCategory(juce::AudioProcessorParameter::genericParameter)
        .withBoolean(family.boolean);
}

std::unique_ptr<Group> groupOf(const juce::String& id, const juce::String& name)
{
    return std::make_unique<Group>(id, name, "|");
}

// A step's place in the list of every module's steps.
std::size_t stepIndex(int moduleSlot, int beatSlot)
{
    // Module slots count from 0 but beat slots from 1, hence the -1: module 0 step 1 is at 0, and
    // module 1 step 1 is at beatSlots, right after module 0's last step.
    return static_cast<std::size_t>(moduleSlot * beatSlots + beatSlot - 1);
}

juce::String moduleNumber(int moduleSlot)
{
    return juce::String(moduleSlot + 1);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout HostParameters::createLayout(std::list<std::string>& ids)
{
    auto pattern = groupOf("pattern", "Pattern");
    std::array<std::unique_ptr<Group>, moduleSlots> modules;
    std::vector<std::unique_ptr<Group>> steps(moduleSlots * beatSlots);

    for (int r = 0; r < moduleSlots; ++r)
    {
        modules[static_cast<size_t>(r)] = groupOf("module" + moduleNumber(r), "Module " + moduleNumber(r));
        for (int b = 1; b <= beatSlots; ++b)
            steps[stepIndex(r, b)] =
                groupOf("module" + moduleNumber(r) + "step" + juce::String(b), "Step " + juce::String(b));
    }

    // Made once a family: each attribute set is a copy of the whole set of attributes.
    std::map<const ParameterFamily*, juce::AudioProcessorValueTreeStateParameterAttributes> attributes;

    ParameterFamilies::forEachParameterInPlace(
        [&](const ParameterFamily& family, const std::string& id, int moduleSlot, int beatSlot)
        {
            // Keyed by the family's address, so it relies on the walk passing the same object for
            // every parameter of a family.
            auto found = attributes.find(&family);
            if (found == attributes.end())
                found = attributes.emplace(&family, attributesOf(family)).first;

            // The 1 is JUCE's version hint for the parameter, which is separate from its ID.
            auto parameter = std::make_unique<Parameter>(
                juce::ParameterID{id, 1}, ParameterFamilies::shownName(family, moduleSlot, beatSlot),
                rangeOf(family), family.defaultFor(moduleSlot), found->second);
            // The scope decides which slot numbers are used: none for global, the module's for
            // perModule, both for perBeat. The at() calls throw on a slot outside the lists
            // instead of writing past them.
            switch (family.scope)
            {
            case ParameterFamily::Scope::global:
                pattern->addChild(std::move(parameter));
                break;
            case ParameterFamily::Scope::perModule:
                modules.at(static_cast<size_t>(moduleSlot))->addChild(std::move(parameter));
                break;
            case ParameterFamily::Scope::perBeat:
                steps.at(stepIndex(moduleSlot, beatSlot))->addChild(std::move(parameter));
                break;
            }
            ids.push_back(id);
        });

    auto moduleValues = groupOf("modules", "Modules");
    auto moduleSteps = groupOf("steps", "Steps");

    for (int r = 0; r < moduleSlots; ++r)
    {
        // Moving leaves a null pointer in the list, so nothing may be added to a group through
        // modules or steps from here on.
        moduleValues->addChild(std::move(modules[static_cast<size_t>(r)]));

        // The ID ends in "steps" to stay distinct from the module's own group: slot 0 gives
        // "module1" there, "module1steps" here and "module1step1" for its first step.
        auto stepsOfModule = groupOf("module" + moduleNumber(r) + "steps", "Module " + moduleNumber(r));
        for (int b = 1; b <= beatSlots; ++b)
            stepsOfModule->addChild(std::move(steps[stepIndex(r, b)]));
        moduleSteps->addChild(std::move(stepsOfModule));
    }

    // Three groups added at once: the layout reserves room for each addition exactly, so adding the
    // parameters one by one would move all those before each time.
    return {std::move(pattern), std::move(moduleValues), std::move(moduleSteps)};
}
