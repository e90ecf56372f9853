#include "processor/PatternXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
std::string nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}
} // namespace

TEST(PatternXml, CountsNestingAsTheParserWouldSeeIt)
{
    const std::pair<std::string, int> cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<state>\n  <PARAM id=\"x\" value=\"1\"/>\n</state>", 1},
        {"<state><nameTree groove=\"0\"/><PARAM id=\"a\" value=\"&lt;&#65;&#x42;&amp;\"/></state>", 1},
        {"<a><b><c/></b><b/></a>", 2},
        {nested(40), 40},
        {"<a x=\"/>\">", 1},        // a quoted "/>" does not close the tag
        {"<a x='>'><b/></a>", 1},   // nor does a quoted '>'
        {"<a><!-- </a> --><a>", 2}, // a close tag inside a comment closes nothing
        {"<a <!-- /> --> >", 1},    // a comment inside a tag is skipped, as the parser skips it
        {"<?xml version=\"1.0\"?><?pi x?><a/>", 0},
        {"<a></b></b></b><a><a>", 2}, // stray close tags never count below zero
        {"<a/ >", 1},                 // a broken self-closing tag counts as opening
        {"text only", 0},
    };

    for (const auto& [text, depth] : cases)
        EXPECT_EQ(PatternXml::nestingDepth(text), depth) << text;
}

TEST(PatternXml, RefusesWhatItCannotFollow)
{
    const std::string cases[] = {
        "<!DOCTYPE state [<!ENTITY a \"b\">]><state/>",
        "<state><![CDATA[</state>]]></state>",
        "<state>&unknown;</state>",
        "<a x=\"&#;\"/>",
        "<a x=\"<b>\"/>", // a '<' inside a value
        "<a b<c>",        // a '<' inside a tag, which the parser may swallow
        "<a &c;>",
        "<a><!-- unterminated",
        "<a x=\"unterminated/>",
        "<a",
        "<a><?p?>t</a>", // JUCE's parser never returns from an instruction followed by text
        "<a><b/><?p?></a>",
    };

    for (const auto& text : cases)
        EXPECT_EQ(PatternXml::nestingDepth(text), -1) << text;
}

TEST(PatternXml, ParsesPatternsAndRefusesDeepOrOversizedText)
{
    const std::string plain = "\xef\xbb\xbf<state><PARAM id=\"a\" value=\"1\"/></state>";
    const auto xml = PatternXml::parse(plain.data(), plain.size());
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "state");

    // Nested deeply enough, this text would overflow the stack inside JUCE's recursive parser.
    const auto deep = nested(200000);
    EXPECT_EQ(PatternXml::parse(deep.data(), deep.size()), nullptr);

    const auto atLimit = nested(PatternXml::deepestNesting);
    const auto overLimit = nested(PatternXml::deepestNesting + 1);
    EXPECT_NE(PatternXml::parse(atLimit.data(), atLimit.size()), nullptr);
    EXPECT_EQ(PatternXml::parse(overLimit.data(), overLimit.size()), nullptr);

    const std::string large = "<state>" + std::string(PatternXml::largestSize, ' ') + "</state>";
    EXPECT_EQ(PatternXml::parse(large.data(), large.size()), nullptr);

    const std::string invalidUtf8 = "<state a=\"\xc3\"/>";
    EXPECT_EQ(PatternXml::parse(invalidUtf8.data(), invalidUtf8.size()), nullptr);
}

TEST(PatternXml, ReadsTheFrameworksBlobFormat)
{
    juce::XmlElement state{"state"};
    state.createNewChildElement("PARAM")->setAttribute("id", "x");
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary(state, blob);

    const auto xml = PatternXml::fromBinary(blob.getData(), static_cast<int>(blob.getSize()));
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->isEquivalentTo(&state, false));

    auto* bytes = static_cast<char*>(blob.getData());
    bytes[0] ^= 1;
    EXPECT_EQ(PatternXml::fromBinary(blob.getData(), static_cast<int>(blob.getSize())), nullptr)
        << "bad magic";
    bytes[0] ^= 1;
    EXPECT_EQ(PatternXml::fromBinary(blob.getData(), 8), nullptr);
    EXPECT_EQ(PatternXml::fromBinary(blob.getData(), 20), nullptr) << "truncated";
    EXPECT_EQ(PatternXml::fromBinary(nullptr, 100), nullptr);
}
