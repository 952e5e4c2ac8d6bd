// The shipped Main scene played by the bot at complexity 100, the way `--autoplay` plays it:
// each iteration is ten seconds of game time, frame after frame at the game's frame rate,
// the bot deciding before each. Beside the time, box2d_share is the part of it spent in
// Box2D's own step and run_per_step the whole against that step: the figure the bot's
// summary prints for a whole run, here for the hardest levels alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>

#include "MainWorld.h"
#include "app/Autoplay.h"
#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

using namespace tw;
using Stopwatch = std::chrono::steady_clock;

void BM_MainPlay(benchmark::State& state) {
    bench::MainWorld world;
    if (!world.loaded()) {
        state.SkipWithError("the Main scene did not load");
        return;
    }
    Engine& engine = world.engine();
    std::ostringstream lines;  // the bot's attempt lines
    Autoplay::Options options;
    options.complexity = static_cast<int>(state.range(0));
    Autoplay bot(options, lines);
    const float frame = 1.0f / static_cast<float>(engine.time().targetFrameRate());
    const int frames = static_cast<int>(10 / frame);
    PhysicsWorld& physics = PhysicsWorld::Of(engine);
    physics.SetWorldStepTiming(true);
    auto play = [&](int n) {
        for (int i = 0; i < n; ++i) {
            bot.Apply(engine);
            engine.Frame(frame);
        }
    };
    play(frames);  // into the first level at that complexity
    double wall = 0, box2d = 0;
    for (auto _ : state) {
        const double stepBefore = physics.worldStepSeconds();
        const auto start = Stopwatch::now();
        play(frames);
        wall += std::chrono::duration<double>(Stopwatch::now() - start).count();
        box2d += physics.worldStepSeconds() - stepBefore;
    }
    state.counters["box2d_share"] = wall > 0 ? box2d / wall : 0;
    state.counters["run_per_step"] = box2d > 0 ? wall / box2d : 0;
}
BENCHMARK(BM_MainPlay)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
