#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/EngineSettings.h"
#include "character/BreakableCharacter.h"
#include "character/RopeController.h"
#include "game/Game.h"
#include "game/GameManager.h"
#include "game/GameTypes.h"
#include "meta/RatingEventRewardGiver.h"
#include "meta/RewardCoinsSpawner.h"
#include "meta/RewardGiver.h"
#include "meta/ShopProduct.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/RenderTypes.h"
#include "profile/PlayerProfile.h"

namespace tw {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The shipped Main scene on a fresh store: the character hangs in the lobby until the first
// touch, and nothing it can reach there is a coin. Each launch draws its own rope anchor
// from the seed; each character change rebuilds the level and hangs the new one there.
TEST(ShippedCoinsTest, AFreshLevelsLobbyCollectsNothingInTenSeconds) {
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    RegisterGameTypes();
    FakeClock clock{std::chrono::time_point_cast<std::chrono::microseconds>(
        std::chrono::sys_days{std::chrono::year{2026} / 12 / 23} + std::chrono::hours{10})};
    Clock::Install(&clock);
    const char* characters[] = {"Spiderman", "Stickman", "Ninja", "Blaze"};
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        auto store = PrefStore::InMemory();
        PrefStore::Install(store.get());
        PlayerProfile::ResetForNewLaunch();
        Random::Global().Seed(seed);
        auto assets = std::make_shared<Assets>(TW_ASSETS_DIR);
        auto engine = std::make_unique<Engine>(assets);
        EngineSettings::Load(*assets).ApplyTo(*engine);
        ASSERT_TRUE(engine->LoadSceneNow("Main"));
        auto hang = [&](const std::string& what) {
            SCOPED_TRACE(what + ", seed " + std::to_string(seed));
            for (int i = 0; i < static_cast<int>(10 / kFrame); ++i) engine->Frame(kFrame);
            BreakableCharacter* character = Game::Instance()->GameManager->character.get();
            ASSERT_NE(character, nullptr);
            EXPECT_FALSE(character->Rope->controlByPlayer);  // still in the lobby
            EXPECT_FALSE(character->IsDead);
            EXPECT_EQ(PlayerProfile::Coins(), 0);
            EXPECT_EQ(PlayerProfile::CoinsCollectedToday(), 0);
        };
        hang("the launch");
        // Picking a character in the shop, as its cards do.
        auto* card = engine->CreateGameObject("Card")->AddComponent<CharacterProduct>();
        for (const char* name : characters) {
            card->CharacterName = name;
            card->ToggleProduct();
            hang(std::string("a change to ") + name);
            EXPECT_EQ(Game::Instance()->GameManager->character->Name, name);
        }
        engine->UnloadScene();
        engine.reset();
        PlayerProfile::ResetForNewLaunch();
        PrefStore::Install(nullptr);
    }
    Clock::Install(nullptr);
}

// Both reward screens of the shipped scene fly one icon per coin for every payout of
// ordinary play: the first doubled levels claim (40), the ladder's prize (100), a quest
// doubled a few times over (320).
TEST(ShippedCoinsTest, ThePayoutsFlyOneIconPerCoin) {
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    RegisterGameTypes();
    auto store = PrefStore::InMemory();
    PrefStore::Install(store.get());
    PlayerProfile::ResetForNewLaunch();
    auto assets = std::make_shared<Assets>(TW_ASSETS_DIR);
    auto engine = std::make_unique<Engine>(assets);
    EngineSettings::Load(*assets).ApplyTo(*engine);
    ASSERT_TRUE(engine->LoadSceneNow("Main"));
    engine->Frame(kFrame);
    GameManager& flow = *Game::Instance()->GameManager;
    for (RewardCoinsSpawner* spawner :
         {flow.rewardGiver->CoinsSpawner.get(), flow.ratingEventRewardGiver->CoinsSpawner.get()}) {
        ASSERT_NE(spawner, nullptr);
        Transform& layer = spawner->ParentCanvas->transform();
        for (int amount : {40, 100, 320}) {
            SCOPED_TRACE(spawner->gameObject().name() + " " + std::to_string(amount));
            const size_t before = layer.children().size();
            spawner->SpawnCoins(amount);
            EXPECT_EQ(layer.children().size() - before, static_cast<size_t>(amount));
        }
    }
    engine->UnloadScene();
    engine.reset();
    PlayerProfile::ResetForNewLaunch();
    PrefStore::Install(nullptr);
}

}  // namespace
}  // namespace tw
