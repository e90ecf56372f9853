#include "PluginHost.h"
#include "TemporaryHome.h"

#include <benchmark/benchmark.h>

namespace
{
// The built bundles through JUCE's hosting, as a DAW runs them: one block of 64 samples at 48 kHz, the
// transport stopped or playing the default pattern, the host's own side of the block included. Callgrind
// counts the plug-in's part alone (README).
void hostedBlock(benchmark::State& state, const char* bundlePath, bool playing)
{
    const TemporaryHome home;
    juce::String error;
    auto host = PluginHost::load(juce::File(bundlePath), 48000.0, 64, error);
    if (host == nullptr)
    {
        state.SkipWithError(error.toRawUTF8());
        return;
    }
    host->transport().playing = playing;
    host->play(48000, {64}); // warm-up

    for (auto _ : state)
    {
        host->processBlock(64);
        host->clearEvents();
    }
}

void BM_HostedBlockVst3Stopped(benchmark::State& state)
{
    hostedBlock(state, QUORVIN_VST3_PATH, false);
}

void BM_HostedBlockVst3Playing(benchmark::State& state)
{
    hostedBlock(state, QUORVIN_VST3_PATH, true);
}

void BM_HostedBlockLv2Stopped(benchmark::State& state)
{
    hostedBlock(state, QUORVIN_LV2_PATH, false);
}

void BM_HostedBlockLv2Playing(benchmark::State& state)
{
    hostedBlock(state, QUORVIN_LV2_PATH, true);
}

BENCHMARK(BM_HostedBlockVst3Stopped)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HostedBlockVst3Playing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HostedBlockLv2Stopped)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HostedBlockLv2Playing)->Unit(benchmark::kMicrosecond);
} // namespace
