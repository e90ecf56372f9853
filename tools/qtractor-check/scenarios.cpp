// The scenarios the Qtractor check plays, the session file for each, and the command line of the model:
//   model list                            the scenarios: id, then name
//   model plan ID                         transport.c's arguments for scenario ID
//   model session ID DIR STATE_FILE       the session (.qtr) for ID in DIR, with Quorvin's state from FILE
//   model check ID free|sync LOG DETAILS  compares the logger's LOG; prints a row, appends to DETAILS
//   model self-test                       the model's own tests
#include "model.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace check
{
namespace
{
int64_t frames(double sample)
{
    return static_cast<int64_t>(std::llround(sample));
}
} // namespace

// Each scenario stops a sixteenth after a quarter note, while that note sounds. The loop's two bars are 375
// periods of 512 frames, so that its wraps fall between blocks: Qtractor runs a plug-in through a loop's end
// in one block and tells the jump only afterwards, where no plug-in could still be on time. The locate lands
// off the quarter-note grid, where Free and Sync part.
const std::vector<Scenario>& scenarios()
{
    static const std::vector<Scenario> all = []
    {
        const auto plain =
            [](const char* id, const char* name, std::vector<Node> map, double start, double rolled)
        {
            Scenario s;
            s.id = id;
            s.name = name;
            s.map = std::move(map);
            s.start = start;
            s.rolled = rolled;
            return s;
        };
        std::vector<Scenario> s;
        s.push_back(plain("4-4", "4/4 at 120 from 0", {{1, 120, 4, 4}}, 0, 16.25));
        s.push_back(plain("3-4", "3/4 at 120 from 0", {{1, 120, 3, 4}}, 0, 15.25));
        s.push_back(plain("5-4", "5/4 at 120 from 0", {{1, 120, 5, 4}}, 0, 15.25));
        s.push_back(plain("6-8", "6/8 at 120 from bar 3", {{1, 120, 6, 8}}, 6, 12.25));
        s.push_back(plain("7-8", "7/8 at 120 from bar 1", {{1, 120, 7, 8}}, 0, 14.25));
        s.push_back(plain("12-8", "12/8 at 120 from 0", {{1, 120, 12, 8}}, 0, 14.25));
        s.push_back(
            plain("metre", "4/4 to 7/8 at bar 5, from bar 4", {{1, 120, 4, 4}, {5, 120, 7, 8}}, 12, 11.25));
        s.push_back(
            plain("tempo", "120 to 90 BPM at bar 5, from bar 4", {{1, 120, 4, 4}, {5, 90, 4, 4}}, 12, 12.25));
        Scenario loop = plain("loop", "loop bars 3-5, 3 wraps", {{1, 120, 4, 4}}, 8, 0.25);
        loop.loopFrom = 8;
        loop.loopTo = 16;
        loop.passes = 3;
        s.push_back(loop);
        Scenario locate = plain("locate", "locate 3|2+1/4 to 7|2+1/2+7 rolling", {{1, 120, 4, 4}}, 0, 6.25);
        locate.locateAfter = 9.25;
        locate.locateTo = 25.5;
        locate.locatePlus = 7;
        s.push_back(locate);
        return s;
    }();
    return all;
}

const Scenario* findScenario(const std::string& id)
{
    for (const Scenario& s : scenarios())
        if (s.id == id)
            return &s;
    return nullptr;
}

int64_t Scenario::startFrame() const
{
    return frames(tempoMap().sample(start));
}

int64_t Scenario::stopAfterFrames() const
{
    const TempoMap tempo = tempoMap();
    if (locateAfter && locateTo)
        return *locateAfterFrames() + frames(tempo.sample(*locateTo + rolled) - tempo.sample(*locateTo));
    int64_t total = frames(tempo.sample(start + rolled) - tempo.sample(start));
    if (loopFrom && loopTo)
        total += passes * frames(tempo.sample(*loopTo) - tempo.sample(*loopFrom));
    return total;
}

std::optional<int64_t> Scenario::locateAfterFrames() const
{
    if (!locateAfter)
        return std::nullopt;
    const TempoMap tempo = tempoMap();
    return frames(tempo.sample(start + *locateAfter) - tempo.sample(start));
}

std::optional<int64_t> Scenario::locateToFrame() const
{
    if (!locateTo)
        return std::nullopt;
    return frames(tempoMap().sample(*locateTo)) + locatePlus;
}

std::optional<int64_t> Scenario::loopFromFrame() const
{
    return loopFrom ? std::optional<int64_t>(frames(tempoMap().sample(*loopFrom))) : std::nullopt;
}

std::optional<int64_t> Scenario::loopToFrame() const
{
    return loopTo ? std::optional<int64_t>(frames(tempoMap().sample(*loopTo))) : std::nullopt;
}

// Qtractor's session file: the tempo map's first node in the properties, the others as tempo nodes (Qtractor
// counts tempo in quarter notes, beat-type 2, and metres as beats per bar over a power of two, beat-divisor);
// one MIDI track whose chain is Quorvin, with its state as the JUCE client keeps it (an atom:String property,
// which Qtractor stores as text), then the logger.
std::string sessionFile(const Scenario& scenario, const std::string& directory,
                        const std::string& stateString)
{
    const TempoMap map = scenario.tempoMap();
    const auto divisor = [](int den) { return static_cast<int>(std::lround(std::log2(den))); };
    const Node& first = scenario.map.front();
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE qtractorSession>\n"
      << "<session version=\"Qtractor 0.9.31\" name=\"check\">\n <properties>\n"
      << "  <directory>" << directory << "</directory>\n  <description>Quorvin check: " << scenario.name
      << "</description>\n  <sample-rate>" << rate << "</sample-rate>\n  <tempo>" << first.bpm << "</tempo>\n"
      << "  <ticks-per-beat>960</ticks-per-beat>\n  <beats-per-bar>" << first.num << "</beats-per-bar>\n"
      << "  <beat-divisor>" << divisor(first.den) << "</beat-divisor>\n </properties>\n <state>\n"
      << "  <loop-start>" << scenario.loopFromFrame().value_or(0) << "</loop-start>\n"
      << "  <loop-end>" << scenario.loopToFrame().value_or(0) << "</loop-end>\n"
      << "  <punch-in>0</punch-in>\n  <punch-out>0</punch-out>\n </state>\n";
    if (scenario.map.size() > 1)
    {
        x << " <tempo-map>\n";
        for (size_t i = 1; i < scenario.map.size(); ++i)
        {
            const Node& n = scenario.map[i];
            x << "  <tempo-node bar=\"" << n.bar - 1 << "\" frame=\"" << frames(map.nodeSample(i)) << "\">\n"
              << "   <tempo>" << n.bpm << "</tempo>\n   <beat-type>2</beat-type>\n"
              << "   <beats-per-bar>" << n.num << "</beats-per-bar>\n   <beat-divisor>" << divisor(n.den)
              << "</beat-divisor>\n  </tempo-node>\n";
        }
        x << " </tempo-map>\n";
    }
    x << " <tracks>\n  <track name=\"Quorvin\" type=\"midi\">\n   <properties>\n"
      << "    <input-bus>Master</input-bus>\n    <output-bus>Master</output-bus>\n"
      << "    <midi-omni>1</midi-omni>\n    <midi-channel>0</midi-channel>\n    <midi-drums>0</midi-drums>\n"
      << "   </properties>\n   <state>\n    <mute>0</mute>\n    <solo>0</solo>\n    <record>0</record>\n"
      << "    <monitor>0</monitor>\n    <gain>1</gain>\n    <panning>0</panning>\n   </state>\n   <clips/>\n"
      << "   <plugins>\n"
      << "    <plugin type=\"LV2\">\n     "
         "<filename>https://brackenhollow.invalid/plugins/quorvin</filename>\n"
      << "     <index>0</index>\n     <activated>1</activated>\n     <configs>\n"
      << "      <config key=\"https://brackenhollow.invalid/plugins/quorvin:StateString\""
      << " type=\"http://lv2plug.in/ns/ext/atom#String\">" << stateString << "</config>\n"
      << "     </configs>\n    </plugin>\n"
      << "    <plugin type=\"LV2\">\n     "
         "<filename>https://brackenhollow.invalid/plugins/quorvin-check-log</filename>\n"
      << "     <index>0</index>\n     <activated>1</activated>\n    </plugin>\n"
      << "   </plugins>\n  </track>\n </tracks>\n</session>\n";
    return x.str();
}
} // namespace check

namespace
{
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const check::Scenario& scenarioOrExit(const std::string& id)
{
    const check::Scenario* s = check::findScenario(id);
    if (s == nullptr)
    {
        std::cerr << "model: no scenario " << id << "\n";
        std::exit(2);
    }
    return *s;
}
} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    try
    {
        if (args.size() == 1 && args[0] == "list")
        {
            for (const check::Scenario& s : check::scenarios())
                std::cout << s.id << "\t" << s.name << "\n";
            return 0;
        }
        if (args.size() == 2 && args[0] == "plan")
        {
            const check::Scenario& s = scenarioOrExit(args[1]);
            std::cout << "--locate " << s.startFrame() << " --stop-after " << s.stopAfterFrames();
            if (s.locateAfter)
                std::cout << " --locate-after " << *s.locateAfterFrames() << " --to " << *s.locateToFrame();
            std::cout << "\n";
            return 0;
        }
        if (args.size() == 4 && args[0] == "session")
        {
            std::string state = readFile(args[3]);
            state.erase(state.find_last_not_of(" \r\n\t") + 1);
            std::cout << check::sessionFile(scenarioOrExit(args[1]), args[2], state);
            return 0;
        }
        if (args.size() == 5 && args[0] == "check" && (args[2] == "free" || args[2] == "sync"))
        {
            const check::Scenario& s = scenarioOrExit(args[1]);
            const check::Result r = check::compare(s, args[2] == "sync", check::parseLog(readFile(args[3])));
            std::ofstream details(args[4], std::ios::app);
            details << "\n== " << s.name << " (" << args[2] << ")\n" << r.details;
            std::printf("%s\t%s\t%d\t%d\t%d\t%d\t%d\t%g\t%d\t%d\t%s\n", args[2].c_str(), s.name.c_str(),
                        r.expected, r.seen, r.missing, r.extra, r.wrong, r.worst, r.left, r.mapErrors,
                        r.ok ? "ok" : "FAIL");
            return r.ok ? 0 : 1;
        }
        if (args.size() == 1 && args[0] == "self-test")
            return check::selfTest();
    }
    catch (const std::exception& e)
    {
        std::cerr << "model: " << e.what() << "\n";
        return 2;
    }
    std::cerr << "usage: model list | plan ID | session ID DIR STATE_FILE | check ID free|sync LOG DETAILS | "
                 "self-test\n";
    return 2;
}
