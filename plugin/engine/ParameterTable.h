#pragma once

#include "engine/ProjectSettings.h"

// Every parameter family, one row each, in creation order within its scope:
//   row(code name, ID base, kind (Kind::), version, minimum, maximum, interval (0 = continuous), default,
//       default rule (Rule::), automatable, discrete, boolean)
// The row is all there is to a family: its ID base (ParameterIds), its range and flags (ParameterFamilies)
// and its raw value in the module's or the step's bundle (RawValues) are all made from it under the code
// name. The name a host lists is the ID base, without the trailing "R" of a step's.
// Kind: a host parameter (Kind::host: automatable, listed by hosts in a fixed order) or a value kept only in
// the pattern (Kind::pattern: saved in the host's state and preset files, edited in the window and undone
// there, never published to the host). A new per-step value is kept in the pattern.
// Version: the saved format the family came with; a file of an older format loads it at its default. A new
// family takes a version above every one before it (the format this build writes is the newest).
// Format 2 brought the fill switch, the pattern's seed, and each step's chance (in whole percent) and
// condition (a StepDecision code).

// clang-format off
#define QUORVIN_GLOBAL_FAMILIES(row)                                                                                                                                                      \
    row(loadSaveState,    "loadSaveState",    Kind::host,    1, 0.0f,   1.0f,   1.0f,    0.0f,                                           Rule::fixed,                false, true,  true)  \
    row(numberOfModules,  "numberOfModules",  Kind::host,    1, 1.0f,   32.0f,  1.0f,    ProjectSettings::startingNumberOfRhythmModules, Rule::fixed,                false, true,  false) \
    row(midiNoteNumber,   "midiNoteNumber",   Kind::host,    1, 1.0f,   127.0f, 1.0f,    ProjectSettings::midiNote,                      Rule::fixed,                true,  true,  false) \
    row(resetLoop,        "resetLoop",        Kind::host,    1, 0.0f,   1.0f,   1.0f,    0.0f,                                           Rule::fixed,                true,  true,  true)  \
    row(barOffset,        "barOffset",        Kind::host,    1, 0.0f,   16.0f,  1.0e-5f, 0.0f,                                           Rule::fixed,                true,  false, false) \
    row(fill,             "fill",             Kind::host,    2, 0.0f,   1.0f,   1.0f,    0.0f,                                           Rule::fixed,                true,  true,  true)  \
    row(patternSeed,      "patternSeed",      Kind::pattern, 2, 0.0f,   16777215.0f, 1.0f, 0.0f,                                         Rule::drawn,                false, true,  false)

#define QUORVIN_MODULE_FAMILIES(row)                                                                                                                                                      \
    row(numberOfBeats,    "numberOfBeats",    Kind::host,    1, 1.0f,   32.0f,  0.0f,    ProjectSettings::startingNumberOfBeats,         Rule::fixed,                true,  false, false) \
    row(numberOfBars,     "numberOfBars",     Kind::host,    1, 1.0f,   8.0f,   0.0f,    ProjectSettings::startingNumberOfBars,          Rule::fixed,                true,  false, false) \
    row(selectionOfBeats, "selectionOfBeats", Kind::host,    1, 1.0f,   32.0f,  0.0f,    ProjectSettings::startingNumberOfBeats,         Rule::fixed,                true,  false, false) \
    row(moduleTurnedOn,   "moduleTurnedOn",   Kind::host,    1, 0.0f,   1.0f,   1.0f,    0.0f,                                           Rule::onForStartingModules, true,  true,  false) \
    row(moduleReadOrder,  "moduleReadOrder",  Kind::host,    1, 0.0f,   32.0f,  1.0f,    0.0f,                                           Rule::moduleSlot,           true,  true,  true)

#define QUORVIN_STEP_FAMILIES(row)                                                                                                                                                        \
    row(beatOnOff,        "BeatOnOffR",       Kind::host,    1, 0.0f,   1.0f,   1.0f,    1.0f,                                           Rule::fixed,                true,  true,  true)  \
    row(velocity,         "VelocityR",        Kind::host,    1, 0.0f,   1.0f,   0.0f,    0.8f,                                           Rule::fixed,                true,  false, false) \
    row(noteLength,       "noteLengthR",      Kind::host,    1, 0.0f,   1.0f,   0.0f,    0.5f,                                           Rule::fixed,                true,  false, false) \
    row(semitone,         "SemitoneR",        Kind::host,    1, -12.0f, 12.0f,  1.0f,    0.0f,                                           Rule::fixed,                true,  true,  false) \
    row(octave,           "OctaveR",          Kind::host,    1, -4.0f,  4.0f,   1.0f,    0.0f,                                           Rule::fixed,                true,  true,  false) \
    row(sustain,          "SustainR",         Kind::host,    1, 0.0f,   1.0f,   1.0f,    0.0f,                                           Rule::fixed,                true,  true,  true)  \
    row(chance,           "ChanceR",          Kind::pattern, 2, 0.0f,   100.0f, 1.0f,    100.0f,                                         Rule::fixed,                false, true,  false) \
    row(condition,        "ConditionR",       Kind::pattern, 2, 0.0f,   41.0f,  1.0f,    0.0f,                                           Rule::fixed,                false, true,  false)
// clang-format on
