#include "ControlProcessor.h"
#include "ProcessorHarness.h"

#include <benchmark/benchmark.h>

namespace
{
// The blocks a host would send at 48 kHz, timed one processBlock call at a time, free running or following
// the host's position.
void processBlock(benchmark::State& state, bool densest, bool followsHost = false)
{
    const auto blockSize = static_cast<int>(state.range(0));
    ProcessorHarness host(48000.0, blockSize);
    host.processor.setFollowsHost(followsHost);
    if (densest)
        host.makeDensestPattern();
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

void BM_ProcessBlockDefaultPatternSync(benchmark::State& state)
{
    processBlock(state, false, true);
}

void BM_ProcessBlockDensestPatternSync(benchmark::State& state)
{
    processBlock(state, true, true);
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
BENCHMARK(BM_ProcessBlockDefaultPatternSync)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessBlockDensestPatternSync)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConstructProcessor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConstructControlProcessor)->Unit(benchmark::kMillisecond);
} // namespace
