#pragma once

#include <cstdint>
#include <string>

// Whether a step plays in a pass of the loop: its condition, then its chance. Both are fixed functions of the
// pattern's seed, the pass and the step's place, so a pass plays the same notes however it is reached (from
// the start, by a locate, in blocks of any size, offline).
//
// Conditions are kept as codes: always, first pass, not the first pass, fill, not fill, the previous step
// of the module played in this pass (PRE) or did not (NOT PRE), then A:B for B from 2 to 8 and A from 1 to
// B (plays on pass A of every B, the first pass being pass 1 of every B).
namespace StepDecision
{
// What every step's decision in a block shares: the pattern's seed and the fill switch.
struct PatternDice
{
    std::uint32_t seed = 0;
    bool fill = false;
};

enum Condition : int
{
    always = 0,
    firstPass,
    notFirstPass,
    whileFill,
    withoutFill,
    previousPlayed,
    previousSilent,
    firstRatio // 1:2, then 2:2, 1:3, ... 8:8
};

constexpr int largestRatio = 8;
constexpr int numberOfConditions = firstRatio + (largestRatio * (largestRatio + 1)) / 2 - 1;

// The condition's code, clamped to the codes that exist.
inline int legalCondition(float code)
{
    if (!(code >= 0.0f))
        return always;
    return code >= static_cast<float>(numberOfConditions - 1) ? numberOfConditions - 1
                                                              : static_cast<int>(code);
}

struct Ratio
{
    int a; // 1 to b
    int b; // 2 to 8
};

inline Ratio ratioOf(int code)
{
    int index = code - firstRatio;
    int b = 2;
    while (index >= b)
        index -= b++;
    return {index + 1, b};
}

inline int codeOf(Ratio ratio)
{
    return firstRatio + (ratio.b * (ratio.b - 1)) / 2 - 1 + ratio.a - 1;
}

// A pass counts from 0; passes before the first (a pre-roll) count down from -1.
inline bool conditionAllows(int code, std::int64_t pass, bool fill, bool previousStepPlayed)
{
    switch (code)
    {
    case always:
        return true;
    case firstPass:
        return pass == 0;
    case notFirstPass:
        return pass != 0;
    case whileFill:
        return fill;
    case withoutFill:
        return !fill;
    case previousPlayed:
        return previousStepPlayed;
    case previousSilent:
        return !previousStepPlayed;
    default:
        break;
    }
    const auto ratio = ratioOf(code);
    const auto place = ((pass % ratio.b) + ratio.b) % ratio.b;
    return place == ratio.a - 1;
}

// Whether the step's condition looks at the step before it.
inline bool dependsOnPreviousStep(int code)
{
    return code == previousPlayed || code == previousSilent;
}

inline std::uint64_t mixed(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27U)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31U);
}

// The step's roll in this pass, 0 to 99: the step plays when its chance, in whole percent, is above it.
inline int rollOf(std::uint32_t seed, std::int64_t pass, int moduleSlot, int beatSlot)
{
    const auto place = static_cast<std::uint64_t>(moduleSlot) * 64U + static_cast<std::uint64_t>(beatSlot);
    return static_cast<int>(mixed(mixed(mixed(seed) ^ static_cast<std::uint64_t>(pass)) ^ place) % 100U);
}

inline bool chanceAllows(float chancePercent, std::uint32_t seed, std::int64_t pass, int moduleSlot,
                         int beatSlot)
{
    return static_cast<float>(rollOf(seed, pass, moduleSlot, beatSlot)) < chancePercent;
}

// What the window and a host show of a condition: "ALWAYS", "1ST", "NOT 1ST", "FILL", "NOT FILL", "PRE",
// "NOT PRE", "3:4".
inline std::string textOf(int code)
{
    switch (code)
    {
    case always:
        return "ALWAYS";
    case firstPass:
        return "1ST";
    case notFirstPass:
        return "NOT 1ST";
    case whileFill:
        return "FILL";
    case withoutFill:
        return "NOT FILL";
    case previousPlayed:
        return "PRE";
    case previousSilent:
        return "NOT PRE";
    default:
        break;
    }
    const auto ratio = ratioOf(code);
    return std::to_string(ratio.a) + ":" + std::to_string(ratio.b);
}
} // namespace StepDecision
