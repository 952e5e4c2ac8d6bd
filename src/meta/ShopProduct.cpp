/*
 * Makes a character the player's default, brings it into play, and tells the shop which character
 * is in use. Enabling, disabling and toggling each store a name in the player profile before
 * asking the game flow for a respawn. Toggling also reloads the current level.
 */
#include "meta/ShopProduct.h"

#include "character/BreakableCharacter.h"
#include "game/Game.h"
#include "game/GameManager.h"
#include "game/LevelController.h"
#include "platform/engine/Template.h"
#include "profile/PlayerProfile.h"

namespace tw {

namespace {

// Without a game or its manager this does nothing, and the name stored beforehand remains.
void Respawn() {
    Game* game = Game::Instance();
    if (GameManager* flow = game ? game->GameManager.get() : nullptr) flow->RespawnCharacter();
}

}  // namespace

void CharacterProduct::Reflect(TypeBuilder<CharacterProduct>& b) {
    b.Field("CharacterName", &CharacterProduct::CharacterName)
        .Action("EnableProduct", &CharacterProduct::EnableProduct)
        .Action("DisableProduct", &CharacterProduct::DisableProduct)
        .Action("ToggleProduct", &CharacterProduct::ToggleProduct);
}

void CharacterProduct::EnableProduct() {
    PlayerProfile::SetDefaultCharacterName(CharacterName);
    Respawn();
}

void CharacterProduct::DisableProduct() {
    PlayerProfile::SetDefaultCharacterName(kFallbackCharacter);
    Respawn();
}

void CharacterProduct::ToggleProduct() {
    PlayerProfile::SetDefaultCharacterName(CharacterName);
    Respawn();
    Game* game = Game::Instance();
    if (LevelController* level = game ? game->LevelController.get() : nullptr)
        level->LoadCurrentLevel();
}

bool CharacterProduct::IsApplied() const {
    // Compared with the character in play, not the stored name, so a stored name without a
    // template marks the first template's item.
    return CharacterName == CharacterInPlay();
}

std::string CharacterProduct::CharacterInPlay() {
    std::string name = PlayerProfile::DefaultCharacterName();
    Game* game = Game::Instance();
    const GameManager* flow = game ? game->GameManager.get() : nullptr;
    // Without a flow there are no templates to check against, so the stored name is taken as it
    // is.
    if (!flow || GameManager::FindCharacter(flow->CharacterPrefabs, name)) return name;
    const auto& list = flow->CharacterPrefabs;
    const auto* first =
        !list.empty() && list[0] ? list[0]->root().GetComponent<BreakableCharacter>() : nullptr;
    // Empty when the list has no usable first template.
    return first ? first->Name : std::string();
}

}  // namespace tw
