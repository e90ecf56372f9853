#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <random>

namespace
{
// Under a sanitizer resident memory says nothing of leaks: freed memory waits in quarantine and every new
// page has its shadow. Leaks there are the leak checker's business.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool memoryMeansSomething = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool memoryMeansSomething = false;
#else
constexpr bool memoryMeansSomething = true;
#endif
#else
constexpr bool memoryMeansSomething = true;
#endif

// The process's resident memory, in bytes.
long residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4096;
}

long fromEnvironment(const char* name, long fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::atol(value) : fallback;
}
} // namespace

// A long session as a host gives it: every parameter automated to a random value every 64-sample block, the
// transport stopping, starting, relocating and changing tempo at random, the project saved now and then.
// After a warm-up the process's memory stays flat, and no note is left sounding at the end. 30000 blocks by
// default (fewer in the slower sanitizer builds); QUORVIN_SOAK_BLOCKS=18750000 plays twenty minutes of host
// time (with QUORVIN_TEST_HANG_SECONDS raised to match).
TEST(Soak, MemoryStaysFlatWhileEveryParameterIsAutomatedAndTheTransportWanders)
{
    const auto blocks = fromEnvironment("QUORVIN_SOAK_BLOCKS",
                                        30000 / std::max(1L, fromEnvironment("QUORVIN_TEST_TIME_SCALE", 1)));
    ProcessorHarness host(48000.0, 64);
    std::mt19937 random(20261215);
    std::uniform_real_distribution<float> anyValue(0.0f, 1.0f);
    std::uniform_int_distribution<int> oneIn(0, 199);
    const auto& parameters = host.processor.getParameters();

    std::array<bool, 128> sounding{};
    const auto followNotes = [&]
    {
        for (const auto metadata : host.midi)
            if (const auto message = metadata.getMessage(); message.isNoteOnOrOff())
                sounding[static_cast<std::size_t>(message.getNoteNumber())] = message.isNoteOn();
    };
    long warmedUp = 0;
    juce::MemoryBlock saved;

    for (long block = 0; block < blocks; ++block)
    {
        for (auto* parameter : parameters)
            parameter->setValue(anyValue(random));

        switch (oneIn(random))
        {
        case 0:
            host.playHead.playing = !host.playHead.playing;
            break;
        case 1:
            host.playHead.samplePosition = static_cast<juce::int64>(anyValue(random) * 4.0e6f);
            break;
        case 2:
            host.playHead.bpm = 60.0 + 140.0 * anyValue(random);
            break;
        case 3:
            host.processor.getStateInformation(saved);
            break;
        default:
            break;
        }

        host.render(64);
        followNotes();

        if (block == blocks / 3)
            warmedUp = residentBytes();
    }

    host.playHead.playing = false;
    host.render(64);
    followNotes();

    EXPECT_EQ(std::count(sounding.begin(), sounding.end(), true), 0) << "notes left sounding after the stop";
    const auto grown = residentBytes() - warmedUp;
    if (memoryMeansSomething)
    {
        EXPECT_LT(grown, 2L << 20) << "resident memory grew by " << grown / 1024 << " KB after the warm-up";
    }
}
