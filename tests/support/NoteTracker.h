#pragma once

#include "EnginePlayer.h"

#include <array>
#include <string>
#include <vector>

// Plays recorded events into a model synth: a note-on starts or retriggers its note, a note-off ends it.
struct NoteTracker
{
    std::array<bool, 128> sounding{};
    std::vector<std::string> problems;

    void apply(const std::vector<PlayedEvent>& events)
    {
        for (const auto& event : events)
        {
            if (event.note < 0 || event.note > 127 || event.velocity > 127)
            {
                problems.push_back("data byte out of range at " + std::to_string(event.sample));
                continue;
            }
            sounding[static_cast<std::size_t>(event.note)] = event.noteOn;
        }
    }

    int soundingNotes() const
    {
        int total = 0;
        for (bool note : sounding)
            total += note ? 1 : 0;
        return total;
    }
};
