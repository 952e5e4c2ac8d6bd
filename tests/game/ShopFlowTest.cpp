#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "game/LevelFixture.h"
#include "game/RockPainter.h"
#include "meta/MetaTypes.h"
#include "meta/RateUsManager.h"
#include "meta/ShopManager.h"
#include "meta/ShopProduct.h"
#include "meta/StuffToBuy.h"
#include "platform/prefs/PrefStore.h"
#include "settings/GameConfiguration.h"

namespace tw {
namespace {

using test::kFrame;

// The flow with the shop's entry, the canvas the rate-us popup opens on and a shop of the
// two characters, both free, each marking itself while it is the one in play.
class ShopFlowTest : public test::LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        RegisterMetaTypes();
        Write("popup", R"({"name": "Rate Us", "components": [{"type": "RectTransform"},
            {"type": "RateUsManager", "DestroyDelay": 1}]})");
        PlayerProfile::SetDefaultCharacterName("Hero");
        AddFlow();
        manager->gameObject().SetActive(false);
        shopEntry = Screen("Shop entry");
        shopEntry->SetActive(false);
        manager->ShopScreen = shopEntry;
        canvas = Screen("Canvas");
        manager->MainCanvas = canvas;
        manager->rateUsPopupPrefab = assets->LoadTemplate("templates/popup");
        manager->gameObject().SetActive(true);
        engine.Frame(kFrame);
    }
    void StartPlaying() {
        Touch(true);
        engine.Frame(kFrame);
        Touch(false);
    }
    void AddShop() {
        GameObject* screen = Screen("Shop");
        screen->SetActive(false);
        shop = screen->AddComponent<ShopManager>();
        shop->LobbyScreen = lobby;
        for (const char* name : {"Hero", "Other"}) {
            GameObject* o = engine.CreateGameObject(name, screen);
            auto* item = o->AddComponent<StuffToBuy>();
            item->Name = name;
            item->isLockedByDefault = false;
            item->shopManager = shop;
            item->LockedStateImage = o->AddComponent<Image>();
            item->UnlockedStateImage =
                engine.CreateGameObject("Unlocked", o)->AddComponent<Image>();
            item->SelectedMark = engine.CreateGameObject("Selected", o);
            auto* product = o->AddComponent<CharacterProduct>();
            product->CharacterName = name;
            item->StuffProduct = product;
            shop->stuffToBuyList.push_back(item);
        }
        screen->SetActive(true);
    }
    bool Selected(int i) const {
        return shop->stuffToBuyList.at(static_cast<size_t>(i))->SelectedMark->activeSelf();
    }
    int Popups() const { return canvas->transform().childCount(); }

    GameObject* shopEntry = nullptr;
    GameObject* canvas = nullptr;
    ShopManager* shop = nullptr;
};

// 50 coins with the shop enabled show its entry from the next respawn on, for good: spent
// coins, a remote switch-off or a new launch do not take it away.
TEST_F(ShopFlowTest, TheShopEntryUnlocksAtFiftyCoinsAndStays) {
    EXPECT_FALSE(shopEntry->activeSelf());
    PlayerProfile::SetCoins(50);
    game->GameConfiguration->SetShopEnabled(false);
    manager->RespawnCharacter();
    EXPECT_FALSE(shopEntry->activeSelf());
    EXPECT_FALSE(PlayerPrefs::HasKey("ShopActivated"));

    game->GameConfiguration->SetShopEnabled(true);
    PlayerProfile::SetCoins(49);
    manager->RespawnCharacter();
    EXPECT_FALSE(shopEntry->activeSelf());
    PlayerProfile::SetCoins(50);
    engine.RunFrames(3, kFrame);
    EXPECT_FALSE(shopEntry->activeSelf());  // only a respawn looks
    manager->RespawnCharacter();
    EXPECT_TRUE(shopEntry->activeSelf());
    EXPECT_TRUE(manager->shopActive);
    EXPECT_EQ(PlayerPrefs::GetInt("ShopActivated", 0), 1);

    PlayerProfile::SetCoins(0);
    game->GameConfiguration->SetShopEnabled(false);
    shopEntry->SetActive(false);
    manager->shopActive = false;
    manager->RespawnCharacter();
    EXPECT_TRUE(shopEntry->activeSelf());
    EXPECT_TRUE(manager->shopActive);
}

// The popup's limits, each case from a fresh store: offered through the collect action
// only, with the shop unlocked, more than a day after the last time, at most three times,
// never once rated. A stored time that does not read counts as never, and is logged.
TEST_F(ShopFlowTest, TheRateUsPopupKeepsItsLimits) {
    const std::string now = DateTime::Now().ToString();
    const std::string dayAgo = DateTime::Now().AddDays(-1).ToString();
    const std::string dayAndASecondAgo = DateTime::Now().AddDays(-1).AddSeconds(-1).ToString();
    const struct {
        const char* name;
        bool collect;  // else the double-reward action
        bool shopUnlocked;
        int rating, shows;
        std::optional<std::string> lastShow;
        bool offered;
        int errors;
    } cases[] = {
        {"first time", true, true, 0, 0, std::nullopt, true, 0},
        {"double reward never asks", false, true, 0, 0, std::nullopt, false, 0},
        {"shop still locked", true, false, 0, 0, std::nullopt, false, 0},
        {"already rated", true, true, 4, 0, std::nullopt, false, 0},
        {"rated low is rated too", true, true, 1, 0, std::nullopt, false, 0},
        {"third time", true, true, 0, 2, dayAndASecondAgo, true, 0},
        {"no fourth time", true, true, 0, 3, dayAndASecondAgo, false, 0},
        {"exactly a day", true, true, 0, 1, dayAgo, false, 0},
        {"a day and a second", true, true, 0, 1, dayAndASecondAgo, true, 0},
        {"just now", true, true, 0, 1, now, false, 0},
        {"unreadable time", true, true, 0, 1, "31.12.2026 10:00", true, 1},
        {"a tampered negative count", true, true, 0, -5, std::nullopt, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* key :
             {"RatingAccepted", "RateUsShowCount", "LastRateUsShowDateTime", "ShopActivated"})
            PlayerPrefs::DeleteKey(key);
        if (c.rating) PlayerPrefs::SetInt("RatingAccepted", c.rating);
        PlayerPrefs::SetInt("RateUsShowCount", c.shows);
        if (c.lastShow) PlayerPrefs::SetString("LastRateUsShowDateTime", *c.lastShow);
        if (c.shopUnlocked) PlayerPrefs::SetInt("ShopActivated", 1);
        PlayerProfile::SetCoins(0);
        manager->RespawnCharacter();
        const int popups = Popups();
        analytics.Clear();
        StartPlaying();
        BreakableCharacter* before = Character();
        test::LogCapture log;
        if (c.collect)
            manager->ReleaseReward();
        else
            manager->ReleaseDoubleReward();
        EXPECT_EQ(Popups(), popups + (c.offered ? 1 : 0));
        EXPECT_EQ(Events("ratingShowed"), c.offered ? 1 : 0);
        EXPECT_EQ(manager->rateUsPopupShownLastLevel, c.offered);
        if (c.offered) {
            EXPECT_EQ(PlayerPrefs::GetInt("RateUsShowCount", -1), std::max(0, c.shows) + 1);
            EXPECT_EQ(PlayerPrefs::GetString("LastRateUsShowDateTime"), now);
            GameObject& popup = canvas->transform().children().back()->gameObject();
            EXPECT_NE(popup.GetComponent<RateUsManager>(), nullptr);
        } else {
            EXPECT_EQ(PlayerPrefs::GetInt("RateUsShowCount", -1), c.shows);
        }
        EXPECT_EQ(static_cast<int>(log.Errors().size()), c.errors);
        // Either way the action moved on: the level restarts with a new character.
        EXPECT_NE(Character(), before);
        EXPECT_TRUE(lobby->activeSelf());
    }
}

// Offered again only once a day has gone by since the last time, and three times in all.
TEST_F(ShopFlowTest, TheRateUsPopupComesAtMostThreeTimesADayApart) {
    PlayerPrefs::SetInt("ShopActivated", 1);
    manager->RespawnCharacter();
    int offers = 0;
    for (int day = 0; day < 6; ++day) {
        for (int collect = 0; collect < 3; ++collect) {
            const int before = Popups();
            manager->ReleaseReward();
            offers += Popups() - before;
            clock->Advance(std::chrono::hours(1));
        }
        EXPECT_EQ(offers, std::min(day + 1, 3)) << "day " << day;
        clock->Advance(std::chrono::hours(22));
    }
    EXPECT_EQ(PlayerPrefs::GetInt("RateUsShowCount", 0), 3);
}

// Closed with "Not now", the popup was shown but not answered: the show counts toward the
// three, nothing is rated, the level has moved on as after an answer, and it comes back a
// day later until its three shows are used.
TEST_F(ShopFlowTest, NotNowLeavesThePopupUnansweredWithinItsLimits) {
    PlayerPrefs::SetInt("ShopActivated", 1);
    manager->RespawnCharacter();
    for (int day = 1; day <= 4; ++day) {
        SCOPED_TRACE(testing::Message() << "day " << day);
        StartPlaying();
        BreakableCharacter* before = Character();
        const int popups = Popups();
        analytics.Clear();
        manager->ReleaseReward();
        EXPECT_NE(Character(), before);
        EXPECT_TRUE(lobby->activeSelf());
        if (day <= 3) {
            ASSERT_EQ(Popups(), popups + 1);
            auto* popup =
                canvas->transform().children().back()->gameObject().GetComponent<RateUsManager>();
            ASSERT_NE(popup, nullptr);
            popup->NotNow();
            engine.Frame(kFrame);
            EXPECT_EQ(Popups(), popups);
        } else {
            EXPECT_EQ(Popups(), popups);
        }
        EXPECT_EQ(Events("ratingShowed"), day <= 3 ? 1 : 0);
        EXPECT_EQ(Events("ratingAccepted"), 0);
        EXPECT_EQ(PlayerProfile::GivenRating(), 0);
        EXPECT_EQ(PlayerPrefs::GetInt("RateUsShowCount", 0), std::min(day, 3));
        clock->Advance(std::chrono::hours(25));
    }
}

// Choosing a character mid-level brings it in at once on a rebuilt level, back in the
// lobby; the level number stays.
TEST_F(ShopFlowTest, ACharacterChosenMidLevelReplacesTheLiveOneOnARebuiltLevel) {
    AddShop();
    StartPlaying();
    ASSERT_TRUE(manager->levelStartHandled);
    const int levelNumber = PlayerProfile::CurrentLevel();
    Ref<GameObject> firstTile = level->levelsLoaded.at(0);
    BreakableCharacter* hero = Character();
    PlayerProfile::SetCoins(30);
    shop->stuffToBuyList.at(1)->ExecuteStuff();
    EXPECT_EQ(PlayerProfile::DefaultCharacterName(), "Other");
    ASSERT_NE(Character(), hero);
    EXPECT_EQ(Character()->Name, "Other");
    EXPECT_EQ(level->character.get(), Character());
    EXPECT_FALSE(manager->levelStartHandled);
    EXPECT_TRUE(lobby->activeSelf());
    EXPECT_EQ(PlayerProfile::CurrentLevel(), levelNumber);
    EXPECT_EQ(PlayerProfile::Coins(), 30);
    engine.Frame(kFrame);
    EXPECT_FALSE(firstTile);  // the old tiles are gone, new ones stand
    EXPECT_EQ(level->levelsLoaded.size(), 5u);
    EXPECT_TRUE(Selected(1));
    EXPECT_FALSE(Selected(0));
}

// A character chosen in the lobby repaints at once what the level's look colours: the sky
// and the rock beyond the level's ends (which, unlike the tiles, is never built again),
// whether the level is rebuilt or only the character replaced.
TEST_F(ShopFlowTest, AChosenCharacterRepaintsTheSkyAndTheScenery) {
    for (bool rebuild : {true, false}) {
        SCOPED_TRACE(rebuild ? "rebuilt level" : "character replaced");
        PlayerProfile::SetDefaultCharacterName("Hero");
        manager->RespawnCharacter();
        GameObject* outskirts = engine.CreateGameObject("Outskirts");
        auto* rock = engine.CreateGameObject("Rock", outskirts)->AddComponent<SpriteRenderer>();
        rock->gameObject().AddComponent<RockPainter>()->Place = RockPlace::Top;
        level->Scenery = {outskirts};
        AddShop();
        engine.Frame(kFrame);
        const Color hero = Character()->LevelDesign.RocksColorTop;
        ASSERT_EQ(rock->color, hero);

        ShopProduct* other = shop->stuffToBuyList.at(1)->StuffProduct.get();
        if (rebuild)
            other->ToggleProduct();
        else
            other->EnableProduct();
        engine.Frame(kFrame);
        const LevelDesignConfig& design = Character()->LevelDesign;
        ASSERT_NE(design.RocksColorTop, hero);
        EXPECT_EQ(rock->color, design.RocksColorTop);
        EXPECT_EQ(sky->topColor, design.BackgroundTop);
        engine.Destroy(outskirts);
        engine.Destroy(&shop->gameObject());
        engine.Frame(kFrame);
    }
}

// A stored name no template has: the flow plays the first template, and the shop marks
// that one as selected.
TEST_F(ShopFlowTest, AStoredNameWithNoTemplateShowsTheFallbackAsSelected) {
    PlayerProfile::SetDefaultCharacterName("Ghost");
    manager->RespawnCharacter();
    AddShop();
    EXPECT_EQ(Character()->Name, "Other");
    EXPECT_TRUE(Selected(1));
    EXPECT_FALSE(Selected(0));
    shop->stuffToBuyList.at(0)->ExecuteStuff();
    EXPECT_EQ(Character()->Name, "Hero");
    EXPECT_TRUE(Selected(0));
    EXPECT_FALSE(Selected(1));
}

}  // namespace
}  // namespace tw
