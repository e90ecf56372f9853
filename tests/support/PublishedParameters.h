#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// What hosts were shown, as the fixtures written once from the build that first published it list it
// (tests/fixtures/host-parameters.txt, vst3-parameters.txt): no later build may move or change any of it.
namespace PublishedParameters
{
// A fixture's lines, each split at its spaces into `columns` fields (the last takes the rest of the line);
// comment lines left out.
inline std::vector<juce::StringArray> rowsOf(const juce::String& fixture, int columns)
{
    juce::StringArray lines;
    lines.addLines(juce::File(QUORVIN_FIXTURES_DIR).getChildFile(fixture).loadFileAsString());

    std::vector<juce::StringArray> rows;
    for (const auto& line : lines)
    {
        if (line.isEmpty() || line.startsWithChar('#'))
            continue;
        juce::StringArray fields;
        auto rest = line;
        for (int i = 1; i < columns; ++i)
        {
            fields.add(rest.upToFirstOccurrenceOf(" ", false, false));
            rest = rest.fromFirstOccurrenceOf(" ", false, false);
        }
        fields.add(rest);
        rows.push_back(fields);
    }
    return rows;
}

// A host parameter of the plug-in: its ID, range and default.
struct Parameter
{
    std::string id;
    float minimum, maximum, interval, defaultValue;
};

inline const std::vector<Parameter>& host()
{
    static const auto parameters = []
    {
        std::vector<Parameter> all;
        for (const auto& row : rowsOf("host-parameters.txt", 5))
            all.push_back({row[0].toStdString(), row[1].getFloatValue(), row[2].getFloatValue(),
                           row[3].getFloatValue(), row[4].getFloatValue()});
        return all;
    }();
    return parameters;
}

// A parameter as JUCE's hosting lists the VST3: the plug-in's, then the client's own.
struct Vst3Parameter
{
    juce::String number;
    int steps;
    float defaultValue;
    bool automatable;
    juce::String name;
};

inline const std::vector<Vst3Parameter>& vst3()
{
    static const auto parameters = []
    {
        std::vector<Vst3Parameter> all;
        for (const auto& row : rowsOf("vst3-parameters.txt", 5))
            all.push_back({row[0], row[1].getIntValue(), row[2].getFloatValue(), row[3] == "1", row[4]});
        return all;
    }();
    return parameters;
}
} // namespace PublishedParameters
