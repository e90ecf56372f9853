#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace LabelStyle
{
// A typed value: the label opens on a single click, with an empty editor that shows the digits as the label
// does (its font, its place, on its background, a caret in its text colour). Return or Escape hands the
// keyboard back to the window, so its keys (undo) work at once.
inline void typedOnClick(juce::Label& label, juce::Justification justification)
{
    label.setEditable(true, false, false);
    label.onEditorShow = [&label, justification]
    {
        auto* editor = label.getCurrentTextEditor();
        if (editor == nullptr)
            return;

        const auto font = label.getFont();
        editor->setText({}, false);
        // No border or indents, so the field holds a line of the label's font.
        editor->setBorder({});
        editor->setIndents(0, 0);
        editor->setJustification(justification);
        editor->setFont(font);
        editor->setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        editor->setColour(juce::CaretComponent::caretColourId,
                          label.findColour(juce::Label::textWhenEditingColourId));
    };

    label.onEditorHide = [&label]
    {
        // Still focused, the editor was closed by a key; a click elsewhere has placed the focus already.
        if (!label.hasKeyboardFocus(true))
            return;

        for (auto* parent = label.getParentComponent(); parent != nullptr;
             parent = parent->getParentComponent())
            if (parent->getWantsKeyboardFocus())
            {
                parent->grabKeyboardFocus();
                return;
            }
    };
}
} // namespace LabelStyle
