// One physics step of the sandbox with every component, against Box2D's own Step on the
// same world: what the engine and the game add on top of the physics.
#include <benchmark/benchmark.h>

#include "SandboxWorld.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Screen.h"

namespace {

using namespace tw;

void BM_SandboxStep(benchmark::State& state) {
    bench::SandboxWorld world;
    Engine& engine = world.engine();
    // Swinging: a held touch, one physics step a frame.
    Input::Of(engine).SetTouches({Touch{0, Screen::Center(), TouchPhase::Began}});
    // One physics step a frame, at the game's own step.
    const float step = engine.time().fixedDeltaTime();
    engine.RunFrames(100, step);
    PhysicsWorld& physics = PhysicsWorld::Of(engine);
    physics.SetWorldStepTiming(true);
    double box2d = 0;
    for (auto _ : state) {
        engine.Frame(step);
        box2d += physics.lastWorldStepSeconds();
    }
    double perStep = state.iterations() ? box2d / static_cast<double>(state.iterations()) : 0;
    state.counters["box2d_us"] = perStep * 1e6;
}
BENCHMARK(BM_SandboxStep)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
