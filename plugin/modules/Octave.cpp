/*
 * Sets up a CaptionedPair with the octave caption, tooltip wording and button position.
 */
#include "modules/Octave.h"

#include "look/ArtworkPaths.h"

Octave::Octave(std::function<void(bool)> moved)
    : CaptionedPair(ArtworkPaths::octaveCaption, "an octave (12 semitones)", 1, std::move(moved))
{
}
