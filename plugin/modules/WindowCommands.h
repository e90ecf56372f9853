#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What a part of the window asks for beyond a change of one stored value.
enum class WindowCommand
{
    deleteModule,   // the dot menu's "delete rhythm": the module the part is in
    copyModule,     // the dot menu's "copy rhythm": that module, copied to the row's end
    rebuildStepRow, // a typed selection: the module's step row made again for it
    duplicateRow,
    restart,
    newBeat,
    loadBeat,
    saveAs
};

// Carries out the commands of the parts below it that are its own: the module row those of its panels, the
// window's frame and editor those of the menu row. Components outside any handler (a panel on its own) start
// commands that do nothing.
class CommandHandler
{
public:
    virtual ~CommandHandler() = default;
    // True when the command was this handler's (carried out, or refused by its rules); false passes it to the
    // next handler up.
    virtual bool carryOut(WindowCommand command, juce::Component& from) = 0;
};

// The one way a part of the window starts a command: the nearest enclosing handler whose command it is
// carries it out, as WindowEdits finds the nearest recorder.
namespace WindowCommands
{
void send(juce::Component& from, WindowCommand command);
} // namespace WindowCommands
