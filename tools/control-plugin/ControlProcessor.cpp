/*
 * Builds the parameter store at construction and turns it into XML for the host and back.
 */
#include "ControlProcessor.h"

#include "processor/HostParameters.h"

ControlProcessor::ControlProcessor()
    : AudioProcessor(BusesProperties()),
      valueTreeState(*this, nullptr, "CONTROL", HostParameters::createLayout(parameterIds))
{
}

void ControlProcessor::getStateInformation(juce::MemoryBlock& destination)
{
    if (const auto xml = valueTreeState.copyState().createXml())
        copyXmlToBinary(*xml, destination);
}

void ControlProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // Data that yields no XML, or XML with another root tag, leaves the current values untouched.
    if (const auto xml = getXmlFromBinary(data, sizeInBytes))
        if (xml->hasTagName(valueTreeState.state.getType()))
            valueTreeState.replaceState(juce::ValueTree::fromXml(*xml));
}
