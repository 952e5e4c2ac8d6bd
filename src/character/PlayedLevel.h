#pragma once

#include <vector>

#include "platform/engine/Reflection.h"
#include "platform/engine/Service.h"

namespace tw {

class BreakableCharacter;
struct LevelDesignConfig;

// What the pieces of a level (the saws, the shop's characters) ask of the level in play,
// without reaching up to the flow that plays it. The scene's root serves it from its creation
// step to its destruction step; the stand-in has no character, no design, no list of
// characters, and nothing to respawn or reload.
class PlayedLevel : public Service<PlayedLevel> {
public:
    // Null before the flow spawned one.
    virtual BreakableCharacter* Character() const = 0;
    // The level's colours; null without a level controller.
    virtual const LevelDesignConfig* Design() const = 0;
    // The characters a player may choose from; null without a flow.
    virtual const std::vector<TemplateRef>* CharacterTemplates() const = 0;
    // A fresh character of the player's choice in place of the live one.
    virtual void RespawnCharacter() = 0;
    // Builds the current level again.
    virtual void ReloadLevel() = 0;

    static PlayedLevel& Fallback();

protected:
    ~PlayedLevel() = default;
};

}  // namespace tw
