/*
 * Makes a character the player's choice by storing its name in the profile and respawning on the
 * current level, and tells which character is in play. The name is stored before the respawn, so
 * the new choice is already in place when the level acts.
 */
#include "meta/ShopProduct.h"

#include "character/BreakableCharacter.h"
#include "character/PlayedLevel.h"
#include "platform/engine/Template.h"
#include "profile/PlayerProfile.h"

namespace tw {

void CharacterProduct::Reflect(TypeBuilder<CharacterProduct>& b) {
    b.Field("CharacterName", &CharacterProduct::CharacterName)
        .Action("EnableProduct", &CharacterProduct::EnableProduct)
        .Action("DisableProduct", &CharacterProduct::DisableProduct)
        .Action("ToggleProduct", &CharacterProduct::ToggleProduct);
}

void CharacterProduct::EnableProduct() {
    PlayerProfile::SetDefaultCharacterName(CharacterName);
    PlayedLevel::Current().RespawnCharacter();
}

void CharacterProduct::DisableProduct() {
    PlayerProfile::SetDefaultCharacterName(kFallbackCharacter);
    PlayedLevel::Current().RespawnCharacter();
}

void CharacterProduct::ToggleProduct() {
    PlayerProfile::SetDefaultCharacterName(CharacterName);
    PlayedLevel::Current().RespawnCharacter();
    PlayedLevel::Current().ReloadLevel();
}

// Compares with the character in play, not the stored name: if the stored name matches no
// template, the first template's product counts as applied.
bool CharacterProduct::IsApplied() const {
    return CharacterName == CharacterInPlay();
}

std::string CharacterProduct::CharacterInPlay() {
    std::string name = PlayerProfile::DefaultCharacterName();
    const std::vector<TemplateRef>* characters = PlayedLevel::Current().CharacterTemplates();
    // With no template list there is nothing to check against, so the stored name is returned as
    // it is.
    if (!characters || BreakableCharacter::FindTemplate(*characters, name)) return name;
    const auto& list = *characters;
    // An empty list, an empty first slot or a template without a BreakableCharacter ends in an
    // empty name.
    const auto* first =
        !list.empty() && list[0] ? list[0]->root().GetComponent<BreakableCharacter>() : nullptr;
    return first ? first->Name : std::string();
}

}  // namespace tw
