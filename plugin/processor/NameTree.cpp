#include "processor/NameTree.h"

namespace
{
constexpr int plainValue = 0;
constexpr int escapedValue = 1;

// The characters JUCE's XML reader accepts in an attribute name whatever the C library's locale.
bool isNameStart(juce::juce_wchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool isNameBody(juce::juce_wchar c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The length of an escape such as _x0041_ or _x0001F600_ at the start of text, or 0 if there is none.
int escapeLengthAt(juce::String::CharPointerType text)
{
    if (*text != '_' || *(text + 1) != 'x')
        return 0;

    int digits = 0;
    for (auto c = text + 2; juce::CharacterFunctions::getHexDigitValue(*c) >= 0; ++c)
        ++digits;

    const bool closed = *(text + 2 + digits) == '_';
    return closed && (digits == 4 || digits == 8) ? digits + 3 : 0;
}

bool isCharacter(juce::int64 code)
{
    return code > 0 && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff);
}

juce::String escapeOf(juce::juce_wchar c)
{
    const auto digits = c > 0xffff ? 8 : 4;
    return "_x" +
           juce::String::toHexString(static_cast<juce::int64>(c)).toUpperCase().paddedLeft('0', digits) + "_";
}

// An empty name needs a property name too; a lone "_" is never the escape of anything else.
const juce::String escapedEmptyName{"_"};
} // namespace

const juce::Identifier NameTree::type{"nameTree"};

juce::ValueTree NameTree::create(const juce::String& name)
{
    juce::ValueTree nameTree{type};

    if (isPlainName(name))
        nameTree.setProperty(juce::Identifier{name}, plainValue, nullptr);
    else
        nameTree.setProperty(juce::Identifier{escape(name)}, escapedValue, nullptr);

    return nameTree;
}

juce::String NameTree::nameOf(const juce::ValueTree& nameTree)
{
    if (nameTree.getNumProperties() == 0)
        return {};

    const auto property = nameTree.getPropertyName(0).toString();
    const auto& value = nameTree.getProperty(nameTree.getPropertyName(0));

    if (value.toString().trim() == juce::String(plainValue))
        return property;

    return unescape(property);
}

juce::String NameTree::firstNameIn(const juce::ValueTree& state)
{
    return nameOf(state.getChildWithName(type));
}

bool NameTree::isPlainName(const juce::String& name)
{
    auto text = name.getCharPointer();

    if (!isNameStart(*text))
        return false;

    for (++text; !text.isEmpty(); ++text)
        if (!isNameBody(*text))
            return false;

    return true;
}

juce::String NameTree::escape(const juce::String& name)
{
    if (name.isEmpty())
        return escapedEmptyName;

    juce::String escaped;
    bool first = true;

    for (auto text = name.getCharPointer(); !text.isEmpty(); ++text, first = false)
    {
        const auto c = *text;
        const bool allowed = first ? isNameStart(c) : isNameBody(c);

        // Every underscore of an escaped name starts an escape, which keeps reading it back unambiguous.
        if (allowed && c != '_')
            escaped += c;
        else
            escaped += escapeOf(c);
    }

    return escaped;
}

juce::String NameTree::unescape(const juce::String& escapedName)
{
    if (escapedName == escapedEmptyName)
        return {};

    juce::String name;

    for (auto text = escapedName.getCharPointer(); !text.isEmpty();)
    {
        const auto length = escapeLengthAt(text);
        const auto code =
            length > 0 ? juce::String(text + 2, static_cast<size_t>(length - 3)).getHexValue64() : 0;

        if (isCharacter(code))
        {
            name += static_cast<juce::juce_wchar>(code);
            text += length;
        }
        else
        {
            name += *text;
            ++text;
        }
    }

    return name;
}
