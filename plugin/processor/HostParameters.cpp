/*
 * Turns the list of parameter places into a layout for a value tree state. For each version in
 * turn, createLayout passes over all places, makes a parameter for each host family of that
 * version and hands it to a VersionGroups, which files it under the pattern, a module or a step.
 * Once the pass is done, addTo nests those groups and moves them into the layout, so a version's
 * tree is complete before the next one starts.
 */
#include "processor/HostParameters.h"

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
    // An interval of zero leaves the range continuous, without snapping.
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
    // Module slots count from 0 but beats from 1, so slot 0 beat 1 is entry 0 and slot 1 beat 1 is
    // entry beatSlots.
    return static_cast<std::size_t>(moduleSlot * beatSlots + beatSlot - 1);
}

juce::String moduleNumber(int moduleSlot)
{
    return juce::String(moduleSlot + 1);
}

// The groups of one version's host parameters, each made when its first parameter comes.
class VersionGroups
{
public:
    // Version 1 gets no suffix; version 2 turns the ID "pattern" into "patternv2", while the shown
    // names stay the same.
    explicit VersionGroups(int version) : suffix(version == 1 ? "" : "v" + juce::String(version)) {}

    void add(const ParameterPlace& place, std::unique_ptr<Parameter> parameter)
    {
        const auto r = place.moduleSlot;
        const auto b = place.beatSlot;
        switch (place.family->scope)
        {
        case ParameterFamily::Scope::global:
            made(pattern, "pattern", "Pattern").addChild(std::move(parameter));
            break;
        case ParameterFamily::Scope::perModule:
            made(modules.at(static_cast<size_t>(r)), "module" + moduleNumber(r), "Module " + moduleNumber(r))
                .addChild(std::move(parameter));
            break;
        case ParameterFamily::Scope::perBeat:
            // In version 1, slot 2 beat 5 goes into "module3step5", which addTo later puts inside
            // "module3steps".
            made(steps.at(stepIndex(r, b)), "module" + moduleNumber(r) + "step" + juce::String(b),
                 "Step " + juce::String(b))
                .addChild(std::move(parameter));
            break;
        }
    }

    // The groups that hold parameters, each added whole: adding the parameters one by one would move all
    // those before each time.
    void addTo(juce::AudioProcessorValueTreeState::ParameterLayout& layout)
    {
        std::unique_ptr<Group> moduleValues, moduleSteps;

        for (int r = 0; r < moduleSlots; ++r)
        {
            // A slot that received no parameter is still null and is passed over, so the "Modules"
            // parent is made only when it has a child. Moving the groups out leaves this object
            // empty, so addTo is for one call after the last add.
            if (auto& module = modules[static_cast<size_t>(r)])
                made(moduleValues, "modules", "Modules").addChild(std::move(module));

            std::unique_ptr<Group> stepsOfModule;
            for (int b = 1; b <= beatSlots; ++b)
                if (auto& step = steps[stepIndex(r, b)])
                    made(stepsOfModule, "module" + moduleNumber(r) + "steps", "Module " + moduleNumber(r))
                        .addChild(std::move(step));
            if (stepsOfModule != nullptr)
                made(moduleSteps, "steps", "Steps").addChild(std::move(stepsOfModule));
        }

        // This order is the host's order within a version: pattern values, then modules, then
        // steps.
        for (auto* group : {&pattern, &moduleValues, &moduleSteps})
            if (*group != nullptr)
                layout.add(std::move(*group));
    }

private:
    // The first version's groups keep the IDs hosts know; a later one's are told apart by their version.
    Group& made(std::unique_ptr<Group>& group, const juce::String& id, const juce::String& name) const
    {
        if (group == nullptr)
            group = groupOf(id + suffix, name);
        return *group;
    }

    const juce::String suffix;
    std::unique_ptr<Group> pattern;
    std::array<std::unique_ptr<Group>, moduleSlots> modules;
    // The braces give a size here, since an int cannot convert to a unique_ptr: one null group for
    // each step of each module.
    std::vector<std::unique_ptr<Group>> steps{moduleSlots * beatSlots};
};
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout
HostParameters::createLayout(std::list<std::string>& ids, const std::vector<ParameterPlace>& places)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Made once a family: each attribute set is a copy of the whole set of attributes.
    std::map<const ParameterFamily*, juce::AudioProcessorValueTreeStateParameterAttributes> attributes;

    // The places list the host parameters version by version.
    for (int version = 1; version <= ParameterFamilies::newestVersion(places); ++version)
    {
        VersionGroups groups{version};
        for (const auto& place : places)
        {
            const auto& family = *place.family;
            // Values that are not the host's are skipped, and families of another version are left
            // to that version's own pass.
            if (family.kind != ParameterFamily::Kind::host || family.version != version)
                continue;

            // The key is the family's address, so places share attributes only when they point to
            // the same family object.
            auto found = attributes.find(&family);
            if (found == attributes.end())
                found = attributes.emplace(&family, attributesOf(family)).first;

            groups.add(place, std::make_unique<Parameter>(
                                  juce::ParameterID{place.id, 1},
                                  ParameterFamilies::shownName(family, place.moduleSlot, place.beatSlot),
                                  rangeOf(family), family.defaultFor(place.moduleSlot), found->second));
            ids.push_back(place.id);
        }
        groups.addTo(layout);
    }
    return layout;
}
