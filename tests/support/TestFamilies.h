#pragma once

#include "engine/ParameterFamilies.h"

#include <string>
#include <vector>

// Families the table does not have, for trying what adding one does: a step's chance kept only in the
// pattern and a step's accent published to the host, both of the format after the table's, and a host family
// wrongly added to format 1 (what moved the host's indices before families had versions). Their IDs are
// their own, so that a family the table gains never meets them.
namespace TestFamilies
{
using Family = ParameterFamily;

inline const std::string chanceBase{"TrialChanceR"};
inline const std::string accentBase{"TrialAccentR"};
inline const std::string lateBase{"TrialLateR"};

// The format after the table's.
inline const int nextVersion = ParameterFamilies::newestVersion(ParameterFamilies::tablePlaces()) + 1;

// clang-format off
inline const Family chance{Family::Scope::perBeat, chanceBase, Family::Kind::pattern, nextVersion,
                           0.0f, 1.0f, 0.0f, 1.0f, Family::DefaultRule::fixed, false, false, false};
inline const Family accent{Family::Scope::perBeat, accentBase, Family::Kind::host, nextVersion,
                           0.0f, 1.0f, 1.0f, 0.0f, Family::DefaultRule::fixed, true, true, true};
inline const Family lateInFormat1{Family::Scope::perBeat, lateBase, Family::Kind::host, 1,
                                  0.0f, 1.0f, 0.0f, 0.0f, Family::DefaultRule::fixed, true, false, false};
// clang-format on

// The table's families and `extra`, laid out as the table's are.
inline std::vector<ParameterPlace> placesWith(std::vector<const Family*> extra)
{
    auto families = ParameterFamilies::table;
    families.insert(families.end(), extra.begin(), extra.end());
    return ParameterFamilies::placesOf(families);
}

// The table with chance and accent: a build of the next format.
inline const std::vector<ParameterPlace>& nextFormat()
{
    static const auto places = placesWith({&chance, &accent});
    return places;
}
} // namespace TestFamilies
