#include "editor/HostGestures.h"

#include <algorithm>

HostGestures::HostGestures(juce::AudioProcessorValueTreeState& parameterStore,
                           const std::list<std::string>& parameterIds)
    : state(parameterStore), ids(parameterIds)
{
}

juce::RangedAudioParameter* HostGestures::parameterOf(const std::atomic<float>& value)
{
    if (parameters.empty())
    {
        parameters.reserve(ids.size());
        for (const auto& id : ids)
            if (auto* parameter = state.getParameter(id))
                parameters.emplace(state.getRawParameterValue(id), parameter);
    }

    const auto found = parameters.find(&value);
    return found != parameters.end() ? found->second : nullptr;
}

void HostGestures::change(std::atomic<float>& value, float newValue)
{
    auto* parameter = parameterOf(value);

    if (parameter == nullptr)
    {
        value.store(newValue);
        return;
    }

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
