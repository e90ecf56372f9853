#pragma once

#include "engine/ParameterFamilies.h"

#include <string>
#include <vector>

// Families the table does not have, for trying what adding one does: a step's chance kept only in the
// pattern and a step's accent published to the host, both of format 2, and a host family wrongly added to
// format 1 (what moved the host's indices before families had versions).
namespace TestFamilies
{
using Family = ParameterFamily;

inline const std::string chanceBase{"ChanceR"};
inline const std::string accentBase{"AccentR"};
inline const std::string lateBase{"LateR"};

inline const Family chance{Family::Scope::perBeat,
                           chanceBase,
                           Family::Kind::pattern,
                           2,
                           0.0f,
                           1.0f,
                           0.0f,
                           1.0f,
                           Family::DefaultRule::fixed,
                           false,
                           false,
                           false};
inline const Family accent{Family::Scope::perBeat,
                           accentBase,
                           Family::Kind::host,
                           2,
                           0.0f,
                           1.0f,
                           1.0f,
                           0.0f,
                           Family::DefaultRule::fixed,
                           true,
                           true,
                           true};
inline const Family lateInFormat1{Family::Scope::perBeat,
                                  lateBase,
                                  Family::Kind::host,
                                  1,
                                  0.0f,
                                  1.0f,
                                  0.0f,
                                  0.0f,
                                  Family::DefaultRule::fixed,
                                  true,
                                  false,
                                  false};

// The table's families and `extra`, laid out as the table's are.
inline std::vector<ParameterPlace> placesWith(std::vector<const Family*> extra)
{
    auto families = ParameterFamilies::table;
    families.insert(families.end(), extra.begin(), extra.end());
    return ParameterFamilies::placesOf(families);
}

// The table with chance and accent: a build of format 2.
inline const std::vector<ParameterPlace>& formatTwo()
{
    static const auto places = placesWith({&chance, &accent});
    return places;
}
} // namespace TestFamilies
