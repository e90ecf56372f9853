#include "PluginHost.h"

std::unique_ptr<PluginHost> PluginHost::load(const juce::File& bundle, double sampleRate,
                                             int maximumBlockSize, juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile(descriptions, bundle.getFullPathName());

    if (descriptions.isEmpty())
    {
        error = "no VST3 plug-in found in " + bundle.getFullPathName();
        return nullptr;
    }

    auto instance =
        format.createInstanceFromDescription(*descriptions[0], sampleRate, maximumBlockSize, error);

    if (instance == nullptr)
        return nullptr;

    return std::unique_ptr<PluginHost>(new PluginHost(std::move(instance), sampleRate, maximumBlockSize));
}

PluginHost::PluginHost(std::unique_ptr<juce::AudioPluginInstance> plugin, double sampleRate,
                       int maximumBlockSize)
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

bool PluginHost::setQuorvinFollowsHost(bool followsHost)
{
    // JUCE's hosting keeps the component's state base64 encoded in an XML blob of its own.
    juce::MemoryBlock blob;
    instance->getStateInformation(blob);
    const auto hosted =
        juce::AudioProcessor::getXmlFromBinary(blob.getData(), static_cast<int>(blob.getSize()));
    auto* component = hosted != nullptr ? hosted->getChildByName("IComponent") : nullptr;
    juce::MemoryBlock state;

    if (component == nullptr || !state.fromBase64Encoding(component->getAllSubText()) || state.getSize() < 9)
        return false;

    // The processor's part (its XML behind a magic number and a length, then a zero byte) comes first; the
    // VST3 client's own data follows it and is kept as it is.
    auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
    const auto processorPart = 9 + static_cast<std::size_t>(juce::ByteOrder::littleEndianInt(
                                       static_cast<const char*>(state.getData()) + 4));

    if (xml == nullptr || !xml->hasTagName("state") || processorPart > state.getSize())
        return false;

    xml->setAttribute("timeline", followsHost ? "sync" : "free");
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary(*xml, edited);
    edited.append(static_cast<const char*>(state.getData()) + processorPart, state.getSize() - processorPart);

    component->deleteAllTextElements();
    component->addTextElement(edited.toBase64Encoding());
    juce::AudioProcessor::copyXmlToBinary(*hosted, blob);
    instance->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    return true;
}
