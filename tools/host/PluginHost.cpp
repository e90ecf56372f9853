#include "PluginHost.h"

#include "TemporaryHome.h"

namespace
{
// The URI of the first plug-in that an LV2 bundle's manifest lists ("<uri> a lv2:Plugin").
juce::String lv2PluginUri(const juce::File& bundle)
{
    const auto manifest = bundle.getChildFile("manifest.ttl").loadFileAsString();
    const auto end = manifest.indexOf("a lv2:Plugin");
    const auto open = manifest.substring(0, end).lastIndexOfChar('<');
    const auto close = manifest.indexOfChar(open, '>');
    return end > 0 && open >= 0 && close > open ? manifest.substring(open + 1, close) : juce::String();
}

// JUCE's LV2 hosting reads ~/.lv2 (and the system's folders) as soon as it is made, and a copy of the same
// plug-in installed there would be loaded in place of the bundle asked for; it is made beside an empty HOME.
std::unique_ptr<juce::LV2PluginFormat> lv2FormatBesideAnEmptyHome()
{
    const TemporaryHome emptyHome;
    return std::make_unique<juce::LV2PluginFormat>();
}

// An LV2 host finds a plug-in by its URI among the bundles in its search folders.
std::unique_ptr<juce::AudioPluginInstance> createInstance(const juce::File& bundle, double sampleRate,
                                                          int maximumBlockSize, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> descriptions;
    std::unique_ptr<juce::AudioPluginFormat> format;

    if (bundle.hasFileExtension(".lv2"))
    {
        auto lv2 = lv2FormatBesideAnEmptyHome();
        lv2->searchPathsForPlugins(juce::FileSearchPath(bundle.getParentDirectory().getFullPathName()), false,
                                   false);
        lv2->findAllTypesForFile(descriptions, lv2PluginUri(bundle));
        format = std::move(lv2);
    }
    else
    {
        format = std::make_unique<juce::VST3PluginFormat>();
        format->findAllTypesForFile(descriptions, bundle.getFullPathName());
    }

    if (descriptions.isEmpty())
    {
        error = "no plug-in found in " + bundle.getFullPathName();
        return nullptr;
    }

    return format->createInstanceFromDescription(*descriptions[0], sampleRate, maximumBlockSize, error);
}
} // namespace

std::unique_ptr<PluginHost> PluginHost::load(const juce::File& bundle, double sampleRate,
                                             int maximumBlockSize, juce::String& error)
{
    auto instance = createInstance(bundle, sampleRate, maximumBlockSize, error);

    if (instance == nullptr)
        return nullptr;

    auto host =
        std::unique_ptr<PluginHost>(new PluginHost(std::move(instance), sampleRate, maximumBlockSize));
    host->bundle = bundle;
    return host;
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

namespace
{
// The files mapped into this process from inside a plug-in bundle (a folder named *.vst3 or *.lv2): a host
// may find a copy other than the one it was pointed at (LV2 hosts always read ~/.lv2), and this tells.
juce::StringArray mappedBundleBinaries()
{
    juce::StringArray binaries;
    for (const auto& line : juce::StringArray::fromLines(juce::File("/proc/self/maps").loadFileAsString()))
    {
        const auto path = line.fromFirstOccurrenceOf("/", true, false);
        if (path.contains(".vst3/") || path.contains(".lv2/"))
            binaries.addIfNotAlreadyThere(path);
    }
    return binaries;
}

// JUCE's LV2 hosting reads no version; the bundle's description gives it as its release's revision.
juce::String lv2Revision(const juce::File& bundle)
{
    const auto description = bundle.getChildFile("dsp.ttl").loadFileAsString();
    const auto revision = description.fromFirstOccurrenceOf("doap:revision \"", false, false);
    return revision.upToFirstOccurrenceOf("\"", false, false);
}
} // namespace

PluginReport PluginHost::report() const
{
    auto& plugin = const_cast<juce::AudioPluginInstance&>(*instance);
    juce::StringArray programNames;
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        programNames.add(plugin.getProgramName(i));

    auto description = instance->getPluginDescription();
    if (description.version.isEmpty() && bundle.hasFileExtension(".lv2"))
        description.version = lv2Revision(bundle);
    return {description.name,
            description.manufacturerName,
            description.version,
            description.category,
            description.pluginFormatName,
            instance->acceptsMidi(),
            instance->producesMidi(),
            instance->getBusCount(true),
            instance->getBusCount(false),
            instance->getParameters().size(),
            programNames,
            mappedBundleBinaries()};
}

namespace
{
// Quorvin's own state (its XML behind a magic number and a length, then a zero byte) leads `state`; whatever
// a plug-in client keeps after it is kept as it is.
bool editProcessorState(juce::MemoryBlock& state, const std::function<void(juce::XmlElement&)>& edit)
{
    if (state.getSize() < 9)
        return false;

    auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
    const auto processorPart = 9 + static_cast<std::size_t>(juce::ByteOrder::littleEndianInt(
                                       static_cast<const char*>(state.getData()) + 4));

    if (xml == nullptr || !xml->hasTagName("state") || processorPart > state.getSize())
        return false;

    edit(*xml);
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary(*xml, edited);
    edited.append(static_cast<const char*>(state.getData()) + processorPart, state.getSize() - processorPart);
    state = edited;
    return true;
}

// JUCE's VST3 hosting keeps the component's state base64 encoded in an XML blob of its own.
bool editVst3State(juce::MemoryBlock& blob, const std::function<void(juce::XmlElement&)>& edit)
{
    const auto hosted =
        juce::AudioProcessor::getXmlFromBinary(blob.getData(), static_cast<int>(blob.getSize()));
    auto* component = hosted != nullptr ? hosted->getChildByName("IComponent") : nullptr;
    juce::MemoryBlock state;

    if (component == nullptr || !state.fromBase64Encoding(component->getAllSubText()) ||
        !editProcessorState(state, edit))
        return false;

    component->deleteAllTextElements();
    component->addTextElement(state.toBase64Encoding());
    juce::AudioProcessor::copyXmlToBinary(*hosted, blob);
    return true;
}

// JUCE's LV2 hosting keeps a Turtle document, in which JUCE's LV2 client keeps the state base64 encoded as
// the string of its "StateString" property.
bool editLv2State(juce::MemoryBlock& blob, const std::function<void(juce::XmlElement&)>& edit)
{
    const auto turtle = blob.toString();
    const auto property = turtle.indexOf("StateString>");
    const auto open = property < 0 ? -1 : turtle.indexOfChar(property, '"');
    const auto close = open < 0 ? -1 : turtle.indexOfChar(open + 1, '"');
    juce::MemoryBlock state;

    if (close < 0 || !state.fromBase64Encoding(turtle.substring(open + 1, close)) ||
        !editProcessorState(state, edit))
        return false;

    const auto edited = turtle.substring(0, open + 1) + state.toBase64Encoding() + turtle.substring(close);
    blob.replaceAll(edited.toRawUTF8(), edited.getNumBytesAsUTF8());
    return true;
}
} // namespace

bool PluginHost::editQuorvinState(const std::function<void(juce::XmlElement&)>& edit)
{
    juce::MemoryBlock blob;
    instance->getStateInformation(blob);

    const auto isLv2 = instance->getPluginDescription().pluginFormatName == "LV2";
    if (!(isLv2 ? editLv2State(blob, edit) : editVst3State(blob, edit)))
        return false;

    instance->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    return true;
}

std::unique_ptr<juce::XmlElement> PluginHost::quorvinState()
{
    juce::MemoryBlock blob;
    instance->getStateInformation(blob);

    std::unique_ptr<juce::XmlElement> state;
    const auto keep = [&state](juce::XmlElement& xml) { state = std::make_unique<juce::XmlElement>(xml); };
    const auto isLv2 = instance->getPluginDescription().pluginFormatName == "LV2";
    if (!(isLv2 ? editLv2State(blob, keep) : editVst3State(blob, keep)))
        return nullptr;
    return state;
}

bool PluginHost::setQuorvinFollowsHost(bool followsHost)
{
    return editQuorvinState([followsHost](juce::XmlElement& xml)
                            { xml.setAttribute("timeline", followsHost ? "sync" : "free"); });
}

bool PluginHost::loadQuorvinPattern(const juce::File& presetFile)
{
    const auto preset = juce::parseXML(presetFile);

    if (preset == nullptr || !preset->hasTagName("state"))
        return false;

    // The pattern is the file's; the timeline stays the host's.
    return editQuorvinState(
        [&preset](juce::XmlElement& xml)
        {
            const auto timeline = xml.getStringAttribute("timeline");
            xml = *preset;
            if (timeline.isNotEmpty())
                xml.setAttribute("timeline", timeline);
        });
}
