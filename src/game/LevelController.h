#pragma once

#include <vector>

#include "character/LevelDesignConfig.h"
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class BreakableCharacter;
class GameConfiguration;
class GradientBackground;

// One pre-built tile layout.
struct LevelsConfig {
    std::vector<TemplateRef> LevelTilesConfig;
};

// Builds a level of five tiles (the start/end tile, three drawn from the pool, the start/end
// tile again) with a finish line near its right end, tells the tiles how hard it is, and
// measures once per frame how far the character has come.
class LevelController : public Component {
public:
    AssetRef<GameConfiguration> configuration;
    // 0 is the start/end tile; 1 .. count-2 the pool; the last one is never drawn.
    std::vector<TemplateRef> levelsPrefabs;
    Ref<GameObject> finishLine;
    // Our level backgrounds are gradients: the renderer is the sky.
    Ref<GradientBackground> BackgroundRenderer;
    float LevelTileLength = 10;
    Ref<BreakableCharacter> character;
    // 0 at the world origin, 1 at the finish line; not clamped.
    float LevelProgress = 0;
    bool LevelPassed = false;
    Ref<GameObject> Canvas;
    // The look in play; SetDesign changes it and repaints what it colours.
    tw::LevelDesignConfig LevelDesignConfig;
    // Painted by the design besides the tiles: the rock beyond the level's ends.
    std::vector<Ref<GameObject>> Scenery;
    std::vector<LevelsConfig> levelsConfig;
    std::vector<Ref<GameObject>> levelsLoaded;
    int currentLevelComplexity = 0;
    float camHeight = 0;
    float camWidth = 0;
    float levelLength = 0;
    // For measuring: 0..100 builds every level at this complexity; below 0 is normal play.
    int complexityOverride = -1;

    static void Reflect(TypeBuilder<LevelController>& b);
    void Start() override;
    void Update() override;

    void LoadCurrentLevel();
    // A new look repaints the sky, the live tiles' rock and saws and the scenery at once: a
    // character chosen in the lobby must not leave the old colours standing until a restart.
    void SetDesign(const tw::LevelDesignConfig& design);
    void PaintDesign();
    void LoadNextLevel();
    void ResetLevel();
    std::vector<TemplateRef> GenerateRandomLevelTiles();
    void UpdateLevelProgress();
    void LoadConfiguration();
};

}  // namespace tw
