#include "ControlProcessor.h"
#include "ProcessorHarness.h"
#include "engine/StepDecision.h"
#include "processor/FactoryPatterns.h"

#include <benchmark/benchmark.h>

namespace
{
// The blocks a host would send at 48 kHz, timed one processBlock call at a time, free running or following
// the host's position.
// Chained, every step of the densest pattern has a chance of 50 % and looks back to the step before it (PRE),
// but for each module's first (NOT PRE): the longest walk back a step's decision can take.
void processBlock(benchmark::State& state, bool densest, bool followsHost = false, bool chained = false)
{
    namespace Ids = ParameterIds;
    const auto blockSize = static_cast<int>(state.range(0));
    ProcessorHarness host(48000.0, blockSize);
    host.processor.setFollowsHost(followsHost);
    if (densest)
        host.makeDensestPattern();
    if (chained)
        for (int r = 0; r < 32; ++r)
            for (int b = 1; b <= 32; ++b)
            {
                host.setRaw(Ids::beat(Ids::chance, r, b), 50.0f);
                host.setRaw(Ids::beat(Ids::condition, r, b),
                            b == 1 ? StepDecision::previousSilent : StepDecision::previousPlayed);
            }
    host.processUntil(48000, blockSize); // warm-up

    for (auto _ : state)
    {
        host.render(blockSize);
        benchmark::DoNotOptimize(host.midi.getNumEvents());
    }

    state.counters["blockRealTimeUs"] = 1.0e6 * blockSize / 48000.0;
}

void BM_ProcessBlockDefaultPattern(benchmark::State& state)
{
    processBlock(state, false);
}

void BM_ProcessBlockDensestPattern(benchmark::State& state)
{
    processBlock(state, true);
}

void BM_ProcessBlockDensestChainedPattern(benchmark::State& state)
{
    processBlock(state, true, false, true);
}

void BM_ProcessBlockDefaultPatternSync(benchmark::State& state)
{
    processBlock(state, false, true);
}

void BM_ProcessBlockDensestPatternSync(benchmark::State& state)
{
    processBlock(state, true, true);
}

// Following a ramp as Ardour tells it (its positions rounded, its starting tempo reported throughout): 120 to
// 240 BPM over a million quarters, a ramp for the whole run.
void BM_ProcessBlockThroughARampSync(benchmark::State& state)
{
    const auto blockSize = static_cast<int>(state.range(0));
    ProcessorHarness host(48000.0, blockSize);
    host.processor.setFollowsHost(true);
    host.playHead.ppqTick = 1.0 / 1920.0;
    host.playHead.ramp = {{8.0, 1.0e6, 240.0}};
    host.processUntil(10 * 48000, blockSize); // into the ramp

    for (auto _ : state)
    {
        host.render(blockSize);
        benchmark::DoNotOptimize(host.midi.getNumEvents());
    }
    state.counters["blockRealTimeUs"] = 1.0e6 * blockSize / 48000.0;
}

// A locate into a ramp of 120 to 160 BPM over four bars, a bar and a beat into it, and the 16 blocks after
// it, where the most ways the ramp may run are tried: the time is of all 17 blocks.
void BM_LandingInsideARampSync(benchmark::State& state)
{
    constexpr int blocksAfterLanding = 16;
    const auto blockSize = static_cast<int>(state.range(0));
    ProcessorHarness host(48000.0, blockSize);
    host.processor.setFollowsHost(true);
    host.playHead.ppqTick = 1.0 / 1920.0;
    host.playHead.ramp = {{8.0, 24.0, 160.0}};
    host.processUntil(48000, blockSize);

    for (auto _ : state)
    {
        host.playHead.locatesAt = {{host.playHead.samplePosition + blockSize, 13.0}};
        for (int i = 0; i <= blocksAfterLanding; ++i)
            host.render(blockSize);
        benchmark::DoNotOptimize(host.midi.getNumEvents());
    }
    state.SetItemsProcessed(state.iterations() * (blocksAfterLanding + 1));
    state.counters["blockRealTimeUs"] = 1.0e6 * blockSize / 48000.0;
}

int factoryProgram(const juce::String& name)
{
    for (int i = 0; i < FactoryPatterns::count(); ++i)
        if (FactoryPatterns::name(i) == name)
            return i;
    return -1;
}

// The block that holds the loop's start, at 48 kHz in blocks of 512, playing free: with a program change
// (range 1), in which the chosen factory pattern's values are written and its modules laid out, or without
// (range 0). Tresillo (a bar, 96000 samples) and Three Over Four (three quarters of one, 72000) take turns,
// so that every switch changes values; the message thread finishes each switch between the timed blocks.
void BM_BlockOfAPatternSwitch(benchmark::State& state)
{
    constexpr int blockSize = 512;
    const bool switching = state.range(0) != 0;
    const int programs[] = {factoryProgram("Tresillo 3+3+2"), factoryProgram("Three Over Four")};
    const juce::int64 loopSamples[] = {96000, 72000};
    ProcessorHarness host(48000.0, blockSize);
    host.processor.setCurrentProgram(programs[0]);
    host.processor.setKeySettings({0, KeySettings::Mode::transpose, false});
    int playing = 0;
    juce::int64 nextStart = loopSamples[0];

    for (auto _ : state)
    {
        state.PauseTiming();
        while (host.runner.processed + blockSize <= nextStart)
            host.render(blockSize);
        juce::MidiBuffer change;
        if (switching)
        {
            playing = 1 - playing;
            change.addEvent(juce::MidiMessage::programChange(1, programs[playing]), 0);
        }
        state.ResumeTiming();

        host.render(blockSize, change);

        state.PauseTiming();
        benchmark::DoNotOptimize(host.midi.getNumEvents());
        host.processor.finishPatternSwitch();
        nextStart += loopSamples[playing];
        state.ResumeTiming();
    }
    state.counters["blockRealTimeUs"] = 1.0e6 * blockSize / 48000.0;
}

// The message thread's work when the keys first play the pattern: the factory patterns prepared as the bank
// the audio thread switches to.
void BM_KeysOnPreparesTheBank(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto processor = std::make_unique<QuorvinAudioProcessor>();
        state.ResumeTiming();
        processor->setKeySettings({0, KeySettings::Mode::transpose, false});
        state.PauseTiming();
        processor.reset();
        state.ResumeTiming();
    }
}

void BM_ConstructProcessor(benchmark::State& state)
{
    // The processor is destroyed at the end of each pass, so its teardown is timed too.
    for (auto _ : state)
    {
        QuorvinAudioProcessor processor;
        benchmark::DoNotOptimize(processor.getParameters().size());
    }
}

// A plain JUCE processor with the same host parameters (tools/control-plugin): what of the above is
// Quorvin's.
void BM_ConstructControlProcessor(benchmark::State& state)
{
    for (auto _ : state)
    {
        ControlProcessor processor;
        benchmark::DoNotOptimize(processor.getParameters().size());
    }
}

BENCHMARK(BM_ProcessBlockDefaultPattern)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessBlockDensestPattern)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessBlockDensestChainedPattern)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessBlockDefaultPatternSync)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessBlockDensestPatternSync)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessBlockThroughARampSync)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LandingInsideARampSync)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlockOfAPatternSwitch)->Arg(0)->Arg(1)->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeysOnPreparesTheBank)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConstructProcessor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConstructControlProcessor)->Unit(benchmark::kMillisecond);
} // namespace
