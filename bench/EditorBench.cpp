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

// The window a plug-in made from JUCE's own template opens: a fixed text on a filled background, nothing
// more. What it costs the message thread is the host's and JUCE's share of any plug-in window.
struct PlainEditor : juce::AudioProcessorEditor
{
    explicit PlainEditor(juce::AudioProcessor& owner) : juce::AudioProcessorEditor(owner)
    {
        setSize(1000, 500);
    }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colours::darkgrey);
        g.setColour(juce::Colours::white);
        g.setFont(15.0f);
        g.drawFittedText("Hello World!", getLocalBounds(), juce::Justification::centred, 1);
    }
};

// The plain window with something that moves: a small square drawn again 15 times a second, as often as the
// densest pattern's playhead steps. What it costs beyond the plain window is JUCE's and the window system's
// share of any window whose picture changes.
struct MovingPlainEditor : PlainEditor
{
    explicit MovingPlainEditor(juce::AudioProcessor& owner) : PlainEditor(owner) {}

    juce::VBlankAttachment refreshes{this, [this]
                                     {
                                         const auto now = juce::Time::getMillisecondCounterHiRes();
                                         if (now - lastRepaint < 1000.0 / 15.0)
                                             return;
                                         lastRepaint = now;
                                         repaint(100, 100, 10, 10);
                                     }};
    double lastRepaint = 0.0;
};

enum Playing
{
    stopped,
    playing,
    playingInView // only the four modules the window shows at once play, so the playhead is always in view
};

void keepTheModulesInView(ProcessorHarness& host)
{
    for (int r = 4; r < 32; ++r)
        host.setRaw(ParameterIds::module(ParameterIds::moduleTurnedOn, r), 0.0f);
    host.setRaw(ParameterIds::numberOfModules, 4.0f);
}

enum Window
{
    none,
    quorvins,
    plain,
    plainMoving
};

// Instances of the densest pattern playing (or standing still) in real time on an audio thread, each with
// Quorvin's window open on a display, a plain plug-in window (JUCE's template) in its place, or none: the
// share of one core that the message thread spends on each instance.
void BM_MessageThreadPerInstance(benchmark::State& state)
{
    if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }

    const auto milliseconds = 10000;
    const auto instances = static_cast<std::size_t>(state.range(0));
    std::vector<std::unique_ptr<ProcessorHarness>> hosts;
    std::vector<std::unique_ptr<juce::AudioProcessorEditor>> editors;
    for (std::size_t i = 0; i < instances; ++i)
    {
        hosts.push_back(std::make_unique<ProcessorHarness>(48000.0, 512));
        hosts.back()->makeDensestPattern();
        if (state.range(1) == playingInView)
            keepTheModulesInView(*hosts.back());
        hosts.back()->playHead.playing = state.range(1) != stopped;
        if (state.range(2) != none)
        {
            auto& processor = hosts.back()->processor;
            if (state.range(2) == quorvins)
                editors.emplace_back(processor.createEditor());
            else if (state.range(2) == plain)
                editors.push_back(std::make_unique<PlainEditor>(processor));
            else
                editors.push_back(std::make_unique<MovingPlainEditor>(processor));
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
// Arguments: instances, playing, the windows open. Quorvin's window and the plain one are measured in turn,
// twice each, so that what else the machine does weighs on both alike.
BENCHMARK(BM_MessageThreadPerInstance)
    ->Args({1, 1, none})
    ->Args({1, 0, none})
    ->Args({16, 1, none})
    ->Args({16, 0, none})
    ->Args({1, 1, quorvins})
    ->Args({1, 1, plain})
    ->Args({1, 1, quorvins})
    ->Args({1, 1, plain})
    ->Args({1, playingInView, quorvins})
    ->Args({1, playingInView, plain})
    ->Args({1, 1, plainMoving})
    ->Args({1, 0, quorvins})
    ->Args({1, 0, plain})
    ->Args({16, 1, quorvins})
    ->Args({16, 1, plain})
    ->Args({16, 1, plainMoving})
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
namespace
{
// One step of the playhead on the first module of the densest pattern, drawn as the window system draws it:
// each area the step asks for cleared, then the window drawn once within them all.
void BM_PlayheadStepPaint(benchmark::State& state)
{
    ProcessorHarness host{48000.0, 512};
    host.makeDensestPattern();
    std::unique_ptr<juce::AudioProcessorEditor> editor{host.processor.createEditor()};
    auto& module = WindowPage(*editor).moduleList().getModule(0);
    auto& wheel = WindowPage(module).wheel();
    auto& row = WindowPage(module).stepRow();

    juce::Image screen{juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true};
    int beat = 0;
    for (auto _ : state)
    {
        const auto from = beat;
        beat = beat % row.getNumSteps() + 1;
        module.setPlayingBeat(beat);

        juce::RectangleList<int> areas;
        areas.add(editor->getLocalArea(&wheel, wheel.playheadArea(from, beat)));
        areas.add(editor->getLocalArea(&row, row.playheadArea(from, beat)));
        for (const auto& area : areas)
            screen.clear(area);
        juce::LowLevelGraphicsSoftwareRenderer context{screen, {}, areas};
        juce::Graphics g{context};
        editor->paintEntireComponent(g, false);
    }
}
BENCHMARK(BM_PlayheadStepPaint)->Unit(benchmark::kMicrosecond);
} // namespace
