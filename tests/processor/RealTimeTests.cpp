#include "ProcessorHarness.h"
#include "StateFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <random>
#include <thread>

namespace
{
thread_local bool countingAllocations = false;
std::atomic<long> allocations{0};

void* allocate(std::size_t size)
{
    if (countingAllocations)
        ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateOrNull(std::size_t size) noexcept
{
    try
    {
        return allocate(size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

} // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}

void* operator new[](std::size_t size)
{
    return allocate(size);
}

// The forms that return null (std::stable_sort's buffer among them) come here too, so that what they give
// is freed as it was allocated.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

// Code GCC built (GoogleTest's library) calls the sized forms in a clang build too, whose <new> declares them
// only with -fsized-deallocation.
#if !__cpp_sized_deallocation
void operator delete(void* p, std::size_t) noexcept;
void operator delete[](void* p, std::size_t) noexcept;
#endif

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

// Keys come in as well, held and let go, so that the pattern is gated and moved and the taken keys are
// left out of what passes on; program changes switch between factory patterns at the loop's starts.
TEST(RealTime, ProcessBlockAllocatesNothingAfterWarmUp)
{
    ProcessorHarness host;
    host.makeDensestPattern();
    host.processor.setKeySettings({KeySettings::anyChannel, KeySettings::Mode::hold, true});
    std::array<juce::MidiBuffer, 4> keys;
    keys[0].addEvent(juce::MidiMessage::noteOn(1, 40, 0.5f), 0);
    keys[0].addEvent(juce::MidiMessage::controllerEvent(1, 7, 9), 0);
    keys[1].addEvent(juce::MidiMessage::noteOn(1, 43, 0.9f), 0);
    keys[1].addEvent(juce::MidiMessage::programChange(1, 3), 0);
    keys[2].addEvent(juce::MidiMessage::noteOff(1, 40), 0);
    keys[3].addEvent(juce::MidiMessage::noteOff(1, 43), 0);
    keys[3].addEvent(juce::MidiMessage::programChange(1, 7), 0);
    for (int block = 0; block < 400; ++block)
        host.render(512, keys[static_cast<std::size_t>(block % 4)]); // warm-up

    const int sizes[] = {64, 512, 1, 2048, 333, 7};
    std::size_t notesPlayed = 0;

    for (int block = 0; block < 6000; ++block)
    {
        if (block == 3000)
            host.playHead.playing = false; // a stop: note-offs of held and pending notes
        if (block == 3010)
            host.playHead.playing = true;
        if (block == 4000)
            host.setRaw("resetLoop", 1.0f);

        countingAllocations = true;
        host.render(sizes[block % 6], keys[static_cast<std::size_t>(block / 7 % 4)]);
        countingAllocations = false;

        notesPlayed += static_cast<std::size_t>(host.midi.getNumEvents());
    }

    EXPECT_EQ(allocations.load(), 0);
    EXPECT_GT(notesPlayed, 1000u) << "the blocks did play notes";
    EXPECT_TRUE(host.processor.finishPatternSwitch()) << "the blocks did switch patterns";
    EXPECT_EQ(host.processor.getValueTreeState().getRawParameterValue("resetLoop")->load(), 0.0f);
}

TEST(RealTime, BlocksPlayWhileAnotherThreadEditsRawValues)
{
    ProcessorHarness host;
    host.makeDensestPattern();
    std::atomic<bool> done{false};

    std::thread editor(
        [&]
        {
            std::mt19937 random(7);
            std::vector<std::atomic<float>*> values;
            // All but the bar offset: a random one can put the loop's first note past the blocks played, and
            // on a busy machine this thread may leave it there.
            for (const auto& id : host.processor.getParameterIds())
                if (id != ParameterIds::barOffset)
                    values.push_back(host.processor.getValueTreeState().getRawParameterValue(id));
            std::uniform_int_distribution<std::size_t> pick(0, values.size() - 1);
            std::uniform_real_distribution<float> value(-2.0f, 40.0f);
            while (!done.load())
                values[pick(random)]->store(value(random));
        });

    for (int block = 0; block < 3000; ++block)
        host.process(512);
    done = true;
    editor.join();

    host.playHead.playing = false;
    host.process(512);
    EXPECT_GT(host.notes(true).size(), 0u);
    EXPECT_EQ(host.soundingNotes(), 0) << "a note outlived the stop";
}

// The host's state calls and the preset commands run on the message thread while blocks go on playing.
using RealTimeState = StateFixture;

TEST_F(RealTimeState, BlocksPlayWhileTheMessageThreadReplacesThePattern)
{
    ProcessorHarness host;
    QuorvinAudioProcessor source;
    applySpread(source);
    const auto blob = stateOf(source);
    const auto preset = juce::File{QUORVIN_FIXTURES_DIR}.getChildFile("plain-form.qrvn");
    std::atomic<bool> done{false};

    std::thread audio(
        [&]
        {
            while (!done.load())
            {
                host.process(512);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            host.playHead.playing = false;
            host.process(512);
        });

    for (int round = 0; round < 5; ++round)
    {
        restore(host.processor, blob);
        host.processor.run(PatternReplacer::Command::newBeat);
        ASSERT_TRUE(host.processor.loadPresetFile(preset));
        ASSERT_TRUE(host.processor.savePresetFile(home.getChildFile("groove.qrvn")));
        stateOf(host.processor);
    }
    done = true;
    audio.join();

    EXPECT_GT(host.notes(true).size(), 0u);
    EXPECT_EQ(host.soundingNotes(), 0) << "a note outlived the stop";
}

// Program changes switch the pattern on the audio thread while the message thread finishes the switches and
// chooses programs itself.
TEST_F(RealTimeState, BlocksSwitchPatternsWhileTheMessageThreadFinishesThem)
{
    ProcessorHarness host;
    host.processor.setKeySettings({KeySettings::anyChannel, KeySettings::Mode::transpose, false});
    std::atomic<bool> done{false};

    std::thread audio(
        [&]
        {
            // About 40 s at 48 kHz: many loop starts.
            for (int block = 0; block < 8000; ++block)
            {
                juce::MidiBuffer change;
                if (block % 5 == 0)
                    change.addEvent(juce::MidiMessage::programChange(1, block / 5 % 11), 3);
                host.process(256, change);
            }
            host.playHead.playing = false;
            host.process(512);
            done = true;
        });

    int finished = 0;
    for (int round = 0; !done.load(); ++round)
    {
        finished += host.processor.finishPatternSwitch() ? 1 : 0;
        if (round % 500 == 0)
            host.processor.setCurrentProgram(round / 500 % 11);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    audio.join();
    finished += host.processor.finishPatternSwitch() ? 1 : 0;

    EXPECT_GT(finished, 0);
    EXPECT_EQ(host.soundingNotes(), 0) << "a note outlived the stop";
}

// A host may take the state on its own thread while the store's timer flushes the store's tree on the message
// thread (JUCE's VST3 client runs the plug-in's timers on a thread of its own while no window is open).
TEST_F(RealTimeState, StateIsTakenWhileTheStoreFlushesItsTree)
{
    std::atomic<bool> done{false};
    std::thread host(
        [&]
        {
            while (!done.load())
                stateOf(processor);
        });

    const auto& parameters = processor.getParameters();
    for (int i = 0; i < 200; ++i)
    {
        parameters[(i * 37) % parameters.size()]->setValueNotifyingHost(static_cast<float>(i % 10) / 10.0f);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    done = true;
    host.join();

    QuorvinAudioProcessor restored;
    restore(restored, stateOf(processor));
    raw(restored, ParameterIds::loadSaveState) = raw(processor, ParameterIds::loadSaveState).load();
    expectSameValues(rawValuesOf(restored), rawValuesOf(processor));
}
