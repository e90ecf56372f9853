#include "processor/PatternXml.h"

#include <cstring>

namespace
{
using Text = juce::String::CharPointerType;

constexpr juce::uint32 blobMagicNumber = 0x21324356;
constexpr int unfollowable = -1;

bool startsWith(Text text, const char* prefix)
{
    return text.compareUpTo(juce::CharPointer_ASCII(prefix), static_cast<int>(std::strlen(prefix))) == 0;
}

// Moves text past the end marker; false if the marker never comes.
bool skipPast(Text& text, const char* marker)
{
    const auto found = text.indexOf(juce::CharPointer_ASCII(marker));

    if (found < 0)
        return false;

    text += found + static_cast<int>(std::strlen(marker));
    return true;
}

// Moves text past a comment or processing instruction starting at it, the parser's way; false if
// unterminated. Leaves text alone if neither starts there.
bool skipCommentOrInstruction(Text& text, bool& skipped)
{
    skipped = true;

    if (startsWith(text, "<!--"))
    {
        text += 4;
        return skipPast(text, "-->");
    }

    if (startsWith(text, "<?"))
    {
        text += 2;
        return skipPast(text, "?>");
    }

    skipped = false;
    return true;
}

int countDigits(Text text, bool hex)
{
    int count = 0;
    for (; hex ? juce::CharacterFunctions::getHexDigitValue(*text) >= 0
               : juce::CharacterFunctions::isDigit(*text);
         ++text)
        ++count;
    return count;
}

// The length of the entity starting at text (at its '&'), for the forms the parser skips exactly; 0
// otherwise.
int entityLength(Text text)
{
    ++text;

    for (const auto* name : {"amp;", "quot;", "apos;", "lt;", "gt;"})
        if (text.compareIgnoreCaseUpTo(juce::CharPointer_ASCII(name), static_cast<int>(std::strlen(name))) ==
            0)
            return 1 + static_cast<int>(std::strlen(name));

    if (*text != '#')
        return 0;

    const bool hex = text[1] == 'x' || text[1] == 'X';
    const int prefix = hex ? 2 : 1;
    const int digits = countDigits(text + prefix, hex);
    const bool fits = digits >= 1 && digits <= (hex ? 8 : 12);

    return fits && text[prefix + digits] == ';' ? 1 + prefix + digits + 1 : 0;
}

enum class TagEnd
{
    opens,
    closesItself,
    refused
};

// Moves text past the entity at it; false for a form the parser might read past further than this scan.
bool skipEntity(Text& text)
{
    const auto length = entityLength(text);
    text += length;
    return length > 0;
}

// Scans a start tag from its '<' past its '>', skipping quoted values, comments and instructions as the
// parser does. Where the parser would give up on a tag it may also consume the next character, so a stray
// '<' inside a tag is refused rather than followed.
TagEnd scanStartTag(Text& text)
{
    auto previous = *text;
    ++text;

    for (;;)
    {
        const auto c = *text;

        if (c == 0)
            return TagEnd::refused;

        if (c == '>')
        {
            ++text;
            return previous == '/' ? TagEnd::closesItself : TagEnd::opens;
        }

        if (c == '<')
        {
            bool skipped = false;
            if (!skipCommentOrInstruction(text, skipped) || !skipped)
                return TagEnd::refused;
            previous = ' ';
            continue;
        }

        if (c == '&')
        {
            if (!skipEntity(text))
                return TagEnd::refused;
            previous = ';';
            continue;
        }

        if (c == '"' || c == '\'')
        {
            for (++text; *text != c;)
            {
                if (*text == 0 || *text == '<')
                    return TagEnd::refused;

                if (*text != '&')
                    ++text;
                else if (!skipEntity(text))
                    return TagEnd::refused;
            }
        }

        previous = *text;
        ++text;
    }
}
} // namespace

int PatternXml::nestingDepth(const juce::String& text)
{
    int depth = 0;
    int deepest = 0;

    for (auto input = text.getCharPointer(); !input.isEmpty();)
    {
        const auto c = *input;

        if (c == '&')
        {
            if (!skipEntity(input))
                return unfollowable;
            continue;
        }

        if (c != '<')
        {
            ++input;
            continue;
        }

        // Inside an element, the parser loops for ever on an instruction followed by text.
        if (input[1] == '?' && deepest > 0)
            return unfollowable;

        bool skipped = false;
        if (!skipCommentOrInstruction(input, skipped))
            return unfollowable;
        if (skipped)
            continue;

        if (input[1] == '!')
            return unfollowable;

        if (input[1] == '/')
        {
            depth = juce::jmax(0, depth - 1);
            if (!skipPast(input, ">"))
                break;
            continue;
        }

        switch (scanStartTag(input))
        {
        case TagEnd::opens:
            deepest = juce::jmax(deepest, ++depth);
            break;
        case TagEnd::closesItself:
            break;
        case TagEnd::refused:
            return unfollowable;
        }
    }

    return deepest;
}

std::unique_ptr<juce::XmlElement> PatternXml::parse(const void* utf8, size_t size)
{
    auto* bytes = static_cast<const char*>(utf8);

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark(bytes))
    {
        bytes += 3;
        size -= 3;
    }

    if (size == 0 || size > largestSize ||
        !juce::CharPointer_UTF8::isValidString(bytes, static_cast<int>(size)))
        return nullptr;

    const auto text = juce::String::fromUTF8(bytes, static_cast<int>(size));
    const auto depth = nestingDepth(text);

    if (depth < 0 || depth > deepestNesting)
        return nullptr;

    return juce::XmlDocument::parse(text);
}

std::unique_ptr<juce::XmlElement> PatternXml::fromBinary(const void* data, int size)
{
    if (data == nullptr || size <= 8 || juce::ByteOrder::littleEndianInt(data) != blobMagicNumber)
        return nullptr;

    const auto length = static_cast<int>(juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(data, 4)));

    if (length <= 0)
        return nullptr;

    // The stored length counts the text's terminating zero byte.
    auto textSize = static_cast<size_t>(juce::jmin(size - 8, length));
    const auto* text = static_cast<const char*>(data) + 8;

    while (textSize > 0 && text[textSize - 1] == 0)
        --textSize;

    return parse(text, textSize);
}
