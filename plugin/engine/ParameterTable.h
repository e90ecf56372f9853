#pragma once

#include "engine/ProjectSettings.h"

// Every parameter family, one row each, in creation order within its scope:
//   row(code name, ID base, minimum, maximum, interval (0 = continuous), default, default rule (Rule::),
//       automatable, discrete, boolean)
// The row is all there is to a family: its ID base (ParameterIds), its range and flags (ParameterFamilies)
// and its raw value in the module's or the step's bundle (RawValues) are all made from it under the code
// name. The name a host lists is the ID base, without the trailing "R" of a step's.

// clang-format off
#define QUORVIN_GLOBAL_FAMILIES(row)                                                                                                                                    \
    row(loadSaveState,    "loadSaveState",    0.0f,   1.0f,   1.0f,    0.0f,                                           Rule::fixed,                false, true,  true)  \
    row(numberOfModules,  "numberOfModules",  1.0f,   32.0f,  1.0f,    ProjectSettings::startingNumberOfRhythmModules, Rule::fixed,                false, true,  false) \
    row(midiNoteNumber,   "midiNoteNumber",   1.0f,   127.0f, 1.0f,    ProjectSettings::midiNote,                      Rule::fixed,                true,  true,  false) \
    row(resetLoop,        "resetLoop",        0.0f,   1.0f,   1.0f,    0.0f,                                           Rule::fixed,                true,  true,  true)  \
    row(barOffset,        "barOffset",        0.0f,   16.0f,  1.0e-5f, 0.0f,                                           Rule::fixed,                true,  false, false)

#define QUORVIN_MODULE_FAMILIES(row)                                                                                                                                    \
    row(numberOfBeats,    "numberOfBeats",    1.0f,   32.0f,  0.0f,    ProjectSettings::startingNumberOfBeats,         Rule::fixed,                true,  false, false) \
    row(numberOfBars,     "numberOfBars",     1.0f,   8.0f,   0.0f,    ProjectSettings::startingNumberOfBars,          Rule::fixed,                true,  false, false) \
    row(selectionOfBeats, "selectionOfBeats", 1.0f,   32.0f,  0.0f,    ProjectSettings::startingNumberOfBeats,         Rule::fixed,                true,  false, false) \
    row(moduleTurnedOn,   "moduleTurnedOn",   0.0f,   1.0f,   1.0f,    0.0f,                                           Rule::onForStartingModules, true,  true,  false) \
    row(moduleReadOrder,  "moduleReadOrder",  0.0f,   32.0f,  1.0f,    0.0f,                                           Rule::moduleSlot,           true,  true,  true)

#define QUORVIN_STEP_FAMILIES(row)                                                                                                                                      \
    row(beatOnOff,        "BeatOnOffR",       0.0f,   1.0f,   1.0f,    1.0f,                                           Rule::fixed,                true,  true,  true)  \
    row(velocity,         "VelocityR",        0.0f,   1.0f,   0.0f,    0.8f,                                           Rule::fixed,                true,  false, false) \
    row(noteLength,       "noteLengthR",      0.0f,   1.0f,   0.0f,    0.5f,                                           Rule::fixed,                true,  false, false) \
    row(semitone,         "SemitoneR",        -12.0f, 12.0f,  1.0f,    0.0f,                                           Rule::fixed,                true,  true,  false) \
    row(octave,           "OctaveR",          -4.0f,  4.0f,   1.0f,    0.0f,                                           Rule::fixed,                true,  true,  false) \
    row(sustain,          "SustainR",         0.0f,   1.0f,   1.0f,    0.0f,                                           Rule::fixed,                true,  true,  true)
// clang-format on
