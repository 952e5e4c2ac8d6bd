/*
 * Builds the world the profile tests run in. SetUp installs an in-memory store, recorded analytics
 * and a fake clock through static calls, then creates the game root with its settings and resets
 * the profile and player settings. TearDown resets both again while the three services are still
 * installed, then removes these in the reverse of the order they went in. A derived fixture calls
 * the base SetUp before its own work and the base TearDown after it, because its own steps use the
 * installed services.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "game/Game.h"
#include "game/GameTypes.h"
#include "platform/analytics/AnalyticsService.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "profile/PlayerProfile.h"
#include "services/PlayerSettings.h"
#include "settings/GameConfiguration.h"
#include "support/LogCapture.h"

namespace tw::test {

// A fresh launch over an in-memory store, a game root with its settings, a fake clock
// (2026-12-23 10:00 UTC, local time two hours ahead) and recorded analytics.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameTypes();
        PrefStore::Install(store.get());
        AnalyticsService::Install(&analytics);
        // 10:00 UTC plus the two-hour offset reads as 12:00 local, so the UTC and local dates are
        // both 23 December.
        clock = std::make_shared<FakeClock>(Utc(2026, 12, 23, 10), std::chrono::hours(2));
        Clock::Install(clock.get());
        game = engine.CreateGameObject("Game")->AddComponent<Game>();
        game->GameConfiguration = std::make_shared<GameConfiguration>();
        PlayerProfile::ResetForNewLaunch();
        PlayerSettings::ResetForNewLaunch();
    }
    void TearDown() override {
        PlayerProfile::ResetForNewLaunch();
        PlayerSettings::ResetForNewLaunch();
        Clock::Install(nullptr);
        AnalyticsService::Install(nullptr);
        PrefStore::Install(nullptr);
    }

    static Clock::UtcTime Utc(int y, unsigned m, unsigned d, int h = 0, int min = 0, int s = 0) {
        using namespace std::chrono;
        return Clock::UtcTime{sys_days{year{y} / month{m} / day{d}} + hours{h} + minutes{min} +
                              seconds{s}};
    }
    // The next run of the game on the same device.
    void Relaunch() { PlayerProfile::ResetForNewLaunch(); }
    int FirstLaunchEvents() const {
        int n = 0;
        for (const auto& e : analytics.Events()) n += e.name == "firstLaunch";
        return n;
    }

    std::unique_ptr<PrefStore> store = PrefStore::InMemory();
    MemoryAnalyticsService analytics;
    std::shared_ptr<FakeClock> clock;
    Engine engine;
    Game* game = nullptr;
};

}  // namespace tw::test
