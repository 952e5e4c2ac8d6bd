// The quest reward's payout in the shipped Main scene: the frame in which the reward is paid
// (icons made and started, both count-ups begun, the quest claimed and saved) and the frames
// after it, for the first levels quest's 20 coins and for the largest reward the doubling
// reaches, against a frame of the same scene with the screen open and nothing paid. A large
// reward must stay well inside a frame: one icon per coin, capped only for huge amounts.
// Time is that one frame (with the payout call); next_frames_us the mean of the five after.
#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <memory>

#include "MainWorld.h"
#include "game/Game.h"
#include "game/GameManager.h"
#include "meta/RewardGiver.h"
#include "platform/engine/Engine.h"
#include "profile/PlayerProfile.h"
#include "profile/Quest.h"

namespace {

using namespace tw;
using Stopwatch = std::chrono::steady_clock;

// The Main scene as the game loads it, and its quest reward screen.
class RewardWorld : public bench::MainWorld {
public:
    RewardGiver* giver() const {
        Game* game = Game::Instance();
        return loaded() && game && game->GameManager ? game->GameManager->rewardGiver.get()
                                                     : nullptr;
    }
};

double Micros(Stopwatch::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// Longer than the last payout's icons fly and its balance counts: each iteration starts
// from the same screen.
constexpr int kSettleFrames = 100;
constexpr int kFramesAfter = 5;

// reward 0: the ordinary frame, nothing paid.
void BM_RewardFrame(benchmark::State& state, int reward) {
    RewardWorld world;
    Engine& engine = world.engine();
    RewardGiver* giver = world.giver();
    if (!giver) {
        state.SkipWithError("the Main scene has no quest reward screen");
        return;
    }
    const float frame = 1.0f / static_cast<float>(engine.time().targetFrameRate());
    engine.RunFrames(120, frame);  // the lobby settles
    double after = 0;
    for (auto _ : state) {
        PlayerProfile::SetCoins(100);
        PlayerProfile::SetLevelsPassedToday(1);
        giver->QuestToPresent = std::make_shared<LevelPassedQuest>(1, reward > 0 ? reward : 20);
        giver->gameObject().SetActive(true);
        engine.RunFrames(kSettleFrames, frame);

        const auto start = Stopwatch::now();
        if (reward > 0) giver->GiveReward();
        engine.Frame(frame);
        const auto paid = Stopwatch::now();
        engine.RunFrames(kFramesAfter, frame);
        after += Micros(Stopwatch::now() - paid);
        state.SetIterationTime(Micros(paid - start) * 1e-6);

        giver->gameObject().SetActive(false);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["next_frames_us"] = n > 0 ? after / n / kFramesAfter : 0;
}
void Settings(benchmark::internal::Benchmark* b) {
    b->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(200)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}
BENCHMARK_CAPTURE(BM_RewardFrame, ordinary, 0)->Apply(Settings);
BENCHMARK_CAPTURE(BM_RewardFrame, payout_reward_20, 20)->Apply(Settings);
// A quest doubles its reward on every claim, held at the int ceiling.
BENCHMARK_CAPTURE(BM_RewardFrame, payout_reward_ceiling, INT_MAX)->Apply(Settings);

}  // namespace

BENCHMARK_MAIN();
