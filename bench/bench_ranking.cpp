// One frame of the daily ladder's live screen: eight ratings read from the clock, the stable
// sort, and the rank, countdown and eight rows rewritten.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/Game.h"
#include "game/GameTypes.h"
#include "meta/NicknamesGenerator.h"
#include "meta/PlayerUIElement.h"
#include "meta/RankingManager.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Text.h"
#include "profile/PlayerProfile.h"
#include "settings/GameConfiguration.h"

namespace {

using namespace tw;

// Only the work in the state loop is timed. The setup fills process-wide state (store, clock,
// random generator, names, profile), and the end of the function clears it again, because the
// library calls this function more than once.
void BM_LiveLadderFrame(benchmark::State& state) {
    Debug::SetStderrEnabled(false);
    auto store = PrefStore::InMemory();
    PrefStore::Install(store.get());
    using namespace std::chrono;
    // Mid-afternoon: every rival is inside its window, so each rating interpolates.
    const Clock::UtcTime start{sys_days{year{2026} / 12 / 23} + hours{15}};
    // A zero offset keeps local time equal to UTC, so the ladder's day also starts out at 15:00.
    auto clock = std::make_shared<FakeClock>(start, minutes{0});
    Clock::Install(clock.get());
    RegisterGameTypes();
    // A fixed seed makes the random draws repeat from run to run, so timings stay comparable.
    Random::Global().Seed(3);
    NicknamesGenerator::InstallForTests(
        std::vector<std::string>{"Snickerdoodle", "Ice Queen", "Punk", "Loosetooth"});
    Engine engine;
    Game* game = engine.CreateGameObject("Game")->AddComponent<Game>();
    game->GameConfiguration = std::make_shared<GameConfiguration>();
    PlayerProfile::ResetForNewLaunch();

    GameObject* object = engine.CreateGameObject("Ladder");
    auto* ladder = object->AddComponent<RankingManager>();
    ladder->configuration = game->GameConfiguration;
    auto label = [&] { return engine.CreateGameObject("Label", object)->AddComponent<Text>(); };
    ladder->RankText = label();
    ladder->Rank2Text = label();
    ladder->Rank3Text = label();
    ladder->RankingTimerText = label();
    for (int i = 0; i < 8; ++i) {
        auto* row = engine.CreateGameObject("Row", object)->AddComponent<PlayerUIElement>();
        row->NameText = label();
        row->RatingText = label();
        ladder->PlayersRoster.emplace_back(row);
    }
    PlayerProfile::SetLevelsCompletedInLastRankingEvent(30);
    ladder->StartNewRankEvent();
    // Set again after the event has started, so the timed frames begin from 12 whatever the start
    // did with the 30.
    PlayerProfile::SetLevelsCompletedInLastRankingEvent(12);

    // Each iteration moves the clock 7 s. Step 1999 gives 13993 s, or 18:53:13, and the next wraps
    // to 15:00:00, so any number of iterations stays within that afternoon.
    int step = 0;
    for (auto _ : state) {
        // The ratings move as over a session, between 15:00 and about 19:00.
        clock->SetUtc(start + seconds(7 * (step++ % 2000)));
        ladder->UpdateLiveScreen();
        benchmark::DoNotOptimize(ladder->PlayersRoster[0]->RatingText->text.data());
    }
    state.SetItemsProcessed(state.iterations());

    // Clock and store were installed as raw pointers to objects owned here, so both are
    // uninstalled before the return destroys them.
    NicknamesGenerator::InstallForTests(std::nullopt);
    PlayerProfile::ResetForNewLaunch();
    Clock::Install(nullptr);
    PrefStore::Install(nullptr);
}
BENCHMARK(BM_LiveLadderFrame)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
