#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

// Points HOME at an empty temporary folder for its lifetime: whatever is read or written under HOME (preset
// files, an LV2 host's ~/.lv2) is that folder's.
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
