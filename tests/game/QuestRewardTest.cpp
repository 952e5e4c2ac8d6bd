#include <gtest/gtest.h>

#include "game/LevelFixture.h"
#include "meta/CoinsCounter.h"
#include "meta/DailyQuestsManager.h"
#include "meta/MetaTypes.h"
#include "meta/QuestPanelRefresh.h"
#include "meta/RewardCoinsSpawner.h"
#include "meta/RewardGiver.h"
#include "platform/ads/FakeAdService.h"
#include "platform/engine/DateTime.h"
#include "profile/Quest.h"
#include "services/AdController.h"
#include "settings/GameConfiguration.h"

namespace tw {
namespace {

using test::kFrame;

// The flow with the daily quests and the quest reward screen, over the fake ad SDK. A level
// ad is due at the next break, so a break that shows none shows it was held back.
class QuestRewardTest : public test::LevelTest {
protected:
    void SetUp() override {
        AdService::Install(&sdk);
        LevelTest::SetUp();
        RegisterMetaTypes();
        sdk.loaded[AdType::Interstitial] = true;
        PlayerProfile::SetDefaultCharacterName("Hero");
        Write("icon", R"({"name": "Icon", "components": [{"type": "RectTransform"},
            {"type": "RewardCoin", "FlyDelay": 0.1, "FlyTime": 0.5}]})");
        AddFlow();
        manager->questManager =
            engine.CreateGameObject("Quests")->AddComponent<DailyQuestsManager>();
        AddQuestPanel();
        AddRewardScreen();
        engine.Frame(kFrame);
        PlayerProfile::SetLevelsPlayedAfterAd(2);
    }
    void TearDown() override {
        LevelTest::TearDown();
        AdService::Install(nullptr);
    }
    // The lobby's rows, kept up to date by a refresh on the lobby.
    void AddQuestPanel() {
        DailyQuestsManager& quests = *manager->questManager;
        Text** names[] = {&rowName[0], &rowName[1], &rowName[2]};
        Text** rewards[] = {&rowReward[0], &rowReward[1], &rowReward[2]};
        for (int i = 0; i < 3; ++i) {
            *names[i] = Label(lobby, "Name");
            *rewards[i] = Label(lobby, "Reward");
            GameObject* bar = engine.CreateGameObject("Bar", lobby);
            bar->AddComponent<RectTransform>();
            rowBar[i] = bar->AddComponent<Image>();
            rowBar[i]->raycastTarget = false;  // a touch on the lobby starts the level
        }
        quests.Quest1NameText = rowName[0];
        quests.Quest2NameText = rowName[1];
        quests.Quest3NameText = rowName[2];
        quests.Quest1RewardText = rowReward[0];
        quests.Quest2RewardText = rowReward[1];
        quests.Quest3RewardText = rowReward[2];
        quests.Quest1ProgressImage = rowBar[0];
        quests.Quest2ProgressImage = rowBar[1];
        quests.Quest3ProgressImage = rowBar[2];
        panel = lobby->AddComponent<QuestPanelRefresh>();
        panel->Quests = &quests;
    }
    // What the lobby's row shows: name, reward, progress.
    std::string Row(int i) const {
        return rowName[i]->text + " | " + rowReward[i]->text + " | " +
               std::to_string(rowBar[i]->fillAmount).substr(0, 4);
    }
    void AddRewardScreen() {
        GameObject* canvas = Screen("Icons");
        GameObject* balance = Screen("Balance");
        balance->AddComponent<Text>();
        reward = Screen("Reward");
        reward->SetActive(false);
        giver = reward->AddComponent<RewardGiver>();
        giver->QuestNameText = Label(reward, "Quest");
        Text* amount = Label(reward, "Amount");
        giver->RewardCounter = amount->gameObject().AddComponent<CoinsAnimatedCounter>();
        giver->RewardCounter->CountTime = 0.5f;
        giver->MainButtonText = Label(reward, "Main");
        giver->CollectButton = Screen("Collect");
        giver->CoinsBalance = balance->AddComponent<CoinsCounter>();
        giver->CoinsFreezeTime = 0.25f;
        giver->CoinsAnimationTime = 0.5f;
        auto* spawner =
            engine.CreateGameObject("Spawner", reward)->AddComponent<RewardCoinsSpawner>();
        spawner->gameObject().AddComponent<RectTransform>();
        spawner->CoinsPrefab = assets->LoadTemplate("templates/icon");
        spawner->FlyPoint = balance;
        spawner->ParentCanvas = canvas;
        spawner->MaxIcons = 30;
        giver->CoinsSpawner = spawner;
        giver->QuestPanel = panel;
        manager->rewardGiver = giver;
        icons = canvas;
    }
    void StartPlaying() {
        Touch(true);
        engine.Frame(kFrame);
        Touch(false);
    }
    int Icons() const { return static_cast<int>(icons->transform().children().size()); }
    const Quest& LevelsQuest() const { return *manager->questManager->Quests.at(0); }

    FakeAdService sdk;
    GameObject* reward = nullptr;
    GameObject* icons = nullptr;
    RewardGiver* giver = nullptr;
    QuestPanelRefresh* panel = nullptr;
    Text* rowName[3] = {};
    Text* rowReward[3] = {};
    Image* rowBar[3] = {};
};

// A quest completed by the death that ends a level opens the reward screen over the failed
// one; the respawn waits for it, and collecting restarts the level with no ad.
TEST_F(QuestRewardTest, ADeathThatCompletesAQuestWaitsForTheRewardAndRestartsWithoutAnAd) {
    ASSERT_EQ(manager->questManager->Quests.size(), 3u);
    PlayerProfile::SetFlipsToday(15);
    PlayerProfile::SetCoins(100);
    StartPlaying();
    BreakableCharacter* first = Character();
    first->PassDamage(1000);
    engine.Frame(kFrame);
    EXPECT_TRUE(reward->activeSelf());
    EXPECT_TRUE(failed->activeSelf());
    EXPECT_EQ(giver->QuestNameText->text, "Make 15 flips");
    EXPECT_EQ(giver->MainButtonText->text, "Collect");  // no video loaded
    EXPECT_FALSE(giver->CollectButton->activeSelf());
    engine.RunFrames(200, kFrame);
    EXPECT_EQ(Character(), first);  // held, far past the 2 s delay
    EXPECT_EQ(giver->RewardCounter->counter, 15);

    manager->ReleaseReward();
    EXPECT_FALSE(reward->activeSelf());
    EXPECT_NE(Character(), first);
    EXPECT_TRUE(sdk.shown.empty());
    EXPECT_EQ(PlayerProfile::Coins(), 115);
    const Quest& flips = *manager->questManager->Quests.at(2);
    EXPECT_EQ(flips.CountNeeded, 30);
    EXPECT_EQ(flips.Reward, 30);
    EXPECT_EQ(Icons(), 15);
    EXPECT_EQ(Events("rewardCollectClick"), 1);
    EXPECT_TRUE(lobby->activeSelf());
    EXPECT_EQ(Row(2), "Make 30 flips | 30 | 0.50");  // the claimed quest's next target
    // The icons arrive and go; the balance held the old value, then counted up to the new.
    engine.RunFrames(7, kFrame);
    EXPECT_EQ(giver->CoinsBalance->counterText->text, "100");
    engine.RunFrames(60, kFrame);
    EXPECT_EQ(Icons(), 0);
    EXPECT_EQ(giver->CoinsBalance->counterText->text, "115");
}

// The levels quest completes on the finish line; the doubled reward waits for the video,
// the next level comes at once and no level ad follows the reward.
TEST_F(QuestRewardTest, TheDoubleRewardPaysWhenTheVideoClosesAndMovesOnOnce) {
    sdk.loaded[AdType::NonSkippableVideo] = true;
    PlayerProfile::SetLevelsPassedToday(14);
    PlayerProfile::SetCoins(10);
    PlayerProfile::SetShortVideoAdDisplaysCount(1);
    PlayerProfile::SetLastVideoAdShow(*DateTime::FromParts(2026, 12, 22, 9, 0));
    StartPlaying();
    MoveTo(36);
    engine.Frame(kFrame);
    EXPECT_TRUE(reward->activeSelf());
    EXPECT_FALSE(passed->activeSelf());
    EXPECT_EQ(giver->QuestNameText->text, "Complete 15 levels");
    EXPECT_EQ(giver->MainButtonText->text, "Double Reward");
    EXPECT_TRUE(giver->CollectButton->activeSelf());
    engine.RunFrames(100, kFrame);
    EXPECT_FALSE(manager->autoNextLevel);
    EXPECT_EQ(PlayerProfile::CurrentLevel(), 0);

    manager->ReleaseDoubleReward();
    ASSERT_EQ(sdk.shown.size(), 1u);
    EXPECT_EQ(sdk.shown[0].placement, "LevelNonSkippable");
    EXPECT_EQ(PlayerProfile::CurrentLevel(), 1);
    EXPECT_EQ(PlayerProfile::Coins(), 10);  // nothing before the video closes
    EXPECT_EQ(PlayerProfile::ShortVideoAdDisplaysCount(), 0);
    EXPECT_EQ(PlayerProfile::LevelsPlayedAfterAd(), 0);
    EXPECT_EQ(PlayerProfile::LastVideoAdShow(), DateTime::Now());  // the time gate starts over
    // The next level's lobby is up while the video plays: the quest as it was.
    EXPECT_TRUE(lobby->activeSelf());
    EXPECT_EQ(Row(0), "Complete 15 levels | 20 | 1.00");
    // Pressed again while the video plays: the level must not move on twice.
    manager->ReleaseReward();
    manager->ReleaseDoubleReward();
    EXPECT_EQ(PlayerProfile::CurrentLevel(), 1);
    EXPECT_EQ(sdk.shown.size(), 1u);

    sdk.CloseVideo(true);
    EXPECT_EQ(PlayerProfile::Coins(), 50);
    EXPECT_EQ(LevelsQuest().CountNeeded, 30);
    EXPECT_EQ(LevelsQuest().Reward, 40);
    EXPECT_FALSE(reward->activeSelf());
    EXPECT_EQ(Icons(), 30);                               // 40 coins, 30 icons at most
    EXPECT_EQ(Row(0), "Complete 30 levels | 40 | 0.50");  // up to date once the payout lands
    sdk.CloseVideo(true);                                 // paid once only
    EXPECT_EQ(PlayerProfile::Coins(), 50);
    EXPECT_EQ(Events("doubleRewardClick"), 1);
    EXPECT_EQ(Events("rewardCollectClick"), 0);
}

// Asked to double with no video to show, the reward is paid singly at once and both clicks
// are reported, the double first.
TEST_F(QuestRewardTest, ADoubleRewardWithoutAVideoPaysSinglyAndReportsBothClicks) {
    PlayerProfile::SetLevelsPassedToday(14);
    PlayerProfile::SetCoins(0);
    StartPlaying();
    MoveTo(36);
    engine.Frame(kFrame);
    ASSERT_TRUE(reward->activeSelf());
    manager->ReleaseDoubleReward();
    EXPECT_EQ(PlayerProfile::Coins(), 20);
    EXPECT_EQ(PlayerProfile::CurrentLevel(), 1);
    EXPECT_TRUE(sdk.shown.empty());
    std::vector<std::string> clicks;
    for (const auto& e : analytics.Events())
        if (e.name == "doubleRewardClick" || e.name == "rewardCollectClick")
            clicks.push_back(e.name);
    EXPECT_EQ(clicks, (std::vector<std::string>{"doubleRewardClick", "rewardCollectClick"}));
}

// The offer over video loaded × ads on: only both offer the doubled reward, and only then
// does the main button play the video, report "doubleRewardClick" before any payout, pay
// double and start the ad pacing over. Ads off, the main button just collects; no video
// ready, it reports the double click and then collects.
struct Offer {
    bool videoLoaded, adsOn;
};

class RewardOfferTest : public QuestRewardTest, public ::testing::WithParamInterface<Offer> {};

TEST_P(RewardOfferTest, TheDoubleRewardIsOfferedPlayedAndReportedOnlyWithAVideoAndAdsOn) {
    const Offer c = GetParam();
    const bool offered = c.videoLoaded && c.adsOn;
    sdk.loaded[AdType::NonSkippableVideo] = c.videoLoaded;
    game->GameConfiguration->SetVideoAdsEnabled(c.adsOn);
    PlayerProfile::SetLevelsPassedToday(14);
    PlayerProfile::SetCoins(10);
    PlayerProfile::SetShortVideoAdDisplaysCount(1);
    const DateTime lastAd = *DateTime::FromParts(2026, 12, 22, 9, 0);
    PlayerProfile::SetLastVideoAdShow(lastAd);
    StartPlaying();
    MoveTo(36);
    engine.Frame(kFrame);
    ASSERT_TRUE(reward->activeSelf());
    EXPECT_EQ(giver->MainButtonText->text, offered ? "Double Reward" : "Collect");
    EXPECT_EQ(giver->CollectButton->activeSelf(), offered);
    const int levelsAfterAd = PlayerProfile::LevelsPlayedAfterAd();

    manager->ReleaseDoubleReward();
    if (offered) {
        ASSERT_EQ(sdk.shown.size(), 1u);
        EXPECT_EQ(sdk.shown[0].adType, AdType::NonSkippableVideo);
        EXPECT_EQ(PlayerProfile::Coins(), 10);
        sdk.CloseVideo(true);
    } else {
        EXPECT_TRUE(sdk.shown.empty());
    }
    EXPECT_EQ(PlayerProfile::Coins(), offered ? 50 : 30);
    std::vector<std::string> clicks;
    for (const auto& e : analytics.Events())
        if (e.name == "doubleRewardClick" || e.name == "rewardCollectClick")
            clicks.push_back(e.name);
    const std::vector<std::string> expected =
        offered   ? std::vector<std::string>{"doubleRewardClick"}
        : c.adsOn ? std::vector<std::string>{"doubleRewardClick", "rewardCollectClick"}
                  : std::vector<std::string>{"rewardCollectClick"};
    EXPECT_EQ(clicks, expected);
    EXPECT_EQ(PlayerProfile::ShortVideoAdDisplaysCount(), offered ? 0 : 1);
    EXPECT_EQ(PlayerProfile::LevelsPlayedAfterAd(), offered ? 0 : levelsAfterAd);
    EXPECT_EQ(PlayerProfile::LastVideoAdShow(), offered ? DateTime::Now() : lastAd);
}

INSTANTIATE_TEST_SUITE_P(VideoLoadedByAdsOn, RewardOfferTest,
                         ::testing::Values(Offer{true, true}, Offer{true, false},
                                           Offer{false, true}, Offer{false, false}),
                         [](const auto& info) {
                             return std::string(info.param.videoLoaded ? "Loaded" : "NotLoaded") +
                                    (info.param.adsOn ? "AdsOn" : "AdsOff");
                         });

}  // namespace
}  // namespace tw
