/*
 * Checks the life of the root object behind Game::Instance(): when it becomes visible to other
 * components, how a scene wires its references, and what happens when a second root appears or the
 * scene goes away. One test builds a scene from inline JSON and lets a probe component record what
 * it saw in its own steps. The other adds two roots by hand and reads the captured log. Both
 * finish by unloading the scene and expecting a null instance.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/Game.h"
#include "game/GameManager.h"
#include "game/GameTypes.h"
#include "game/LevelController.h"
#include "platform/engine/Engine.h"
#include "services/AdController.h"
#include "settings/GameConfiguration.h"
#include "support/LogCapture.h"

namespace tw {
namespace {

// What other components saw of the root in their own steps.
class RootProbe : public Component {
public:
    // Both flags start as false, so a step that never ran fails the test just like one that found
    // no root.
    bool sawGameInAwake = false;
    bool sawAdControllerInStart = false;
    void Awake() override { sawGameInAwake = Game::Instance() != nullptr; }
    void Start() override {
        sawAdControllerInStart = Game::Instance() && Game::Instance()->AdController();
    }
};

class GameRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Types have to be registered before a scene is built, because the JSON names its
        // components by string.
        RegisterGameTypes();
        TypeRegistry::Get().Register<RootProbe>("RootProbe");
    }
    Engine engine{std::make_shared<Assets>(TW_ASSETS_DIR)};
};

TEST_F(GameRootTest, TheRootIsCreatedFirstAndWiredFromTheScene) {
    // The probe comes first in the file, yet the root's creation step runs before its own.
    auto scene = nlohmann::json::parse(R"({"objects": [
        {"name": "Probe", "components": [{"type": "RootProbe"}]},
        {"name": "Game", "components": [{"type": "Game",
            "GameConfiguration": "settings/GameConfiguration",
            "GameManager": "GameManager", "LevelController": "LevelController"}]},
        {"name": "GameManager", "components": [{"type": "GameManager"}]},
        {"name": "LevelController", "components": [{"type": "LevelController"}]}
    ]})");
    // The instance is shared by the whole process, so this confirms that no earlier test left a
    // root behind.
    EXPECT_EQ(Game::Instance(), nullptr);
    ASSERT_TRUE(engine.BuildScene(scene, "test"));
    engine.Frame(0.02f);
    auto* probe = engine.Find("Probe")->GetComponent<RootProbe>();
    EXPECT_TRUE(probe->sawGameInAwake);
    EXPECT_TRUE(probe->sawAdControllerInStart);

    Game* game = Game::Instance();
    ASSERT_NE(game, nullptr);
    // The scene gives these references as object names, and both objects stand after the root in
    // the JSON. They must still resolve to the components on those objects.
    EXPECT_EQ(game->GameManager.get(), engine.Find("GameManager")->GetComponent<GameManager>());
    EXPECT_EQ(game->LevelController.get(),
              engine.Find("LevelController")->GetComponent<LevelController>());
    // Every reference is the one shared settings object.
    EXPECT_EQ(game->AdController()->configuration(), game->GameConfiguration.get());
    EXPECT_EQ(game->GameConfiguration.get(),
              engine.assets().Load<GameConfiguration>("settings/GameConfiguration").get());

    engine.UnloadScene();
    EXPECT_EQ(Game::Instance(), nullptr);
}

TEST_F(GameRootTest, ASecondRootIsReportedAndReplacesTheFirst) {
    // Capturing starts before the first root is created, so an error from either creation would be
    // recorded.
    test::LogCapture log;
    Game* first = engine.CreateGameObject("First")->AddComponent<Game>();
    EXPECT_TRUE(log.Errors().empty());
    Game* second = engine.CreateGameObject("Second")->AddComponent<Game>();
    EXPECT_EQ(log.Errors(),
              std::vector<std::string>{"There is another instance of Game object in the scene."});
    EXPECT_EQ(Game::Instance(), second);

    // Destroying the second leaves no root at all, not the first.
    engine.Destroy(&second->gameObject());
    // The frame lets the destruction take effect before the instance is read.
    engine.Frame(0.02f);
    EXPECT_EQ(Game::Instance(), nullptr);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(log.Errors().size(), 1u);  // clearing never complains

    engine.UnloadScene();
    EXPECT_EQ(Game::Instance(), nullptr);
}

}  // namespace
}  // namespace tw
