/*
 * Runs the tests with the hang watchdog listening from the start.
 */
#include "HangWatchdog.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    HangWatchdog::install();
    return RUN_ALL_TESTS();
}
