#pragma once

#include "qvMidiMessage.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <utility>

// Maps the loop, timed in bars, onto the host's audio blocks: the windows a block covers, sample offsets,
// queued and held note-offs, and the bar-line restart requested through "resetLoop".
//
// The record lists never allocate after construction: their nodes come from spare lists filled here and
// are moved between lists with splice. Callers hand the nodes they receive back through recycle().
class MidiController
{
public:
    struct playPositionInformation
    {
        double bpm = 0.0;
        double ppqPosition = 0.0;
        double ppqPositionOfLastBarStart = 0.0;
    };

    // Records in flight at once, far above what a block can produce at sane tempos. When the spares run out,
    // new notes are skipped whole; a note-off already queued always has a node kept for it.
    static constexpr std::size_t maximumMessages = 4096;

    explicit MidiController(std::map<std::string, std::atomic<float>*>& parameterValues);

    void initialise(double sampleRate, int samplesPerBlock);

    // Sets up the first windows of a playing block. Blocks longer than the loop are covered by further
    // windows, one loop length at a time, each reached with nextWindows().
    void calculateBufferSamples(playPositionInformation& position, double loopBars, int numSamples);
    bool nextWindows();

    // True when a note starting at this bar, or at any bar from `fromBar` to `toBar`, lies in the windows.
    bool coversBar(double bar) const { return coversBars(bar, bar); }
    bool coversBars(double fromBar, double toBar) const;

    void addMidiMessage(qvMidiMessage& noteOn, double noteOnBar, qvMidiMessage& noteOff, double noteOffBar,
                        bool sustain);
    int getLocation(double bar) const;
    void checkNoteOffMessages();
    void applyMidiMessages(std::list<qvMidiMessage>& out);

    // Sends every queued note-off, pending and held, at offset 0: the transport stopped.
    void releaseNoteOffs(std::list<qvMidiMessage>& out);
    void recycle(std::list<qvMidiMessage>& used);

    double getLoopPosition() const { return loopPosition; }
    double getLoopLength() const { return loopLength; }
    std::pair<double, double> getFirstWindow() const { return firstWindow; }
    std::pair<double, double> getSecondWindow() const { return secondWindow; }
    std::size_t getNumQueuedNoteOffs() const { return pendingNoteOffs.size() + heldNoteOffs.size(); }

private:
    struct PendingNoteOff
    {
        qvMidiMessage noteOff;
        double noteOffBar = 0.0;
        std::uint64_t noteOnBlock = 0;
        int noteOnLocation = 0;
    };

    bool hasLoop() const { return loopLength > 0.0; }
    double toLoopSamples(double bar) const { return bar * loopLength / loopBars; }
    int toBlockOffset(double samplesIntoWindows) const;
    int getWrapLocation() const;
    void setUpWindows(double length);
    void queueOutgoing(const qvMidiMessage& message, std::list<qvMidiMessage>::iterator before);
    void sendNoteOff(const PendingNoteOff& pending);
    void queueAllNoteOffsAtStart();

    double sampleRate = 0.0;
    int numSamples = 0;
    double loopPosition = 0.0;
    double loopBars = 0.0;
    double loopLength = 0.0;
    std::pair<double, double> firstWindow{-1.0, -1.0};
    std::pair<double, double> secondWindow{-1.0, -1.0};

    double windowsOffset = 0.0; // block offset at which the current windows begin
    double windowsLength = 0.0;
    double samplesLeft = 0.0; // block samples from windowsOffset on
    std::uint64_t blockCount = 0;

    std::list<qvMidiMessage> outgoingMessages;
    std::list<PendingNoteOff> pendingNoteOffs;
    std::list<qvMidiMessage> heldNoteOffs;
    bool holdingNoteOffs = false;

    std::list<qvMidiMessage> spareMessages;
    std::list<PendingNoteOff> sparePendingNoteOffs;

    std::atomic<float>* resetLoop;
};
