#pragma once

#include "EnginePlayer.h"

#include <array>
#include <string>
#include <vector>

// Plays recorded events into a model synth and checks them as a musician would: every note-on is ended by
// exactly one note-off, on the note-on's channel, which never comes before it.
struct NoteTracker
{
    std::array<bool, 128> sounding{};
    std::array<int, 128> channels{};
    std::vector<std::string> problems;

    void apply(const std::vector<PlayedEvent>& events)
    {
        for (const auto& event : events)
        {
            const auto at =
                " at " + std::to_string(event.sample) + " (note " + std::to_string(event.note) + ")";

            if (event.note < 0 || event.note > 127 || event.velocity > 127)
            {
                problems.push_back("data byte out of range" + at);
                continue;
            }

            auto& note = sounding[static_cast<std::size_t>(event.note)];

            if (event.noteOn && note)
                problems.push_back("note-on of a note still sounding" + at);
            else if (!event.noteOn && !note)
                problems.push_back("note-off of a note not sounding" + at);
            else if (!event.noteOn && channels[static_cast<std::size_t>(event.note)] != event.channel)
                problems.push_back("note-off on another channel than its note-on" + at);
            note = event.noteOn;
            channels[static_cast<std::size_t>(event.note)] = event.channel;
        }
    }

    int soundingNotes() const
    {
        int total = 0;
        for (bool note : sounding)
            total += note ? 1 : 0;
        return total;
    }

    std::string firstProblem() const { return problems.empty() ? std::string() : problems.front(); }
};
