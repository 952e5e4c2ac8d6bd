/*
 * Thins out a tile's saws to match its complexity, once, in its start step. LevelController writes
 * Complexity right after creating the tile; a later change has no effect on the saws.
 */
#include "game/LevelTile.h"

#include <cmath>

namespace tw {

void LevelTile::Reflect(TypeBuilder<LevelTile>& b) {
    b.Field("Background", &LevelTile::Background)
        .Field("Complexity", &LevelTile::Complexity)
        .Field("Saws", &LevelTile::Saws);
}

int LevelTile::SawsKept(int complexity) {
    // nearbyint rounds halves to even in the default rounding mode: 25 -> 2, 35 -> 4.
    return static_cast<int>(std::nearbyint(complexity / 10.0));
}

void LevelTile::Start() {
    int kept = SawsKept(Complexity);
    // Complexity 47 keeps 5, so indices 5 and up are switched off. A tile with fewer saws keeps
    // them all.
    for (size_t i = 0; i < Saws.size(); ++i)
        if (static_cast<int>(i) >= kept)
            if (GameObject* saw = Saws[i].get()) saw->SetActive(false);
}

}  // namespace tw
