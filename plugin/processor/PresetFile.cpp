/*
 * Keeps patterns as XML files in one per-user folder. Reading turns a file's bytes into XML
 * through PatternXml, and writing saves XML and stamps the file's times; failures come back as
 * nullptr or false.
 */
#include "processor/PresetFile.h"

#include "processor/PatternXml.h"

const juce::String PresetFile::extension{".qrvn"};
const juce::String PresetFile::wildcard{"*.qrvn"};

juce::File PresetFile::folder()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("Brackenhollow")
        .getChildFile("Quorvin");
}

juce::File PresetFile::withExtension(const juce::File& chosen)
{
    if (chosen.hasFileExtension(extension))
        return chosen;

    // Appends rather than replaces, so "beat.v2" becomes "beat.v2.qrvn" and keeps its own dot.
    return chosen.getSiblingFile(chosen.getFileName() + extension);
}

std::unique_ptr<juce::XmlElement> PresetFile::read(const juce::File& file)
{
    // The size is checked before loading, so an oversized file never reaches memory.
    if (!file.existsAsFile() || file.getSize() > static_cast<juce::int64>(PatternXml::largestSize))
        return nullptr;

    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return nullptr;

    return PatternXml::parse(bytes.getData(), bytes.getSize());
}

bool PresetFile::write(const juce::XmlElement& xml, const juce::File& file)
{
    // Writing replaces whatever is at the path, and an empty folder would go.
    if (file.isDirectory())
        return false;

    // Must be asked before writeTo, after which the file exists either way.
    const bool isNew = !file.exists();

    if (!xml.writeTo(file))
        return false;

    const auto now = juce::Time::getCurrentTime();
    if (isNew)
        file.setCreationTime(now);
    file.setLastModificationTime(now);
    return true;
}
