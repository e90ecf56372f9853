#pragma once

#include <string>

// Every parameter ID is composed here, so the processor, the engine and the editor agree on it.
namespace ParameterIds
{
inline const std::string loadSaveState = "loadSaveState";
inline const std::string numberOfModules = "numberOfModules";
inline const std::string midiNoteNumber = "midiNoteNumber";
inline const std::string resetLoop = "resetLoop";
inline const std::string barOffset = "barOffset";

inline const std::string numberOfBeats = "numberOfBeats";
inline const std::string numberOfBars = "numberOfBars";
inline const std::string selectionOfBeats = "selectionOfBeats";
inline const std::string moduleTurnedOn = "moduleTurnedOn";
inline const std::string moduleReadOrder = "moduleReadOrder";

inline const std::string beatOnOff = "BeatOnOffR";
inline const std::string velocity = "VelocityR";
inline const std::string noteLength = "noteLengthR";
inline const std::string semitone = "SemitoneR";
inline const std::string octave = "OctaveR";
inline const std::string sustain = "SustainR";

// "numberOfBeats" + 7 -> "numberOfBeats7"
inline std::string module(const std::string& base, int moduleSlot)
{
    return base + std::to_string(moduleSlot);
}

// "BeatOnOffR" + 0, 1 -> "BeatOnOffR0B1"
inline std::string beat(const std::string& base, int moduleSlot, int beatSlot)
{
    return base + std::to_string(moduleSlot) + "B" + std::to_string(beatSlot);
}
} // namespace ParameterIds
