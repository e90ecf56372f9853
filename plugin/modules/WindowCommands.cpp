/*
 * Walks up from the sender's parent, offering the command to each handler until one returns true;
 * the sender itself isn't asked.
 */
#include "modules/WindowCommands.h"

void WindowCommands::send(juce::Component& from, WindowCommand command)
{
    for (auto* above = from.getParentComponent(); above != nullptr; above = above->getParentComponent())
        if (auto* handler = dynamic_cast<CommandHandler*>(above))
            if (handler->carryOut(command, from))
                return;
}
