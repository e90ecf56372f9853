#pragma once

// Start-up values of a new instance.
namespace ProjectSettings
{
constexpr int startingNumberOfRhythmModules = 3;
constexpr int midiNote = 36;
constexpr int startingNumberOfBeats = 4;
constexpr int startingNumberOfBars = 1;

constexpr int numberOfModuleSlots = 32;
constexpr int numberOfBeatSlots = 32;
} // namespace ProjectSettings
