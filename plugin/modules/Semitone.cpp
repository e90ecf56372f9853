/*
 * Sets up a CaptionedPair with the semitone caption, tooltip wording and button position.
 */
#include "modules/Semitone.h"

#include "look/ArtworkPaths.h"

Semitone::Semitone(std::function<void(bool)> moved)
    : CaptionedPair(ArtworkPaths::semitoneCaption, "a semitone", 2, std::move(moved))
{
}
