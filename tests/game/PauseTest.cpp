#include <gtest/gtest.h>

#include "game/FirstSwingHint.h"
#include "game/LevelFixture.h"
#include "game/PausePanel.h"
#include "meta/MetaTypes.h"
#include "meta/SettingsPanel.h"
#include "services/PlayerSettings.h"

namespace tw {
namespace {

using test::kFrame;

// Sets the time scale back to 1 every frame, as the character's slow motion does when idle
// and the social SDK does when the window comes back.
class ScaleResetter : public Component {
public:
    void Update() override { engine().time().SetTimeScale(1); }
};

// The flow in play, with the pause screen over it and the settings it opens.
class PauseTest : public test::LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        RegisterMetaTypes();
        AddFlow();
        GameObject* settingsScreen = Screen("Settings");
        settingsScreen->SetActive(false);
        settings = settingsScreen->AddComponent<SettingsPanel>();
        GameObject* screen = Screen("Pause");
        screen->SetActive(false);
        pause = screen->AddComponent<PausePanel>();
        pause->gameManager = manager;
        pause->settings = settings;
        engine.Frame(kFrame);
        Touch(true);
        engine.Frame(kFrame);
        Touch(false);
        engine.Frame(kFrame);
    }

    PausePanel* pause = nullptr;
    SettingsPanel* settings = nullptr;
};

// Paused, the game stands still through whatever sets the time scale back; resuming lets
// it run again.
TEST_F(PauseTest, PauseHoldsTheGameStillUntilResumed) {
    ASSERT_TRUE(manager->levelStartHandled);
    engine.CreateGameObject("Resetter")->AddComponent<ScaleResetter>();
    pause->Pause();
    EXPECT_TRUE(pause->paused());
    const double before = engine.time().time();
    engine.RunFrames(20, kFrame);
    EXPECT_EQ(engine.time().time(), before);
    EXPECT_TRUE(playing->activeSelf());
    pause->OpenSettings();
    EXPECT_TRUE(settings->gameObject().activeSelf());
    pause->Resume();
    EXPECT_FALSE(pause->paused());
    EXPECT_FALSE(settings->gameObject().activeSelf());
    engine.RunFrames(2, kFrame);
    EXPECT_GT(engine.time().time(), before);
}

// Restarting leaves the pause and starts the level again from its lobby with a fresh
// character; the next first touch counts the next try.
TEST_F(PauseTest, RestartBringsTheLevelBackToItsLobby) {
    BreakableCharacter* before = Character();
    const int tries = PlayerProfile::CurrentLevelTriesCount();
    const int level = PlayerProfile::CurrentLevel();
    pause->Pause();
    pause->Restart();
    engine.Frame(kFrame);
    EXPECT_FALSE(pause->paused());
    EXPECT_EQ(engine.time().timeScale(), 1.0f);
    EXPECT_NE(Character(), before);
    EXPECT_TRUE(lobby->activeSelf());
    EXPECT_FALSE(playing->activeSelf());
    EXPECT_FALSE(manager->levelStartHandled);
    EXPECT_EQ(PlayerProfile::CurrentLevel(), level);
    EXPECT_EQ(PlayerProfile::CurrentLevelTriesCount(), tries);
    Touch(true);
    engine.Frame(kFrame);
    EXPECT_EQ(PlayerProfile::CurrentLevelTriesCount(), tries + 1);
}

// The lobby's hint says how to swing until the stored first swing, then asks for a tap.
TEST_F(PauseTest, TheLobbyHintFollowsTheFirstSwingFlag) {
    manager->ResetLevel();
    PlayerSettings::ResetForNewLaunch();
    store->DeleteKey(PlayerSettings::kFirstSwingKey);  // the level's start let go of no rope yet
    GameObject* hint = engine.CreateGameObject("Hint", lobby);
    hint->AddComponent<RectTransform>();
    Text* text = hint->AddComponent<Text>();
    hint->AddComponent<FirstSwingHint>();
    engine.Frame(kFrame);
    EXPECT_EQ(text->text, "Hold to swing, let go to fly");
    PlayerSettings::SetFirstSwingMade();
    engine.Frame(kFrame);
    EXPECT_EQ(text->text, "Tap to start");
    PlayerSettings::ResetForNewLaunch();  // the next launch reads it back
    engine.Frame(kFrame);
    EXPECT_EQ(text->text, "Tap to start");
}

}  // namespace
}  // namespace tw
