#pragma once

#include "processor/FactoryPatterns.h"

#include <gtest/gtest.h>

// The program number of the factory pattern of this name.
inline int factoryProgram(const juce::String& name)
{
    for (int i = 0; i < FactoryPatterns::count(); ++i)
        if (FactoryPatterns::name(i) == name)
            return i;
    ADD_FAILURE() << "no factory pattern " << name;
    return 0;
}
