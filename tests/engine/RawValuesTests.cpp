#include "RawParameters.h"
#include "engine/RawValues.h"

#include <gtest/gtest.h>

// The bundles hold the values their IDs name; an ID that names nothing stops the program rather than leaving
// a null behind (or adding one to the map).
TEST(RawValues, BundlesNameTheirValuesAndMissingIdsStopAtOnce)
{
    RawParameters raw;
    const auto lookup = RawValues::from(raw.map());

    const auto module = RawValues::module(lookup, 7);
    EXPECT_EQ(module.numberOfBars, raw.map().at("numberOfBars7"));
    EXPECT_EQ(module.moduleReadOrder, raw.map().at("moduleReadOrder7"));
    const auto beat = RawValues::beat(lookup, 31, 32);
    EXPECT_EQ(beat.sustain, raw.map().at("SustainR31B32"));
    EXPECT_EQ(beat.all()[2], raw.map().at("noteLengthR31B32"));

    const auto size = raw.map().size();
    EXPECT_DEATH(RawValues::module(lookup, 32), "no parameter numberOfBeats32");
    EXPECT_DEATH(RawValues::find(lookup, "BeatOnOffR0B33"), "no parameter BeatOnOffR0B33");
    EXPECT_EQ(raw.map().size(), size);
}
