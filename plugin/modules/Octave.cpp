#include "modules/Octave.h"

#include "look/ArtworkPaths.h"

Octave::Octave(std::function<void(bool)> moved)
    : CaptionedPair(ArtworkPaths::octaveCaption, 1, std::move(moved))
{
}
