/*
 * Keeps one generated level standing at a time. Start takes a complexity from the profile and
 * hands over to LoadCurrentLevel, which removes the old tiles, draws templates, sets them side by
 * side and derives levelLength, where the finish line goes. Update then divides the followed
 * body's x by that length and latches LevelPassed. currentLevelComplexity has to be settled before
 * the tiles are made, since each tile gets a copy of it. SetDesign and PaintDesign recolour what
 * already stands without rebuilding it.
 */
#include "game/LevelController.h"

#include <algorithm>
#include <cmath>

#include "character/BreakableCharacter.h"
#include "character/PlayedLevel.h"
#include "character/RollingSaw.h"
#include "game/LevelTile.h"
#include "game/RockPainter.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/engine/Random.h"
#include "platform/engine/Template.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderers.h"
#include "profile/PlayerProfile.h"
#include "services/Sounds.h"
#include "settings/GameConfiguration.h"

namespace tw {

void LevelController::Reflect(TypeBuilder<LevelController>& b) {
    b.Field("configuration", &LevelController::configuration)
        .Field("levelsPrefabs", &LevelController::levelsPrefabs)
        .Field("finishLine", &LevelController::finishLine)
        .Field("BackgroundRenderer", &LevelController::BackgroundRenderer)
        .Field("LevelTileLength", &LevelController::LevelTileLength)
        .Field("Canvas", &LevelController::Canvas)
        .Field("LevelDesignConfig", &LevelController::LevelDesignConfig)
        .Field("Scenery", &LevelController::Scenery)
        // Measures progress before the session flow reads it in the same frame.
        .ExecutionOrder(-30);
}

void LevelController::Start() {
    // orthographicSize is half the visible height: a size of 5 with an aspect of 0.5 gives a
    // height of 10 and a width of 5. Without a main camera both stay as they were.
    if (Camera* cam = Camera::main(engine())) {
        camHeight = 2 * cam->orthographicSize;
        camWidth = camHeight * Camera::aspect();
    }
    currentLevelComplexity = PlayerProfile::AveragePerformance();

    // Back after a break: an easier first level, without touching the stored estimate.
    if (GameConfiguration* config = configuration.get()) {
        double absence = (DateTime::Now() - PlayerProfile::LastPlayTime()).TotalMinutes();
        if (absence > config->LevelCompexity_lastSessionDelayMins()) {
            // The default is the floor for the eased value. With a delta of -20 and a default of
            // 10, an estimate of 60 becomes 40, while 25 drops to 5 and is lifted to 10. The
            // addition saturates, so an extreme delta cannot wrap round.
            currentLevelComplexity = SaturatingAdd(
                currentLevelComplexity, config->LevelCompexity_lastSessionAfterDelayDelta());
            if (currentLevelComplexity < config->LevelCompexity_default())
                currentLevelComplexity = config->LevelCompexity_default();
        }
    } else {
        Debug::LogError("LevelController: no settings, so no easier level after a break");
    }
    LoadCurrentLevel();
}

void LevelController::Update() {
    UpdateLevelProgress();
}

// Rebuilds the level from currentLevelComplexity, which the caller sets first. The old tiles go
// before new ones are added, because levelsLoaded holds just the tiles of the level in play.
void LevelController::LoadCurrentLevel() {
    ResetLevel();
    // Replaces whatever the caller chose, the easing after a break included. 0 is a valid
    // override, so the test is >= 0.
    if (complexityOverride >= 0) currentLevelComplexity = complexityOverride;
    // The played level's own design wins; the one stored here is the fallback when it has none.
    const tw::LevelDesignConfig* played = PlayedLevel::Current().Design();
    const tw::LevelDesignConfig& design = played ? *played : LevelDesignConfig;
    if (GradientBackground* sky = BackgroundRenderer.get()) {
        sky->topColor = design.BackgroundTop;
        sky->bottomColor = design.BackgroundBottom;
    }
    Debug::Log("Generating level with complexity: " + std::to_string(currentLevelComplexity));

    std::vector<TemplateRef> tiles = GenerateRandomLevelTiles();
    for (size_t i = 0; i < tiles.size(); ++i) {
        // An empty template is skipped but still uses up its index, so the tiles after it keep
        // their places and a gap one tile long remains.
        if (!tiles[i]) continue;
        Vec3 at{LevelTileLength * static_cast<float>(i) - 4.5f, 0.4f, 0};
        GameObject* tile = engine().Instantiate(*tiles[i], at, 0, &gameObject());
        // Before the tile's start step, which switches its saws off.
        if (auto* t = tile->GetComponent<LevelTile>()) t->Complexity = currentLevelComplexity;
        levelsLoaded.emplace_back(tile);
    }
    // Five tiles of length 10 stand at x = -4.5, 5.5, 15.5, 25.5 and 35.5, and the line goes to 10
    // * (5 - 2) + 5.9 = 35.9. The count is cast to int before the subtraction because an unsigned
    // size below 2 would wrap to a huge number.
    levelLength = LevelTileLength * static_cast<float>(static_cast<int>(tiles.size()) - 2) + 5.9f;
    if (GameObject* line = finishLine.get()) {
        line->SetActive(true);
        line->transform().SetPosition({levelLength, 0, 0});
    } else {
        Debug::LogError("LevelController: no finish line to place");
    }
}

// Stores the design before painting, since PaintDesign reads the stored one. A design equal to the
// stored one returns early and repaints nothing; call PaintDesign directly to force it.
void LevelController::SetDesign(const tw::LevelDesignConfig& design) {
    if (design == LevelDesignConfig) return;
    LevelDesignConfig = design;
    PaintDesign();
}

void LevelController::PaintDesign() {
    const tw::LevelDesignConfig& design = LevelDesignConfig;
    if (GradientBackground* sky = BackgroundRenderer.get()) {
        sky->topColor = design.BackgroundTop;
        sky->bottomColor = design.BackgroundBottom;
    }
    // Searches the children too, so one call colours the rocks and saws nested inside a tile.
    // References that no longer lead to an object are passed over.
    auto paint = [&](GameObject* o) {
        if (!o) return;
        for (RockPainter* rock : o->GetComponentsInChildren<RockPainter>()) rock->Paint(design);
        for (RollingSaw* saw : o->GetComponentsInChildren<RollingSaw>()) saw->Paint(design);
    };
    for (Ref<GameObject>& tile : levelsLoaded) paint(tile.get());
    for (Ref<GameObject>& scenery : Scenery) paint(scenery.get());
}

// Moves the saved level number on, stopping at the largest int, and reads the performance estimate
// afresh. The easing that Start applies after a break therefore lasts for the first level only.
void LevelController::LoadNextLevel() {
    PlayerProfile::SetCurrentLevel(SaturatingAdd(PlayerProfile::CurrentLevel(), 1));
    currentLevelComplexity = PlayerProfile::AveragePerformance();
    LoadCurrentLevel();
}

// Clearing LevelPassed re-arms UpdateLevelProgress, which would otherwise stay silent on the next
// level. LevelProgress keeps its old value until the next measurement.
void LevelController::ResetLevel() {
    for (Ref<GameObject>& tile : levelsLoaded)
        if (GameObject* o = tile.get()) engine().Destroy(o);
    levelsLoaded.clear();
    LevelPassed = false;
}

std::vector<TemplateRef> LevelController::GenerateRandomLevelTiles() {
    int count = static_cast<int>(levelsPrefabs.size());
    if (count == 0) {
        Debug::LogError("LevelController: no tile templates, the level is empty");
        return {};
    }
    // With fewer than three templates there is no pool to draw from: the start tile fills in.
    if (count < 3) Debug::LogError("LevelController: fewer than three tile templates");
    Random& random = Random::Global();
    std::vector<TemplateRef> tiles{levelsPrefabs[0]};
    for (int i = 0; i < 3; ++i) {
        // Range leaves out its upper end: with six templates it draws 1 to 4, never the start tile
        // or the last template. The draws are independent, so a tile can come up more than once.
        int k = count < 3 ? 0 : random.Range(1, count - 1);
        tiles.push_back(levelsPrefabs[k]);
    }
    tiles.push_back(levelsPrefabs[0]);
    return tiles;
}

void LevelController::UpdateLevelProgress() {
    BreakableCharacter* c = character.get();
    GameObject* followed = c ? c->objectToCameraFollow.get() : nullptr;
    if (!followed || levelLength == 0) return;  // nothing to measure yet
    // With a length of 35.9, a body at x = 17.95 is at 0.5. Left of the origin the value is
    // negative, and past the line it exceeds 1.
    LevelProgress = followed->transform().position().x / levelLength;
    // A body thrown over the line after its death does not pass the level.
    if (!LevelPassed && LevelProgress >= 1.0f && !c->IsDead) {
        // The latch makes the sound play once per level, although the body may stay beyond the
        // line for many frames.
        LevelPassed = true;
        Sounds::LevelPassed();
    }
}

void LevelController::LoadConfiguration() {
    levelsConfig.clear();
    int count = static_cast<int>(levelsPrefabs.size());
    if (count == 0) return;
    // Caps the index at the last template: with two templates, at(2) yields the second one.
    auto at = [&](int k) { return levelsPrefabs[std::min(k, count - 1)]; };
    levelsConfig.push_back({{at(0), at(1), at(2), at(0)}});
    Random& random = Random::Global();
    // Range returns its lower end when the range is empty, so a short list still works.
    for (int n = 0; n < 10; ++n)
        levelsConfig.push_back(
            {{at(random.Range(0, count / 2 - 1)), at(random.Range(0, count / 2 - 1)),
              at(random.Range(0, count / 2 - 1)), at(0)}});
    for (int n = 0; n < 89; ++n)
        levelsConfig.push_back({{at(random.Range(0, count - 1)), at(random.Range(0, count - 1)),
                                 at(random.Range(0, count - 1)), at(0)}});
}

}  // namespace tw
