/*
 * Turns recorded events into a single MIDI track, with sample positions scaled to ticks, and saves
 * it to disk, reporting failure as false.
 */
#include "MidiFileExport.h"

namespace MidiFileExport
{
juce::MidiFile toMidiFile(const std::vector<HostedEvent>& events, double sampleRate, double bpm)
{
    // At 120 bpm and 48000 Hz this is 0.04, so 24000 samples make 960 ticks, one quarter.
    const double ticksPerSample = bpm / 60.0 / sampleRate * ticksPerQuarterNote;

    juce::MidiMessageSequence track;
    track.addEvent(juce::MidiMessage::tempoMetaEvent(juce::roundToInt(60.0e6 / bpm)), 0.0);
    track.addEvent(juce::MidiMessage::timeSignatureMetaEvent(4, 4), 0.0);

    for (const auto& event : events)
        track.addEvent(event.message, std::round(static_cast<double>(event.sample) * ticksPerSample));

    track.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote(ticksPerQuarterNote);
    file.addTrack(track);
    return file;
}

bool write(const std::vector<HostedEvent>& events, double sampleRate, double bpm, const juce::File& file)
{
    // FileOutputStream appends to an existing file, so the old one goes first.
    file.deleteFile();
    juce::FileOutputStream stream(file);

    if (!stream.openedOk() || !toMidiFile(events, sampleRate, bpm).writeTo(stream))
        return false;

    // Flushing first lets the status include errors from buffered data.
    stream.flush();
    return stream.getStatus().wasOk();
}
} // namespace MidiFileExport
