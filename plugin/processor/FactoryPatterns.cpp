#include "processor/FactoryPatterns.h"

#include "FactoryPatternData.h"

namespace
{
// Through a temporary file beside the target, so an interrupted write leaves no half pattern behind.
void writeWhole(const char* data, int size, const juce::File& target)
{
    juce::TemporaryFile temporary{target};
    if (temporary.getFile().replaceWithData(data, static_cast<std::size_t>(size)))
        temporary.overwriteTargetFileWithTemporary();
}
} // namespace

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
