#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace LabelStyle
{
// A typed value: the label opens on a single click, with an empty editor in this font size and
// justification.
inline void typedOnClick(juce::Label& label, float editorFontHeight, juce::Justification justification)
{
    label.setEditable(true, false, false);
    label.onEditorShow = [&label, editorFontHeight, justification]
    {
        if (auto* editor = label.getCurrentTextEditor())
        {
            editor->setText({}, false);
            editor->setJustification(justification);
            editor->setFont(juce::Font(editorFontHeight, juce::Font::plain));
        }
    };
}
} // namespace LabelStyle
