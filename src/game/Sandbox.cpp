/*
 * Runs a loop of spawn, death and respawn for a single character. Spawn creates it and connects it
 * to its surroundings; Update watches IsDead, lets the delay run out, destroys the body and spawns
 * again.
 */
#include "game/Sandbox.h"

#include "character/BreakableCharacter.h"
#include "character/CameraControl.h"
#include "effects/BlinkPanel.h"
#include "game/Game.h"
#include "game/GameManager.h"
#include "game/LevelController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Template.h"
#include "profile/PlayerProfile.h"

namespace tw {

void Sandbox::Reflect(TypeBuilder<Sandbox>& b) {
    b.Field("characters", &Sandbox::characters)
        .Field("spawnPosition", &Sandbox::spawnPosition)
        .Field("cameraControl", &Sandbox::cameraControl)
        .Field("blinkPanel", &Sandbox::blinkPanel)
        .Field("respawnDelay", &Sandbox::respawnDelay)
        // Its start step places the character the camera's start step looks at.
        .ExecutionOrder(-100);
}

void Sandbox::Start() {
    Spawn();
}

void Sandbox::Update() {
    // No character means nothing to wait for, so a spawn that produced none is not retried here.
    if (!character_ || !character_->IsDead) return;
    deadTime_ += time().deltaTime();
    if (deadTime_ < respawnDelay) return;
    // Has to come before Spawn, which overwrites character_ and with it the reference to the dead
    // body.
    engine().Destroy(&character_->gameObject());
    Spawn();
}

void Sandbox::Spawn() {
    deadTime_ = 0;
    // The player's chosen character, else the first one.
    const Template* chosen =
        BreakableCharacter::FindTemplate(characters, PlayerProfile::DefaultCharacterName());
    // Runs only when the lookup found nothing, and stops at the first entry that holds a template,
    // passing over empty ones.
    for (size_t i = 0; !chosen && i < characters.size(); ++i) chosen = characters[i].get();
    if (!chosen) return;
    GameObject* object = engine().Instantiate(*chosen, spawnPosition);
    character_ = object->GetComponent<BreakableCharacter>();
    if (!character_) return;
    character_->cameraControl = cameraControl;
    character_->blinkPanel = blinkPanel;
    if (cameraControl) cameraControl->objectToFollow = character_;
    // The session objects are optional: each is wired only if present. SetDesign then repaints the
    // level in the new character's look.
    if (Game* game = Game::Instance()) {
        if (game->GameManager) game->GameManager->character = character_;
        if (game->LevelController) game->LevelController->SetDesign(character_->LevelDesign);
    }
}

}  // namespace tw
