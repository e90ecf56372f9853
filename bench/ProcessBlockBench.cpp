#include "ProcessorHarness.h"

#include <benchmark/benchmark.h>

namespace
{
// The blocks a host would send at 48 kHz, timed one processBlock call at a time.
void processBlock(benchmark::State& state, bool densest)
{
    const auto blockSize = static_cast<int>(state.range(0));
    ProcessorHarness host(48000.0, blockSize);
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

void BM_ConstructProcessor(benchmark::State& state)
{
    for (auto _ : state)
    {
        QuorvinAudioProcessor processor;
        benchmark::DoNotOptimize(processor.getParameters().size());
    }
}

BENCHMARK(BM_ProcessBlockDefaultPattern)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessBlockDensestPattern)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConstructProcessor)->Unit(benchmark::kMillisecond);
} // namespace
