#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Every colour of the editor, named once; members are initialised from these.
namespace Palette
{
inline const juce::Colour ink{48, 47, 45};
inline const juce::Colour white{255, 255, 255};
inline const juce::Colour panelGreen{200, 221, 206};
inline const juce::Colour hoverGreen{222, 238, 226};
inline const juce::Colour selectionGreen{154, 236, 175};
inline const juce::Colour toggleGreen{146, 226, 166};
inline const juce::Colour deepGreen{123, 188, 139};
inline const juce::Colour frameGreen{180, 210, 187};
inline const juce::Colour cardGreen{211, 233, 217};
// White under a third of deep green, in one fill: what the window shows behind everything.
inline const juce::Colour windowGround = cardGreen;
inline const juce::Colour black{0, 0, 0};

// A control that does nothing now (a page arrow with no page that way).
inline const juce::Colour disabledInk = ink.withAlpha(0.3f);

// The step that is sounding while the host plays, on the wheel and in the step row, and the playing module's
// outline: a warm colour that no on, off, hover or marked look uses.
inline const juce::Colour playhead{247, 201, 92};

// The pop-up menus' colours (the dot menu's and the File button's).
inline void setMenuColours(juce::LookAndFeel& look)
{
    look.setColour(juce::PopupMenu::backgroundColourId, panelGreen);
    look.setColour(juce::PopupMenu::headerTextColourId, ink);
    look.setColour(juce::PopupMenu::highlightedBackgroundColourId, panelGreen.darker(0.4f));
    look.setColour(juce::PopupMenu::highlightedTextColourId, ink.darker(0.4f));
    look.setColour(juce::PopupMenu::textColourId, ink);
}
} // namespace Palette
