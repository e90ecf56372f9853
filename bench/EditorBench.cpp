#include "ProcessorHarness.h"
#include "WindowPage.h"
#include "editor/PluginEditor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <thread>

namespace juce
{
// JUCE's Linux message loop: dispatches one message, waiting for it unless told to return.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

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

// The share of one core that the message thread spends running the message loop for `milliseconds`, while
// `audioBlock` runs every 10.7 ms on a thread of its own.
double messageThreadShare(int milliseconds, const std::function<void()>& audioBlock)
{
    std::atomic<bool> playing{true};
    std::thread audio{[&]
                      {
                          auto next = std::chrono::steady_clock::now();
                          while (playing.load())
                          {
                              audioBlock();
                              next += std::chrono::microseconds(10667);
                              std::this_thread::sleep_until(next);
                          }
                      }};

    // JUCE's runDispatchLoopUntil polls every millisecond; this loop sleeps until a message comes.
    bool finished = false;
    juce::Timer::callAfterDelay(milliseconds, [&finished] { finished = true; });
    const double cpuBefore = threadCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    while (!finished)
        juce::dispatchNextMessageOnSystemQueue(false);
    const double cpu = threadCpuSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();

    playing.store(false);
    audio.join();
    return 100.0 * cpu / wall;
}

// Instances of the densest pattern playing (or standing still) in real time on an audio thread, each with its
// window open on a display or not: the share of one core that the message thread spends on each instance.
void BM_MessageThreadPerInstance(benchmark::State& state)
{
    if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }

    const auto milliseconds = 3000;
    const auto instances = static_cast<std::size_t>(state.range(0));
    std::vector<std::unique_ptr<ProcessorHarness>> hosts;
    std::vector<std::unique_ptr<juce::AudioProcessorEditor>> editors;
    for (std::size_t i = 0; i < instances; ++i)
    {
        hosts.push_back(std::make_unique<ProcessorHarness>(48000.0, 512));
        hosts.back()->makeDensestPattern();
        hosts.back()->playHead.playing = state.range(1) != 0;
        if (state.range(2) != 0)
        {
            editors.emplace_back(hosts.back()->processor.createEditor());
            editors.back()->addToDesktop(0);
            editors.back()->setVisible(true);
        }
    }
    // The parameter store's timer slows down to twice a second over the first seconds without changes.
    messageThreadShare(8000, [] {});

    for (auto _ : state)
    {
        const double share = messageThreadShare(milliseconds,
                                                [&]
                                                {
                                                    for (auto& host : hosts)
                                                        host->render(512);
                                                });
        state.counters["perInstanceCpuPercent"] = share / static_cast<double>(instances);
    }

    for (auto& editor : editors)
        editor->removeFromDesktop();
}

BENCHMARK(BM_OpenEditor)->Unit(benchmark::kMillisecond);
// Arguments: instances, playing, windows open.
BENCHMARK(BM_MessageThreadPerInstance)
    ->Args({1, 1, 0})
    ->Args({1, 0, 0})
    ->Args({16, 1, 0})
    ->Args({16, 0, 0})
    ->Args({1, 1, 1})
    ->Args({1, 0, 1})
    ->Args({16, 1, 1})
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
