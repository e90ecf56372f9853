#include "ControlProcessor.h"

// Apart from the processor, which the benchmarks compile beside Quorvin's own.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ControlProcessor();
}
