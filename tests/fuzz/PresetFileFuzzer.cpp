#include "FuzzedProcessor.h"

// Preset files: whatever the file holds, loading it is refused or leaves legal values.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const juce::TemporaryFile file{".qrvn"};
    auto& processor = fuzzedProcessor();

    if (!file.getFile().replaceWithData(data, size))
        std::abort();

    processor.loadPresetFile(file.getFile());
    requireEveryValueLegal(processor);
    return 0;
}
