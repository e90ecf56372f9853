#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <utility>
#include <vector>

// The statements of a Turtle file as an RDF reader sees them: Debian's sordi writes them out as N-Triples, so
// prefixes, lists and relative IRIs are resolved as any host resolves them. IRIs are kept without their angle
// brackets, blank nodes as "_:name" and literals as their text alone.
class TurtleTriples
{
public:
    explicit TurtleTriples(const juce::File& turtle)
    {
        juce::ChildProcess sordi;
        if (!sordi.start(juce::StringArray{QUORVIN_SORDI_PATH, "-o", "ntriples", turtle.getFullPathName()},
                         juce::ChildProcess::wantStdOut))
            return;

        for (const auto& line : juce::StringArray::fromLines(sordi.readAllProcessOutput()))
        {
            const auto subject = line.upToFirstOccurrenceOf(" ", false, false);
            const auto rest = line.fromFirstOccurrenceOf(" ", false, false);
            const auto predicate = rest.upToFirstOccurrenceOf(" ", false, false);
            const auto object =
                rest.fromFirstOccurrenceOf(" ", false, false).upToLastOccurrenceOf(" .", false, false);
            if (object.isNotEmpty())
                statements[{term(subject), term(predicate)}].push_back(term(object));
        }
    }

    bool isEmpty() const { return statements.empty(); }

    std::vector<juce::String> objects(const juce::String& subject, const juce::String& predicate) const
    {
        const auto found = statements.find({subject, predicate});
        return found != statements.end() ? found->second : std::vector<juce::String>{};
    }

    // The first object, or an empty string when there is none.
    juce::String object(const juce::String& subject, const juce::String& predicate) const
    {
        const auto all = objects(subject, predicate);
        return all.empty() ? juce::String() : all.front();
    }

private:
    static juce::String term(const juce::String& written)
    {
        if (written.startsWithChar('<'))
            return written.substring(1, written.length() - 1);

        if (written.startsWithChar('"'))
            return written.substring(1, written.lastIndexOfChar('"'))
                .replace("\\\"", "\"")
                .replace("\\\\", "\\");

        return written;
    }

    std::map<std::pair<juce::String, juce::String>, std::vector<juce::String>> statements;
};
