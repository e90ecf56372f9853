/*
 * Asks for preset files through modal choosers and reports failed saves. Both choosers return an
 * empty juce::File when the user cancels, so callers must check for it before using the result.
 */
#include "editor/PresetDialogs.h"

#include "processor/PresetFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

juce::File PresetDialogs::chooseFileToLoad(const juce::File& folder)
{
    juce::FileChooser chooser{"load from file", folder, PresetFile::wildcard, true, false, nullptr};
    return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
}

juce::File PresetDialogs::chooseFileToSave(const juce::File& folder)
{
    juce::FileChooser chooser{"save to file", folder, PresetFile::wildcard, true, false, nullptr};

    if (!chooser.browseForFileToSave(true))
        return {};

    const auto chosen = chooser.getResult();
    // From here on the target is the file to be written, and it may differ from the name picked in
    // the dialog.
    const auto target = PresetFile::withExtension(chosen);

    // The dialog has only warned about the name as typed, without the extension.
    if (target != chosen && target.exists() &&
        !juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::WarningIcon, "save to file",
                                            target.getFileName() + " already exists. Replace it?", "Replace",
                                            "Cancel", nullptr, nullptr))
        return {};

    // Reached when the name was unchanged, the target is new, or the user agreed to replace it.
    return target;
}

void PresetDialogs::saveFailed(const juce::File& file)
{
    // The asynchronous box returns at once, so the caller does not wait for the user to close it.
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "save to file",
                                           "Could not write " + file.getFullPathName());
}
