#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "character/CameraControl.h"
#include "effects/AnimatedHint.h"
#include "effects/EffectTypes.h"
#include "meta/MetaTypes.h"
#include "meta/ShopManager.h"
#include "meta/ShopProduct.h"
#include "meta/StuffExecutionScreen.h"
#include "meta/StuffToBuy.h"
#include "meta/SupriseUnlockAnimator.h"
#include "platform/device/VibrationDevice.h"
#include "platform/engine/Random.h"
#include "platform/engine/Template.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/RectTransform.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Text.h"
#include "profile/ProfileFixture.h"
#include "services/Vibrator.h"

namespace tw {
namespace {

constexpr float kFrame = 1.0f / 32;
const char* const kItems[] = {"Spiderman", "Stickman", "Ninja", "Blaze"};

// A shop of the four characters over the profile's fixture: each item with its two state
// images, a hint template and the unlock effect; a main camera that can shake and a
// recording vibrator.
class ShopTest : public test::ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        RegisterRenderTypes();
        RegisterEffectTypes();
        RegisterMetaTypes();
        Random::Global().Seed(5);
        engine.time().SetFixedDeltaTime(kFrame);
        VibrationDevice::Install(&buzz);
        Vibrator::ResetInstanceForTesting();
        dir = std::filesystem::temp_directory_path() / ("tw-shop-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "templates");
        std::ofstream(dir / "templates/hint.json") << R"({"name": "Hint", "position": [0, 30, 0],
            "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Not enough coins"},
                           {"type": "AnimatedHint"}]})";
        std::ofstream(dir / "templates/screen.json")
            << R"({"name": "Used", "components": [{"type": "StuffExecutionScreen"}]})";
        assets = std::make_shared<Assets>(dir);

        GameObject* view = engine.CreateGameObject("Camera");
        view->AddComponent<Camera>();
        cameraControl = view->AddComponent<CameraControl>();
        lobby = Ui("Lobby");
        lobby->SetActive(false);
        vfx = Ui("Unlock VFX");
        vfx->SetActive(false);
        animator = vfx->AddComponent<SupriseUnlockAnimator>();
        animator->VFX = vfx;
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        VibrationDevice::Install(nullptr);
        Vibrator::ResetInstanceForTesting();
        ProfileTest::TearDown();
    }

    GameObject* Ui(const std::string& name, GameObject* parent = nullptr) {
        GameObject* o = engine.CreateGameObject(name, parent);
        o->AddComponent<RectTransform>();
        return o;
    }
    Image* StateImage(GameObject* item, const char* name) {
        return Ui(name, item)->AddComponent<Image>();
    }
    // The shop screen, wired while off and then shown, as a scene loads it.
    void Build(const std::string& prices = "50,150,500,1000,2000,4000,10000,20000,50000,100000",
               const std::set<std::string>& free = {}) {
        game->GameConfiguration->SetStuffToBuyPriceList(prices);
        GameObject* screen = Ui("Shop");
        screen->SetActive(false);
        shop = screen->AddComponent<ShopManager>();
        shop->configuration = game->GameConfiguration;
        shop->BuyStuffLabel = Ui("Buy label", screen);
        shop->NextStuffButtonText = Ui("Price", screen)->AddComponent<Text>();
        shop->NextStuffButtonText->text = "old";
        shop->LobbyScreen = lobby;
        hints = Ui("Hints", screen);
        items.clear();
        for (const char* name : kItems) {
            GameObject* o = Ui(name, screen);
            auto* item = o->AddComponent<StuffToBuy>();
            item->Name = name;
            item->isLockedByDefault = !free.count(name);
            item->shopManager = shop;
            item->LockedStateImage = StateImage(o, "Locked");
            item->UnlockedStateImage = StateImage(o, "Unlocked");
            item->HintPrefab = assets->LoadTemplate("templates/hint");
            item->ParentTransform = hints;
            item->SurpriseAnimator = animator;
            auto* product = o->AddComponent<CharacterProduct>();
            product->CharacterName = name;
            item->StuffProduct = product;
            shop->stuffToBuyList.push_back(item);
            items.push_back(item);
        }
        screen->SetActive(true);
    }
    void Bought(const std::string& name) { PlayerPrefs::SetInt("StuffToBuy_" + name, 1); }
    StuffToBuy& Item(int i) { return *items.at(static_cast<size_t>(i)); }
    static bool Shows(const StuffToBuy& item, bool unlocked) {
        return item.LockedStateImage->enabled() == !unlocked &&
               item.UnlockedStateImage->enabled() == unlocked;
    }
    int Hints() const { return hints->transform().childCount(); }
    int HardBuzzes() const {
        int n = 0;
        for (const auto& call : buzz.calls())
            n += call.durations == std::vector<int64_t>{Vibrator::HARD_MILLISECONDS};
        return n;
    }

    RecordingVibrationDevice buzz;
    std::filesystem::path dir;
    std::shared_ptr<Assets> assets;
    CameraControl* cameraControl = nullptr;
    GameObject* lobby = nullptr;
    GameObject* vfx = nullptr;
    GameObject* hints = nullptr;
    SupriseUnlockAnimator* animator = nullptr;
    ShopManager* shop = nullptr;
    std::vector<StuffToBuy*> items;
};

// The next price is the entry at the number of unlocked items, whichever they are; a step
// with no entry, or with a piece that is not a whole number, has no price and says so.
TEST_F(ShopTest, TheNextPriceIsTheEntryAtTheNumberOfUnlockedItems) {
    const std::string kDefault = "50,150,500,1000,2000,4000,10000,20000,50000,100000";
    const struct {
        const char* name;
        std::string prices;
        std::set<std::string> free, bought;
        std::optional<int> price;
        const char* text;
        const char* badPiece;
    } cases[] = {
        {"none unlocked", kDefault, {}, {}, 50, "50", nullptr},
        {"two bought", kDefault, {}, {"Ninja", "Blaze"}, 500, "500", nullptr},
        {"a free item counts", kDefault, {"Stickman"}, {"Blaze"}, 500, "500", nullptr},
        {"all unlocked",
         kDefault,
         {"Stickman"},
         {"Spiderman", "Ninja", "Blaze"},
         2000,
         "2000",
         nullptr},
        {"every price used",
         "50,150,500,1000",
         {},
         {"Spiderman", "Stickman", "Ninja", "Blaze"},
         std::nullopt,
         ShopManager::kNoPriceText,
         nullptr},
        {"shorter list, still a price", "50,150", {}, {"Ninja"}, 150, "150", nullptr},
        {"shorter list, past its end",
         "50,150",
         {},
         {"Ninja", "Blaze"},
         std::nullopt,
         ShopManager::kNoPriceText,
         nullptr},
        {"not a number, at its step",
         "50,abc,500",
         {},
         {"Ninja"},
         std::nullopt,
         ShopManager::kNoPriceText,
         "\"abc\""},
        {"not a number, later steps keep their place",
         "50,abc,500",
         {},
         {"Ninja", "Blaze"},
         500,
         "500",
         "\"abc\""},
        {"beyond 32 bits",
         "2147483648",
         {},
         {},
         std::nullopt,
         ShopManager::kNoPriceText,
         "\"2147483648\""},
        {"white space and signs", " 50 ,\t+150 , -7 ", {}, {"Ninja"}, 150, "150", nullptr},
        {"zero keeps the text", "0,150", {}, {}, 0, "old", nullptr},
        {"negative keeps the text", "50, -7", {}, {"Ninja"}, -7, "old", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : kItems) PlayerPrefs::DeleteKey(std::string("StuffToBuy_") + name);
        for (const std::string& name : c.bought) Bought(name);
        test::LogCapture log;
        Build(c.prices, c.free);
        EXPECT_EQ(shop->GetNextStuffPrice(), c.price);
        EXPECT_EQ(shop->NextStuffButtonText->text, c.text);
        const std::vector<std::string> errors = log.Errors();
        if (c.badPiece) {
            // Once, however often the shop refreshes.
            shop->UpdateShopState();
            ASSERT_EQ(log.Errors().size(), 1u);
            EXPECT_NE(errors.at(0).find(c.badPiece), std::string::npos) << errors.at(0);
        } else {
            EXPECT_TRUE(errors.empty()) << errors.at(0);
        }
        const bool anyLocked = c.free.size() + c.bought.size() < 4;
        EXPECT_EQ(shop->BuyStuffLabel->activeSelf(), anyLocked);
        for (StuffToBuy* item : items)
            EXPECT_TRUE(Shows(*item, c.free.count(item->Name) || c.bought.count(item->Name)))
                << item->Name;
        engine.Destroy(&shop->gameObject());
        engine.Frame(kFrame);
    }
}

// A balance equal to the price buys, in the frame of the tap, with the whole unlock effect;
// one coin short shows the hint and changes nothing. A price of 0 or less charges nothing,
// and a step without a price sells nothing.
TEST_F(ShopTest, BuyingTakesTheCheckedPriceOrShowsTheHint) {
    const struct {
        const char* name;
        const char* price;  // the fourth step's, the one the last locked item is bought at
        int balance;
        bool bought;
        int coinsAfter;
        int hints;
    } cases[] = {
        {"exactly the price", "50", 50, true, 0, 0},
        {"one coin short", "50", 49, false, 49, 1},
        {"more than the price", "50", 70, true, 20, 0},
        {"price 0", "0", 10, true, 10, 0},
        {"negative price never pays out", "-20", 10, true, 10, 0},
        {"no price at this step", "abc", 1000, false, 1000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture quiet;
        PlayerPrefs::DeleteKey("StuffToBuy_Ninja");
        vfx->SetActive(false);
        buzz.Clear();
        cameraControl->shakeDuration = 0;
        PlayerProfile::SetCoins(c.balance);
        Build(std::string("9,9,9,") + c.price + ",150", {"Spiderman", "Stickman", "Blaze"});
        StuffToBuy& ninja = Item(2);
        ninja.BuyStuff();
        EXPECT_EQ(PlayerProfile::Coins(), c.coinsAfter);
        EXPECT_EQ(Hints(), c.hints);
        EXPECT_EQ(ninja.IsLocked(), !c.bought);
        EXPECT_EQ(PlayerPrefs::GetInt("StuffToBuy_Ninja", 0), c.bought ? 1 : 0);
        EXPECT_TRUE(Shows(ninja, c.bought));
        EXPECT_EQ(vfx->activeSelf(), c.bought);
        EXPECT_EQ(HardBuzzes(), c.bought ? 1 : 0);
        EXPECT_EQ(cameraControl->shakeDuration > 0, c.bought);
        // The last locked item: the call-to-action goes, and the price moves on a step.
        EXPECT_EQ(shop->BuyStuffLabel->activeSelf(), !c.bought);
        if (c.bought) {
            EXPECT_EQ(shop->NextStuffButtonText->text, "150");
        }
        if (c.hints) {
            // The hint keeps its template's placement under the parent, and goes by itself.
            GameObject& hint = hints->transform().children().at(0)->gameObject();
            EXPECT_EQ(hint.transform().localPosition().y, 30);
            EXPECT_NE(hint.GetComponent<AnimatedHint>(), nullptr);
        }
        engine.Destroy(&shop->gameObject());
        engine.Frame(kFrame);
    }
}

// Two taps in one frame buy once; the next item is priced at the next step against what is
// left, and the balance never goes below zero.
TEST_F(ShopTest, BuyingTwiceInOneFrameChargesOnce) {
    PlayerProfile::SetCoins(200);
    Build("50,150,500,1000");
    Item(0).BuyStuff();
    Item(0).BuyStuff();
    EXPECT_EQ(PlayerProfile::Coins(), 150);
    Item(1).BuyStuff();
    EXPECT_EQ(PlayerProfile::Coins(), 0);
    Item(2).BuyStuff();
    Item(2).BuyStuff();
    EXPECT_EQ(PlayerProfile::Coins(), 0);
    EXPECT_TRUE(Item(2).IsLocked());
    EXPECT_EQ(Hints(), 2);
    // The purchase steps called again on their own buy nothing either.
    Item(1).FinishPurchase();
    Item(2).FinishPurchase();
    EXPECT_EQ(PlayerProfile::Coins(), 0);
    EXPECT_TRUE(Item(2).IsLocked());
    EXPECT_EQ(shop->NextStuffButtonText->text, "500");
}

TEST_F(ShopTest, AFreeItemIsUnlockedForPricingAndCannotBeBought) {
    PlayerProfile::SetCoins(1000);
    Build("50,150,500,1000", {"Stickman"});
    StuffToBuy& stickman = Item(1);
    EXPECT_FALSE(stickman.IsLocked());
    EXPECT_TRUE(Shows(stickman, true));
    EXPECT_EQ(shop->NextStuffButtonText->text, "150");
    stickman.BuyStuff();
    EXPECT_EQ(PlayerProfile::Coins(), 1000);
    EXPECT_FALSE(PlayerPrefs::HasKey("StuffToBuy_Stickman"));
    EXPECT_FALSE(vfx->activeSelf());
}

// Without a flow to respawn through, only the stored choice is seen here; the respawn and
// the rebuilt level are the flow's tests.
TEST_F(ShopTest, CharacterProductsSetTheDefaultCharacter) {
    Build();
    auto* ninja = Item(2).gameObject().GetComponent<CharacterProduct>();
    for (const char* before : {"Spiderman", "Stickman", "Ninja", "", "Nobody"}) {
        SCOPED_TRACE(before);
        PlayerProfile::SetDefaultCharacterName(before);
        ninja->DisableProduct();
        EXPECT_EQ(PlayerProfile::DefaultCharacterName(), "Stickman");
        ninja->EnableProduct();
        EXPECT_EQ(PlayerProfile::DefaultCharacterName(), "Ninja");
        PlayerProfile::SetDefaultCharacterName(before);
        ninja->ToggleProduct();
        EXPECT_EQ(PlayerProfile::DefaultCharacterName(), "Ninja");
    }
}

// Using an item goes back to the lobby and applies its product; with a screen of its own,
// the screen shows instead (the product is not applied) and its closing goes back.
TEST_F(ShopTest, UsingAnItemAppliesItOrShowsItsScreen) {
    PlayerProfile::SetDefaultCharacterName("Spiderman");
    Build();
    shop->gameObject().SetActive(true);
    Item(3).ExecuteStuff();
    EXPECT_EQ(PlayerProfile::DefaultCharacterName(), "Blaze");
    EXPECT_TRUE(lobby->activeSelf());
    EXPECT_FALSE(shop->gameObject().activeSelf());  // chosen from its card: the shop gives way

    lobby->SetActive(false);
    shop->gameObject().SetActive(true);
    Item(2).StuffScreen = assets->LoadTemplate("templates/screen");
    const int before = shop->gameObject().transform().childCount();
    Item(2).ExecuteStuff();
    EXPECT_EQ(PlayerProfile::DefaultCharacterName(), "Blaze");
    EXPECT_FALSE(lobby->activeSelf());
    EXPECT_TRUE(shop->gameObject().activeSelf());  // under its item's own screen
    ASSERT_EQ(shop->gameObject().transform().childCount(), before + 1);
    auto* screen = shop->gameObject().GetComponentInChildren<StuffExecutionScreen>();
    ASSERT_NE(screen, nullptr);
    screen->CloseScreen();
    EXPECT_TRUE(lobby->activeSelf());
    EXPECT_FALSE(screen->gameObject().activeSelf());
}

TEST_F(ShopTest, ThePriceListParsesPieceByPiece) {
    std::vector<size_t> bad;
    PriceList list =
        ShopManager::ParsePriceList("50,,x, 7 ,-3,+4,1e3,99999999999,2147483647,-2147483648,",
                                    [&](size_t at, std::string_view) { bad.push_back(at); });
    const PriceList expected = {50,           std::nullopt, std::nullopt, 7,         -3,          4,
                                std::nullopt, std::nullopt, INT32_MAX,    INT32_MIN, std::nullopt};
    EXPECT_EQ(list, expected);
    EXPECT_EQ(bad, (std::vector<size_t>{1, 2, 6, 7, 10}));
}

}  // namespace
}  // namespace tw
