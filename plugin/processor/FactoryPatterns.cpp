#include "processor/FactoryPatterns.h"

#include "FactoryPatternData.h"

namespace
{
// Through a temporary file beside the target, so an interrupted write leaves no half pattern behind.
bool writeWhole(const char* data, int size, const juce::File& target)
{
    juce::TemporaryFile temporary{target};
    return temporary.getFile().replaceWithData(data, static_cast<std::size_t>(size)) &&
           temporary.overwriteTargetFileWithTemporary();
}
} // namespace

juce::StringArray FactoryPatterns::names()
{
    juce::StringArray result;
    for (int i = 0; i < FactoryPatternData::namedResourceListSize; ++i)
        result.add(FactoryPatternData::originalFilenames[i]);
    return result;
}

bool FactoryPatterns::installMissing(const juce::File& presetFolder)
{
    bool installed = true;

    for (int i = 0; i < FactoryPatternData::namedResourceListSize; ++i)
    {
        const auto target = presetFolder.getChildFile(FactoryPatternData::originalFilenames[i]);
        if (target.exists())
            continue;

        int size = 0;
        const auto* data =
            FactoryPatternData::getNamedResource(FactoryPatternData::namedResourceList[i], size);
        installed = data != nullptr && writeWhole(data, size, target) && installed;
    }
    return installed;
}
