#include "processor/ParameterState.h"

#include "engine/ParameterFamilies.h"

#include <cmath>
#include <set>

const juce::Identifier ParameterState::stateType{"state"};
const juce::Identifier ParameterState::parameterType{"PARAM"};

namespace
{
const juce::Identifier idProperty{"id"};
const juce::Identifier valueProperty{"value"};
} // namespace

ParameterState::ParameterState(std::map<std::string, std::atomic<float>*>& rawValues)
{
    ParameterFamilies::forEachParameter(
        [&](const ParameterFamily& family, const std::string& id, int moduleSlot) {
            parameters.emplace(id, Parameter{&family, moduleSlot, rawValues.at(id)});
        });
}

const ParameterState::Parameter* ParameterState::find(const juce::ValueTree& entry) const
{
    if (!entry.hasType(parameterType))
        return nullptr;

    const auto found = parameters.find(entry[idProperty].toString().toStdString());
    return found != parameters.end() ? &found->second : nullptr;
}

void ParameterState::writeRawValuesInto(juce::ValueTree& state) const
{
    for (auto entry : state)
        if (const auto* parameter = find(entry))
            entry.setProperty(valueProperty, static_cast<double>(parameter->rawValue->load()), nullptr);
}

float ParameterState::legalValue(const ParameterFamily& family, double value)
{
    if (!(value >= family.minimum))
        return family.minimum;
    if (value > family.maximum)
        return family.maximum;
    if (family.interval >= 1.0f)
        value = family.minimum + family.interval * std::round((value - family.minimum) / family.interval);
    return static_cast<float>(value);
}

void ParameterState::makeLegal(juce::ValueTree& state) const
{
    std::set<std::string> seen;

    for (int i = state.getNumChildren() - 1; i >= 0; --i)
    {
        auto child = state.getChild(i);

        if (!child.hasType(parameterType))
            continue;

        const auto* parameter = find(child);
        const auto id = child[idProperty].toString().toStdString();

        if (parameter == nullptr || !seen.insert(id).second)
        {
            state.removeChild(i, nullptr);
            continue;
        }

        const auto defaultValue = static_cast<double>(parameter->family->defaultFor(parameter->moduleSlot));
        child.setProperty(valueProperty,
                          legalValue(*parameter->family, child.getProperty(valueProperty, defaultValue)),
                          nullptr);
    }

    for (const auto& [id, parameter] : parameters)
    {
        if (seen.count(id) > 0)
            continue;

        juce::ValueTree entry{parameterType};
        entry.setProperty(idProperty, juce::String(id), nullptr);
        entry.setProperty(valueProperty, static_cast<double>(parameter.rawValue->load()), nullptr);
        state.appendChild(entry, nullptr);
    }
}

ParameterState::Values ParameterState::valuesIn(const juce::ValueTree& legalState) const
{
    Values values;
    for (const auto& entry : legalState)
        if (const auto* parameter = find(entry))
            values.emplace_back(parameter->rawValue, static_cast<float>(entry[valueProperty]));
    return values;
}

void ParameterState::store(const Values& values)
{
    for (const auto& [rawValue, value] : values)
        rawValue->store(value);
}
