// Where the default pattern's notes belong on Qtractor's timeline, and how the notes in the logger's log
// compare (model.cpp states the rules); the scenarios the check plays (scenarios.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace check
{
constexpr int rate = 48000;

// One node of a tempo/metre map: from `bar` (counted from 1) on, `bpm` quarter notes a minute in num/den.
struct Node
{
    int bar;
    double bpm;
    int num, den;
};

class TempoMap
{
public:
    explicit TempoMap(std::vector<Node> nodes);

    double sample(double quarter) const; // the frame where a quarter-note position falls
    double quarter(double sample) const; // the quarter-note position of a frame
    // Qtractor's way of telling a frame's place: the bar counted from 0, the beat of the metre counted
    // from 1.
    struct Bbt
    {
        int64_t bar;
        int beat, num, den;
    };
    Bbt bbt(double sample) const;
    const std::vector<Node>& nodes() const { return nodes_; }
    double nodeQuarter(size_t i) const { return quarters_[i]; }
    double nodeSample(size_t i) const { return samples_[i]; }

private:
    size_t nodeAtQuarter(double quarter) const;
    size_t nodeAtSample(double sample) const;
    std::vector<Node> nodes_;
    std::vector<double> quarters_, samples_;
};

struct Scenario
{
    std::string id, name;
    std::vector<Node> map;
    double start = 0;               // where the transport starts, in quarters
    double rolled = 0;              // quarter notes of the tempo map rolled from `start` before the stop
    std::optional<double> loopFrom; // Qtractor's loop range, in quarters
    std::optional<double> loopTo;
    int passes = 0;                    // loop wraps before the stop
    std::optional<double> locateAfter; // quarter notes rolled before the locate
    std::optional<double> locateTo;    // where to, in quarters, plus locatePlus frames
    int locatePlus = 0;

    TempoMap tempoMap() const { return TempoMap(map); }
    int64_t startFrame() const;
    int64_t stopAfterFrames() const; // rolled frames before the stop (loop passes counted in)
    std::optional<int64_t> locateAfterFrames() const;
    std::optional<int64_t> locateToFrame() const;
    std::optional<int64_t> loopFromFrame() const;
    std::optional<int64_t> loopToFrame() const;
};

const std::vector<Scenario>& scenarios();
const Scenario* findScenario(const std::string& id);

// --- The logger's log.
struct Property
{
    std::string type; // Int, Long, Float, Double, Bool
    double value;
};

struct Position
{
    uint32_t offset;
    std::vector<std::pair<std::string, Property>> properties;
    std::optional<double> get(const std::string& key) const;
    std::string text() const;
};

struct Midi
{
    uint32_t offset;
    std::vector<uint8_t> bytes;
};

struct Block
{
    int64_t index;
    uint32_t frames;
    std::vector<Position> positions;
    std::vector<Midi> midi;
};

struct Log
{
    std::vector<Block> blocks;
    int instances = 0;
    bool overflow = false;
    std::vector<std::string> problems;
};

Log parseLog(const std::string& text);

// --- The comparison.
struct Result
{
    int expected = 0, seen = 0, missing = 0, extra = 0, wrong = 0, left = 0, mapErrors = 0;
    double worst = 0;
    bool ok = false;
    std::string details;
};

Result compare(const Scenario& scenario, bool sync, const Log& log);

std::string sessionFile(const Scenario& scenario, const std::string& directory,
                        const std::string& stateString);

int selfTest();
} // namespace check
