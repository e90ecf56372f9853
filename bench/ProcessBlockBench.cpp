#include "ControlProcessor.h"
#include "ProcessorHarness.h"
#include "engine/StepDecision.h"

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

void BM_ConstructProcessor(benchmark::State& state)
{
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
BENCHMARK(BM_ConstructProcessor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConstructControlProcessor)->Unit(benchmark::kMillisecond);
} // namespace
