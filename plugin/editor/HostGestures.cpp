#include "editor/HostGestures.h"

#include <algorithm>

HostGestures::HostGestures(juce::AudioProcessorValueTreeState& state,
                           const std::list<std::string>& parameterIds)
{
    parameters.reserve(parameterIds.size());
    for (const auto& id : parameterIds)
        if (auto* parameter = state.getParameter(id))
            parameters.emplace(state.getRawParameterValue(id), parameter);
}

void HostGestures::change(std::atomic<float>& value, float newValue)
{
    const auto found = parameters.find(&value);

    if (found == parameters.end())
    {
        value.store(newValue);
        return;
    }

    auto* parameter = found->second;
    if (std::find(open.begin(), open.end(), parameter) == open.end())
    {
        parameter->beginChangeGesture();
        open.push_back(parameter);
    }

    // The parameter passes the value through its normalised range, which may move it by a rounding step;
    // the stored value takes it back exactly as given.
    parameter->setValueNotifyingHost(parameter->convertTo0to1(newValue));
    value.store(newValue);
}

void HostGestures::endAll()
{
    for (auto* parameter : open)
        parameter->endChangeGesture();
    open.clear();
}
