#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

// Points HOME at an empty temporary folder for its lifetime, so preset files and the preset folder land
// there.
struct TemporaryHome
{
    juce::File folder = juce::File::createTempFile("home");
    std::string savedHome;

    TemporaryHome()
    {
        folder.createDirectory();
        if (const char* value = std::getenv("HOME"))
            savedHome = value;
        setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        setenv("HOME", savedHome.c_str(), 1);
        folder.deleteRecursively();
    }

    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;
};
