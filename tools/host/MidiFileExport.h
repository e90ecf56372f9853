#pragma once

#include "PluginHost.h"

#include <vector>

// Writes hosted events as a one-track Standard MIDI File at a fixed tempo.
namespace MidiFileExport
{
constexpr int ticksPerQuarterNote = 960;

juce::MidiFile toMidiFile(const std::vector<HostedEvent>& events, double sampleRate, double bpm);
bool write(const std::vector<HostedEvent>& events, double sampleRate, double bpm, const juce::File& file);
} // namespace MidiFileExport
