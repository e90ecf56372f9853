#include "PluginHost.h"

std::unique_ptr<PluginHost> PluginHost::load(const juce::File& bundle, double sampleRate, int maximumBlockSize,
                                             juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile(descriptions, bundle.getFullPathName());

    if (descriptions.isEmpty())
    {
        error = "no VST3 plug-in found in " + bundle.getFullPathName();
        return nullptr;
    }

    auto instance = format.createInstanceFromDescription(*descriptions[0], sampleRate, maximumBlockSize, error);

    if (instance == nullptr)
        return nullptr;

    return std::unique_ptr<PluginHost>(new PluginHost(std::move(instance), sampleRate, maximumBlockSize));
}

PluginHost::PluginHost(std::unique_ptr<juce::AudioPluginInstance> plugin, double sampleRate, int maximumBlockSize)
    : instance(std::move(plugin)), runner(*instance, sampleRate, maximumBlockSize)
{
}

PluginHost::~PluginHost()
{
    instance->releaseResources();
}

PluginReport PluginHost::report() const
{
    const auto description = instance->getPluginDescription();
    return {description.name,
            description.manufacturerName,
            description.version,
            description.category,
            instance->acceptsMidi(),
            instance->producesMidi(),
            instance->getBusCount(true),
            instance->getBusCount(false),
            instance->getParameters().size(),
            const_cast<juce::AudioPluginInstance&>(*instance).getNumPrograms()};
}
