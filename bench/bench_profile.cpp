// A coin pickup as the main thread sees it: two profile writes, each saving the whole
// profile (eighteen keys; the seven-rival ladder only once, as it does not change) through
// the write-behind store.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "game/Game.h"
#include "game/GameTypes.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "profile/PlayerProfile.h"
#include "settings/GameConfiguration.h"

namespace {

using namespace tw;

void BM_CoinPickup(benchmark::State& state) {
    Debug::SetStderrEnabled(false);
    auto dir =
        std::filesystem::temp_directory_path() / ("tw-bench-profile-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    auto store = PrefStore::Open({.path = (dir / "prefs.db").string()});
    PrefStore::Install(store.get());
    RegisterGameTypes();
    Engine engine;
    Game* game = engine.CreateGameObject("Game")->AddComponent<Game>();
    game->GameConfiguration = std::make_shared<GameConfiguration>();
    PlayerProfile::ResetForNewLaunch();
    std::vector<LadderPlayer> ladder;
    for (int i = 0; i < 7; ++i) ladder.emplace_back("Rival", 20 + i, true);
    ladder.emplace_back(LadderPlayer::kPlayerName, true);
    PlayerProfile::SetRatingEventPlayers(std::move(ladder));

    for (auto _ : state) {
        PlayerProfile::SetCoins(PlayerProfile::Coins() + 1);
        PlayerProfile::SetCoinsCollectedToday(PlayerProfile::CoinsCollectedToday() + 1);
    }
    state.SetItemsProcessed(state.iterations());
    store->Close();
    PlayerProfile::ResetForNewLaunch();
    PrefStore::Install(nullptr);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CoinPickup)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
