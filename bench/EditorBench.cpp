#include "ProcessorHarness.h"
#include "WindowPage.h"
#include "editor/PluginEditor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace
{
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1.0e-9;
}

// Building the whole window for a processor, and tearing it down again.
void BM_OpenEditor(benchmark::State& state)
{
    QuorvinAudioProcessor processor;
    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor{processor.createEditor()};
        benchmark::DoNotOptimize(editor.get());
    }
}

// The open window on a display while the densest pattern plays (or the transport stands still) in real time
// on an audio thread of its own: the share of one core that the message thread spends following the
// playhead and the stored values.
void BM_EditorWhilePlaying(benchmark::State& state)
{
    if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }

    ProcessorHarness host(48000.0, 512);
    host.makeDensestPattern();
    host.playHead.playing = state.range(1) != 0;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    if (state.range(2) != 0)
    {
        editor.reset(host.processor.createEditor());
        editor->addToDesktop(0);
        editor->setVisible(true);
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil(300);

    for (auto _ : state)
    {
        std::atomic<bool> playing{true};
        std::thread audio{[&]
                          {
                              auto next = std::chrono::steady_clock::now();
                              while (playing.load())
                              {
                                  host.render(512);
                                  next += std::chrono::microseconds(10667);
                                  std::this_thread::sleep_until(next);
                              }
                          }};

        const double cpuBefore = threadCpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(static_cast<int>(state.range(0)));
        const double cpu = threadCpuSeconds() - cpuBefore;
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();

        playing.store(false);
        audio.join();
        state.counters["messageThreadCpuPercent"] = 100.0 * cpu / wall;
    }

    if (editor != nullptr)
        editor->removeFromDesktop();
}

BENCHMARK(BM_OpenEditor)->Unit(benchmark::kMillisecond);
// Arguments: milliseconds, playing, window open (without it, what the processor alone costs).
BENCHMARK(BM_EditorWhilePlaying)
    ->Args({3000, 1, 1})
    ->Args({3000, 0, 1})
    ->Args({3000, 1, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
} // namespace
namespace
{
void BM_EditorRefresh(benchmark::State& state)
{
    QuorvinAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor{processor.createEditor()};
    auto& gui = WindowPage(*editor).find<guiBounds>("gui");
    for (auto _ : state)
        gui.refresh();
}
BENCHMARK(BM_EditorRefresh)->Unit(benchmark::kMicrosecond);
} // namespace
