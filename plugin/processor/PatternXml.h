#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reads a pattern's XML from bytes that come from outside: a host's state blob or a preset file.
// JUCE's XML parser recurses once per level of nesting, so deeply nested text would overflow the stack
// and take the host down; such text, and text whose nesting cannot be followed safely, is refused before
// it reaches the parser. A pattern nests two levels deep.
class PatternXml
{
public:
    static constexpr size_t largestSize = 4 * 1024 * 1024;
    static constexpr int deepestNesting = 32;

    // UTF-8 text (a leading byte-order mark is skipped); nullptr if refused or not well-formed.
    static std::unique_ptr<juce::XmlElement> parse(const void* utf8, size_t size);

    // The framework's state blob format (copyXmlToBinary): a magic number, the text's length, the text.
    static std::unique_ptr<juce::XmlElement> fromBinary(const void* data, int size);

    // How deep the parser could nest elements reading this text, or -1 for text this scan refuses:
    // "<!" markup other than comments, an entity other than the predefined and numeric ones, a '<' inside an
    // attribute value, a processing instruction after the first element has opened, or an unterminated
    // comment, instruction or value.
    static int nestingDepth(const juce::String& text);
};
