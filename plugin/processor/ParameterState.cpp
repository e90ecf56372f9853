/*
 * Builds a table from parameter ID to family, raw value and host parameter in the constructor,
 * then moves values between state trees and raw values through it. Outwards, writeRawValuesInto()
 * refreshes the entries a tree already has. Inwards, makeLegal() has to run before store(), which
 * stores what it finds without checking ranges. The raw values are atomics held by pointer, so
 * they must outlive this object.
 */
#include "processor/ParameterState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <string_view>

const juce::Identifier ParameterState::stateType{"state"};
const juce::Identifier ParameterState::parameterType{"PARAM"};
const juce::Identifier ParameterState::formatProperty{"format"};

namespace
{
const juce::Identifier idProperty{"id"};
const juce::Identifier valueProperty{"value"};

// A family's default, or for a drawn one (the seed) a new whole value of its range.
double startingValue(const ParameterFamily& family, int moduleSlot)
{
    if (family.defaultRule != ParameterFamily::DefaultRule::drawn)
        return static_cast<double>(family.defaultFor(moduleSlot));

    std::random_device device;
    // Both ends count, hence the added one: a range of 0 to 9 gives a span of 10 and remainders 0
    // to 9.
    const auto span = static_cast<std::uint32_t>(family.maximum - family.minimum) + 1U;
    return static_cast<double>(family.minimum) + static_cast<double>(device() % span);
}
} // namespace

ParameterState::ParameterState(const std::vector<ParameterPlace>& places,
                               std::map<std::string, std::atomic<float>*>& rawValues,
                               juce::AudioProcessorValueTreeState* parameterStore)
    : newestFormat(ParameterFamilies::newestVersion(places))
{
    // The processor lists its host parameters in the places' order, so each is taken by its place, not looked
    // up.
    const auto* hostParameters =
        parameterStore != nullptr ? &parameterStore->processor.getParameters() : nullptr;
    // Advances for host places only, since the processor's list has nothing for a pattern-only
    // place; counting those too would pair later IDs with the wrong host parameter.
    int index = 0;

    for (const auto& place : places)
    {
        juce::RangedAudioParameter* hostParameter = nullptr;
        if (place.family->kind == ParameterFamily::Kind::host)
        {
            if (hostParameters != nullptr)
                hostParameter = dynamic_cast<juce::RangedAudioParameter*>((*hostParameters)[index++]);
        }
        else if (parameterStore != nullptr)
        {
            // Taken once for both the raw value and the tree entry: a second call could draw a
            // different seed and leave the two apart.
            const auto value = startingValue(*place.family, place.moduleSlot);
            rawValues.at(place.id)->store(static_cast<float>(value));
            juce::ValueTree entry{parameterType};
            entry.setProperty(idProperty, juce::String(place.id), nullptr);
            entry.setProperty(valueProperty, value, nullptr);
            parameterStore->state.appendChild(entry, nullptr);
        }
        parameters.emplace(place.id,
                           Parameter{place.family, place.moduleSlot, rawValues.at(place.id), hostParameter});
    }
}

int ParameterState::formatOf(const juce::ValueTree& state)
{
    const auto& format = state[formatProperty];
    return format.isVoid() ? 1 : std::max(1, format.toString().getIntValue());
}

const ParameterState::Parameter* ParameterState::find(const juce::ValueTree& entry) const
{
    if (!entry.hasType(parameterType))
        return nullptr;

    // Looked up in the ID's own characters: a copy of each as a std::string would be one allocation an entry.
    const auto id = entry[idProperty].toString();
    const auto found = parameters.find(std::string_view(id.toRawUTF8(), id.getNumBytesAsUTF8()));
    return found != parameters.end() ? &found->second : nullptr;
}

void ParameterState::writeRawValuesInto(juce::ValueTree& state) const
{
    state.setProperty(formatProperty, newestFormat, nullptr);
    // A ValueTree is a handle to shared data, so setting a property on the loop's copy changes the
    // tree itself. Entries find() does not know keep their value.
    for (auto entry : state)
        if (const auto* parameter = find(entry))
            entry.setProperty(valueProperty, static_cast<double>(parameter->rawValue->load()), nullptr);
}

float ParameterState::legalValue(const ParameterFamily& family, double value)
{
    // Negated because every ordered comparison with NaN is false: a plain less-than test would let
    // it through.
    if (!(value >= family.minimum))
        return family.minimum;
    if (value > family.maximum)
        return family.maximum;
    // Steps count from the minimum, not from zero: with minimum 1 and interval 2, a value of 4.2
    // lies 1.6 steps up, rounds to 2 steps and becomes 5. Intervals below 1 leave the value
    // unrounded.
    if (family.interval >= 1.0f)
        value = family.minimum + family.interval * std::round((value - family.minimum) / family.interval);
    return static_cast<float>(value);
}

void ParameterState::makeLegal(juce::ValueTree& state) const
{
    // Read before the next line overwrites it, since filling in missing entries depends on the
    // format the tree arrived with.
    const auto format = formatOf(state);
    state.setProperty(formatProperty, newestFormat, nullptr);
    std::set<const Parameter*> seen;

    // Backwards, so that the last entry for a parameter is met first and kept, and a removal
    // shifts no index still to be visited. With entries A, B, A, only the one at 0 goes.
    for (int i = state.getNumChildren() - 1; i >= 0; --i)
    {
        auto child = state.getChild(i);

        if (!child.hasType(parameterType))
            continue;

        const auto* parameter = find(child);

        if (parameter == nullptr || !seen.insert(parameter).second)
        {
            state.removeChild(i, nullptr);
            continue;
        }

        const auto& value = child[valueProperty];
        child.setProperty(valueProperty,
                          legalValue(*parameter->family,
                                     value.isVoid() ? startingValue(*parameter->family, parameter->moduleSlot)
                                                    : static_cast<double>(value)),
                          nullptr);
    }

    for (const auto& [id, parameter] : parameters)
    {
        if (seen.count(&parameter) > 0)
            continue;

        // A family newer than the tree's format is one the tree could not hold.
        const auto held = parameter.family->version <= format && format <= newestFormat;
        // With a newest format of 3, a tree of format 2 gets the raw value for a missing version 2
        // family but the starting value for a version 3 one; a tree of format 4 gets starting
        // values throughout.
        juce::ValueTree entry{parameterType};
        entry.setProperty(idProperty, juce::String(id), nullptr);
        entry.setProperty(valueProperty,
                          held ? static_cast<double>(parameter.rawValue->load())
                               : startingValue(*parameter.family, parameter.moduleSlot),
                          nullptr);
        state.appendChild(entry, nullptr);
    }
}

void ParameterState::drawAnew(juce::ValueTree& state) const
{
    for (auto entry : state)
        if (const auto* parameter = find(entry);
            parameter != nullptr && parameter->family->defaultRule == ParameterFamily::DefaultRule::drawn)
            entry.setProperty(valueProperty, startingValue(*parameter->family, parameter->moduleSlot),
                              nullptr);
}

void ParameterState::store(const juce::ValueTree& legalState, const ValueBefore& valueBefore) const
{
    for (const auto& entry : legalState)
        if (const auto* parameter = find(entry))
        {
            const auto value = static_cast<float>(entry[valueProperty]);
            const auto before = valueBefore ? valueBefore(parameter->rawValue) : std::nullopt;
            // After a switch the raw value already equals the new one, so testing against it alone
            // would skip the host's notice.
            if (before.value_or(parameter->rawValue->load()) == value)
                continue;

            if (auto* host = parameter->hostParameter)
                host->setValueNotifyingHost(host->convertTo0to1(value));
            parameter->rawValue->store(value);
        }
}

void ParameterState::replaceAllButParameters(juce::ValueTree& target, const juce::ValueTree& source)
{
    target.copyPropertiesFrom(source, nullptr);

    for (int i = target.getNumChildren() - 1; i >= 0; --i)
        if (!target.getChild(i).hasType(parameterType))
            target.removeChild(i, nullptr);

    // Counts only the children copied, so they take positions 0, 1, 2 even where parameter entries
    // lie between them in the source.
    int index = 0;
    for (const auto& child : source)
        if (!child.hasType(parameterType))
            target.addChild(child.createCopy(), index++, nullptr);
}

std::vector<std::atomic<float>*> ParameterState::patternValues() const
{
    std::vector<std::atomic<float>*> values;
    // Families are compared by address, so the places must point at the ParameterFamilies objects
    // themselves. The values come out in the map's ID order.
    for (const auto& [id, parameter] : parameters)
        if (parameter.family != &ParameterFamilies::resetLoop &&
            parameter.family != &ParameterFamilies::loadSaveState)
            values.push_back(parameter.rawValue);
    return values;
}

std::vector<float> ParameterState::valuesIn(const juce::ValueTree& legalState,
                                            const std::vector<std::atomic<float>*>& targets) const
{
    // Keyed by raw value pointer, the only identity the targets carry; at() throws for a target
    // the tree has no entry for.
    std::map<const std::atomic<float>*, float> held;
    for (const auto& entry : legalState)
        if (const auto* parameter = find(entry))
            held[parameter->rawValue] = static_cast<float>(entry[valueProperty]);

    std::vector<float> values;
    for (const auto* target : targets)
        values.push_back(held.at(target));
    return values;
}
