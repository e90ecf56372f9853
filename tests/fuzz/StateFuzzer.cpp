#include "FuzzedProcessor.h"

// Host state blobs: whatever the bytes, the processor refuses them or takes legal values.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& processor = fuzzedProcessor();
    processor.setStateInformation(data, static_cast<int>(size));
    requireEveryValueLegal(processor);
    return 0;
}
