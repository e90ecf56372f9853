#include "ControlProcessor.h"
#include "PatternSpread.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <map>

// What a DAW waits for on every project save and load, and what the user waits for on a preset load or save,
// with all 6309 parameters away from their defaults.
namespace
{
struct SpreadProcessor
{
    QuorvinAudioProcessor processor;

    SpreadProcessor()
    {
        PatternSpread::apply([this](const std::string& id, float value, const ParameterFamily&)
                             { processor.rawValueOf(id)->store(value); });
    }
};

void BM_GetStateInformation(benchmark::State& state)
{
    SpreadProcessor source;

    for (auto _ : state)
    {
        juce::MemoryBlock blob;
        source.processor.getStateInformation(blob);
        benchmark::DoNotOptimize(blob.getSize());
    }
}

void BM_SetStateInformation(benchmark::State& state)
{
    SpreadProcessor source;
    juce::MemoryBlock blob;
    source.processor.getStateInformation(blob);
    QuorvinAudioProcessor target;

    for (auto _ : state)
        target.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
}

void BM_LoadPresetFile(benchmark::State& state)
{
    SpreadProcessor source;
    const juce::TemporaryFile file{".qrvn"};
    source.processor.savePresetFile(file.getFile());
    QuorvinAudioProcessor target;

    for (auto _ : state)
        benchmark::DoNotOptimize(target.loadPresetFile(file.getFile()));
}

void BM_SavePresetFile(benchmark::State& state)
{
    SpreadProcessor source;
    const juce::TemporaryFile file{".qrvn"};

    for (auto _ : state)
        benchmark::DoNotOptimize(source.processor.savePresetFile(file.getFile()));
}

// Sessions of 16 instances opened, each instance made and given the next of `states` in turn; closing them is
// not timed.
template <typename Processor>
void openSessionsOf16(benchmark::State& state, const std::vector<juce::MemoryBlock>& states)
{
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<Processor>> session;
        for (std::size_t i = 0; i < 16; ++i)
        {
            const auto& blob = states[i % states.size()];
            session.push_back(std::make_unique<Processor>());
            session.back()->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
        }
        state.PauseTiming();
        session.clear();
        state.ResumeTiming();
    }
}

// A DAW opening a session of 16 instances, each with one of the factory patterns: every instance made and its
// state restored. Reported as the CPU time of the whole session.
void BM_OpenSessionOf16Instances(benchmark::State& state)
{
    std::vector<juce::MemoryBlock> states;
    for (const auto& file :
         juce::File(QUORVIN_PRESETS_DIR).findChildFiles(juce::File::findFiles, false, "*.qrvn"))
    {
        QuorvinAudioProcessor source;
        source.loadPresetFile(file);
        source.getStateInformation(states.emplace_back());
    }

    openSessionsOf16<QuorvinAudioProcessor>(state, states);
}

// The same session of the control plug-in (tools/control-plugin), every instance restoring the state it saved
// with the values spread as above: what any plug-in with the same host parameters costs there.
void BM_OpenSessionOf16ControlInstances(benchmark::State& state)
{
    juce::MemoryBlock blob;
    {
        ControlProcessor source;
        std::map<juce::String, juce::RangedAudioParameter*> parameters;
        for (auto* parameter : source.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
                parameters[ranged->getParameterID()] = ranged;
        PatternSpread::apply(
            [&](const std::string& id, float value, const ParameterFamily& family)
            {
                if (family.kind != ParameterFamily::Kind::host)
                    return;
                auto* parameter = parameters.at(juce::String(id));
                parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
            });
        source.getStateInformation(blob);
    }

    openSessionsOf16<ControlProcessor>(state, {blob});
}

BENCHMARK(BM_OpenSessionOf16Instances)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_OpenSessionOf16ControlInstances)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_GetStateInformation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetStateInformation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPresetFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePresetFile)->Unit(benchmark::kMillisecond);
} // namespace
