/*
 * Shared fixture for tests that need a level or the whole game flow, built in code without a scene
 * file. SetUp writes small JSON templates into a scratch folder and creates the ceiling, sky and
 * finish line. A test then calls AddLevel for the builder alone, or AddFlow, which calls AddLevel
 * and adds the screens and the manager. After that it drives the game with Touch, MoveTo and
 * engine frames, and reads the result through Character and Events. Nothing is built until the
 * first frame, so settings can still be changed before it.
 */
#pragma once

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "character/BreakableCharacter.h"
#include "character/RopeController.h"
#include "effects/BlinkPanel.h"
#include "game/GameManager.h"
#include "game/LevelController.h"
#include "platform/engine/Random.h"
#include "platform/engine/Template.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Image.h"
#include "platform/render/RectTransform.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Renderers.h"
#include "platform/render/Text.h"
#include "profile/ProfileFixture.h"

namespace tw::test {

// Binary-exact frame time: 64 frames are exactly the flow's 2 s delays.
constexpr float kFrame = 1.0f / 32;

// A level under a long ceiling, built from four small tile templates in a scratch folder
// (the start/end tile, two pool tiles, one that must never be drawn), with a finish line,
// a sky, the screens of the flow and a one-body character on a rope.
class LevelTest : public ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        RegisterPhysicsTypes();
        RegisterRenderTypes();
        // A fixed seed makes the random choices repeat from run to run.
        Random::Global().Seed(7);
        // Physics steps are as long as a frame, so each frame of kFrame advances physics by one
        // step.
        engine.time().SetFixedDeltaTime(kFrame);
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        dir = std::filesystem::temp_directory_path() / ("tw-level-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "templates");
        Write("start", R"({"name": "Start", "components": [{"type": "LevelTile"}]})");
        std::string saws;
        // Builds ten child objects, "Saw 0" to "Saw 9", with a comma before each one but the
        // first. The next loop builds the matching list of quoted names, by which the tile's Saws
        // field refers to those children. The two must keep the same names and count.
        for (int i = 0; i < 10; ++i)
            saws += std::string(i ? "," : "") + R"({"name": "Saw )" + std::to_string(i) + "\"}";
        std::string list;
        for (int i = 0; i < 10; ++i)
            list += std::string(i ? "," : "") + "\"Saw " + std::to_string(i) + "\"";
        Write("sawy", R"({"name": "Sawy", "components": [{"type": "LevelTile", "Saws": [)" + list +
                          R"(]}], "children": [)" + saws + "]}");
        Write("plain", R"({"name": "Plain", "components": [{"type": "LevelTile"}], "children": [
            {"name": "Rock", "components": [{"type": "SpriteRenderer"}, {"type": "RockPainter", "Place": "Bottom"}]}]})");
        Write("never", R"({"name": "Never", "components": [{"type": "LevelTile"}]})");
        // A one-body character on a rope; extra root fields after the name.
        auto character = [](const std::string& name, const std::string& extra,
                            const std::string& sky) {
            // The name goes into both the object's name and the component's Name field. The extra
            // text follows it directly, so it has to be empty or begin with a comma. The sky
            // colour fills RocksColorTop as well as BackgroundTop, which gives each character a
            // look of its own to check. With gravityScale 0 the body does not fall by itself.
            return R"({"name": ")" + name + "\"" + extra + R"(, "components": [
            {"type": "BreakableCharacter", "Name": ")" +
                   name + R"(", "Rope": "Body", "objectToCameraFollow": "Body",
             "LevelDesign": {"RocksColorBottom": "#336699", "RocksColorTop": ")" +
                   sky + R"(", "BackgroundTop": ")" + sky + R"("}}],
            "children": [{"name": "Body", "components": [
              {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "CircleCollider2D", "radius": 0.3},
              {"type": "SpringJoint2D", "frequency": 1}, {"type": "LineRenderer"},
              {"type": "RopeController", "parent": ".", "ropeStartPoint": "Body"}]}]})";
        };
        Write("hero", character("Hero", R"(, "position": [0, 2, 0])", "#102030"));
        Write("other", character("Other", "", "#405060"));
        // Created over the scratch folder, so Tile finds the templates written above by their
        // short names.
        assets = std::make_shared<Assets>(dir);

        GameObject* ceiling = engine.CreateGameObject("Ceiling");
        ceiling->SetLayer(Layers::NameToLayer("Ceiling"));
        // Centred on x 50 and 200 wide, the ceiling spans x from -50 to 150 and y from 8.5 to 9.5,
        // so there is something overhead along the whole test level.
        ceiling->transform().SetPosition({50, 9, 0});
        ceiling->AddComponent<BoxCollider2D>()->size = {200, 1};
        sky = engine.CreateGameObject("Sky")->AddComponent<GradientBackground>();
        finish = engine.CreateGameObject("Finish");
        finish->SetActive(false);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        ProfileTest::TearDown();
    }
    void Write(const std::string& name, const std::string& json) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything loads it. The templates folder must already exist, because a stream does not
        // create folders and would fail silently.
        std::ofstream(dir / "templates" / (name + ".json")) << json;
    }
    TemplateRef Tile(const char* name) {
        // Works for the character templates too: "hero" loads templates/hero, the file Write saved
        // as hero.json.
        return assets->LoadTemplate(std::string("templates/") + name);
    }

    // The level builder alone; it starts (and builds) in the first frame.
    LevelController* AddLevel() {
        level = engine.CreateGameObject("Level")->AddComponent<LevelController>();
        level->configuration = game->GameConfiguration;
        // The order matters: the start/end tile comes first, the two pool tiles follow, and the
        // one that must not be drawn is last.
        level->levelsPrefabs = {Tile("start"), Tile("sawy"), Tile("plain"), Tile("never")};
        level->finishLine = finish;
        level->BackgroundRenderer = sky;
        level->LevelTileLength = 10;
        game->LevelController = level;
        return level;
    }
    GameObject* Screen(const char* name) {
        GameObject* o = engine.CreateGameObject(name);
        o->AddComponent<RectTransform>();
        return o;
    }
    Text* Label(GameObject* screen, const char* name) {
        GameObject* o = engine.CreateGameObject(name, screen);
        o->AddComponent<RectTransform>();
        return o->AddComponent<Text>();
    }
    // The whole flow: level, screens, flashes and the two characters.
    GameManager* AddFlow() {
        AddLevel();
        lobby = Screen("Lobby");
        playing = Screen("Playing");
        failed = Screen("Failed");
        passed = Screen("Passed");
        // With these three screens off, the lobby is the one left showing when the flow begins.
        playing->SetActive(false);
        failed->SetActive(false);
        passed->SetActive(false);
        GameObject* flash = Screen("Flash");
        auto* image = flash->AddComponent<Image>();
        // The flash image must not catch touches, or it could swallow the one that starts a level.
        image->raycastTarget = false;
        // Wired before its creation step, as a scene loads it.
        GameObject* flow = engine.CreateGameObject("GameManager");
        flow->SetActive(false);
        manager = flow->AddComponent<GameManager>();
        manager->configuration = game->GameConfiguration;
        manager->levelController = level;
        manager->LobbyScreen = lobby;
        manager->levelNumberText = Label(lobby, "Number");
        manager->LevelFailedScreen = failed;
        manager->LevelProgressScreen = playing;
        GameObject* bar = engine.CreateGameObject("Bar", playing);
        bar->AddComponent<RectTransform>();
        manager->LevelProgressImage = bar->AddComponent<Image>();
        manager->LevelStartText = Label(playing, "From");
        manager->LevelFinishText = Label(playing, "To");
        manager->LevelPassedScreen = passed;
        manager->LevelPassedText = Label(passed, "Title");
        auto* blink = flash->AddComponent<BlinkPanel>();
        blink->image = image;
        blink->blinkDuration = 0.5f;
        // One panel serves both flashes. Its 0.5 s lasts 16 frames of kFrame.
        manager->levelPassedBlinkPanel = blink;
        manager->damageBlinkPanel = blink;
        // The hero is deliberately not first: tests that make "Hero" the default name get him by
        // name, not by position.
        manager->CharacterPrefabs = {Tile("other"), Tile("hero")};
        game->GameManager = manager;
        // Activation runs the manager's creation step, so it has to stay after every reference
        // above is set.
        flow->SetActive(true);
        return manager;
    }

    // Needs AddFlow to have run. A respawn changes the result, so ask again after one instead of
    // keeping the old pointer.
    BreakableCharacter* Character() const { return manager->character.get(); }
    GameObject* Body() const { return Character()->objectToCameraFollow.get(); }
    void Touch(bool down) {
        // The type is qualified because this method's own name hides it inside the class.
        std::vector<tw::Touch> t;
        if (down) t.push_back({0, {640, 360}, TouchPhase::Began});
        // Replaces the whole touch list. Releasing leaves it empty instead of sending an end
        // phase, and the game notices either change when the next frame runs.
        Input::Of(engine).SetTouches(t);
    }
    // Moves the body, not the character's root object, and keeps it at height 2, where the hero
    // template places its root.
    void MoveTo(float x) { Body()->transform().SetPosition({x, 2, 0}); }
    int Events(const char* name) const {
        int n = 0;
        // Each matching event adds 1. The total covers everything logged so far in the test, so a
        // second level start reads as 2.
        for (const auto& e : analytics.Events()) n += e.name == name;
        return n;
    }

    std::filesystem::path dir;
    std::shared_ptr<Assets> assets;
    GradientBackground* sky = nullptr;
    GameObject* finish = nullptr;
    // Null until AddLevel runs; the manager and the screens below stay null until AddFlow.
    LevelController* level = nullptr;
    GameManager* manager = nullptr;
    GameObject *lobby = nullptr, *playing = nullptr, *failed = nullptr, *passed = nullptr;
};

}  // namespace tw::test
