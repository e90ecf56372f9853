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
    : instance(std::move(plugin)),
      audio(juce::jmax(instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()),
            maximumBlockSize)
{
    playHead.sampleRate = sampleRate;
    instance->setPlayHead(&playHead);
    instance->prepareToPlay(sampleRate, maximumBlockSize);
    midi.ensureSize(8192);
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

void PluginHost::processBlock(int numSamples, const juce::MidiBuffer& incoming)
{
    midi.clear();
    midi.addEvents(incoming, 0, numSamples, 0);
    audio.setSize(audio.getNumChannels(), numSamples, false, false, true);
    audio.clear();
    instance->processBlock(audio, midi);

    for (const auto metadata : midi)
        written.push_back({processed + metadata.samplePosition, metadata.getMessage()});

    processed += numSamples;
    playHead.advance(numSamples);
}

void PluginHost::play(juce::int64 numSamples, const std::vector<int>& blockSizes)
{
    const auto end = processed + numSamples;

    for (std::size_t i = 0; processed < end; ++i)
        processBlock(static_cast<int>(juce::jmin<juce::int64>(blockSizes[i % blockSizes.size()], end - processed)));
}
