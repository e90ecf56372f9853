/*
 * Serves pattern files embedded as binary resources, by index or as copies on disk. The resource
 * names and the original file names are parallel arrays, so one index picks the same pattern in
 * both.
 */
#include "processor/FactoryPatterns.h"

#include "FactoryPatternData.h"
#include "processor/PatternXml.h"
#include "processor/PresetFile.h"

namespace
{
// Through a temporary file beside the target, so an interrupted write leaves no half pattern behind.
void writeWhole(const char* data, int size, const juce::File& target)
{
    juce::TemporaryFile temporary{target};
    // The target is replaced after the whole temporary file has been written; a failed write
    // leaves it missing, so a later installMissing() tries again.
    if (temporary.getFile().replaceWithData(data, static_cast<std::size_t>(size)))
        temporary.overwriteTargetFileWithTemporary();
}
} // namespace

int FactoryPatterns::count()
{
    return FactoryPatternData::namedResourceListSize;
}

juce::String FactoryPatterns::name(int index)
{
    // Covers negative numbers as well as those at or past count(), before the array is indexed.
    if (!juce::isPositiveAndBelow(index, count()))
        return {};
    return juce::String::fromUTF8(FactoryPatternData::originalFilenames[index])
        .upToLastOccurrenceOf(PresetFile::extension, false, false);
}

std::unique_ptr<juce::XmlElement> FactoryPatterns::read(int index)
{
    if (!juce::isPositiveAndBelow(index, count()))
        return nullptr;

    // Filled in by getNamedResource, and needed because the data is passed on by pointer and
    // length.
    int size = 0;
    const auto* data =
        FactoryPatternData::getNamedResource(FactoryPatternData::namedResourceList[index], size);
    return data != nullptr ? PatternXml::parse(data, static_cast<size_t>(size)) : nullptr;
}

void FactoryPatterns::installMissing(const juce::File& presetFolder)
{
    for (int i = 0; i < FactoryPatternData::namedResourceListSize; ++i)
    {
        const auto target = presetFolder.getChildFile(FactoryPatternData::originalFilenames[i]);
        if (target.exists())
            continue;

        int size = 0;
        const auto* data =
            FactoryPatternData::getNamedResource(FactoryPatternData::namedResourceList[i], size);
        if (data != nullptr)
            writeWhole(data, size, target);
    }
}
