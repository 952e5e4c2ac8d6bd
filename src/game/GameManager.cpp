#include "game/GameManager.h"

#include "character/BreakableCharacter.h"

namespace tw {

void GameManager::Reflect(TypeBuilder<GameManager>& b) {
    b.Field("character", &GameManager::character);
}

}  // namespace tw
