#pragma once

#include "engine/HostPosition.h"
#include "engine/IncomingMidi.h"
#include "engine/KeyTimeline.h"
#include "engine/LoopClock.h"
#include "engine/NoteScheduler.h"
#include "engine/PatternSwitch.h"
#include "engine/RhythmModule.h"
#include "engine/qvMidiMessage.h"

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The engine's root: lays the switched-on modules out in playing order and schedules one block at a time.
class Sequencer
{
public:
    explicit Sequencer(std::map<std::string, std::atomic<float>*>& parameterValues);

    void initialise(double sampleRate, int samplesPerBlock);

    // Free (false) runs the loop on the engine's own clock; Sync (true) follows the host's position.
    void setFollowsHost(bool shouldFollowHost) { clock.setFollowsHost(shouldFollowHost); }
    void setOutputChannel(int channel) { scheduler.setOutputChannel(channel); }
    void setKeySettings(const KeySettings& settings)
    {
        keys.setSettings(settings);
        patternSwitch->setSettings(settings);
    }

    // Reads the block's incoming MIDI before the block is played (or not played, the transport stopped):
    // marks the keys and program changes taken for control, which are not to be passed on, and sets up the
    // block's keys and the pattern chosen.
    void readKeys(IncomingMidi& incoming);

    // The patterns a program change chooses from (see PatternSwitch); a chosen one replaces the pattern at
    // the loop's next start, or here when no loop plays (the transport stopped).
    PatternSwitch& getPatternSwitch() { return *patternSwitch; }
    void switchPatternNow();

    // Plays the block, its notes following the keys read for it.
    void generateMidi(std::list<qvMidiMessage>& out, const HostPosition& position, int numSamples);

    // Ends every sounding note at offset 0, for a stopped transport.
    void releaseNotes(std::list<qvMidiMessage>& out) { scheduler.releaseNoteOffs(out); }

    // Gives back the records that generateMidi or releaseNotes handed out, once they have been written.
    void recycle(std::list<qvMidiMessage>& used) { scheduler.recycle(used); }

    // The step sounding at the end of the block just played: its module slot (-1 when none) and beat
    // (from 1), and the loop's position in bars.
    struct PlayingStep
    {
        int moduleSlot = -1;
        int beat = 0;
        double loopBars = -1.0;
    };
    PlayingStep findPlayingStep() const;

    const LoopClock& getClock() const { return clock; }
    const NoteScheduler& getScheduler() const { return scheduler; }
    const KeyTimeline& getKeys() const { return keys; }
    const RhythmModule& getModule(int moduleSlot) const
    {
        return *rhythmModules[static_cast<size_t>(moduleSlot)];
    }

private:
    Bars layOutModules();
    // After a pattern is written: the base note its keys count from.
    void followNewPattern();

    LoopClock clock;
    KeyTimeline keys;
    NoteScheduler scheduler;
    std::unique_ptr<PatternSwitch> patternSwitch =
        std::make_unique<PatternSwitch>(); // shared with the message thread
    std::vector<std::atomic<float>*> readOrder;
    std::vector<std::unique_ptr<RhythmModule>> rhythmModules;
    StepDecision::PatternDice readDice() const;

    std::atomic<float>* baseNote;
    std::atomic<float>* barOffset;
    std::atomic<float>* fill;
    std::atomic<float>* patternSeed;
};
