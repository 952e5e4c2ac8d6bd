// Choosing the fixed step: a scripted swing through the sandbox at several step lengths,
// reporting the worst gap that opens in any hinge of the ragdoll (how far apart the two
// anchors of a joint drift) and the cost per simulated second.
#include <benchmark/benchmark.h>

#include "SandboxWorld.h"
#include "character/BreakableCharacter.h"
#include "game/Game.h"
#include "game/GameManager.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/Joint2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Screen.h"

namespace {

using namespace tw;

void BM_StepChoice(benchmark::State& state) {
    const float step = 1.0f / static_cast<float>(state.range(0));
    double worstGap = 0;
    for (auto _ : state) {
        bench::SandboxWorld world(step);
        Engine& engine = world.engine();
        // Ten seconds of play: hold for 1.2 s, let go for 0.6 s, again.
        for (int frame = 0; frame < 600; ++frame) {
            double t = frame / 60.0;
            bool held = t > 0.3 && std::fmod(t, 1.8) < 1.2;
            Input::Of(engine).SetTouches(
                held ? std::vector<Touch>{Touch{0, Screen::Center(), TouchPhase::Stationary}}
                     : std::vector<Touch>{});
            engine.Frame(1.0f / 60.0f);
            Game* game = Game::Instance();
            BreakableCharacter* c =
                game && game->GameManager ? game->GameManager->character.get() : nullptr;
            if (!c || c->IsDead) continue;
            for (HingeJoint2D* h : c->gameObject().GetComponentsInChildren<HingeJoint2D>())
                if (h->active())
                    worstGap =
                        std::max(worstGap, static_cast<double>(Vec2::Distance(
                                               h->AnchorWorld(), h->ConnectedAnchorWorld())));
        }
    }
    state.counters["worst_gap_mm"] = worstGap * 1000;
    state.counters["steps_per_s"] = 1.0 / step;
}
BENCHMARK(BM_StepChoice)
    ->Arg(50)
    ->Arg(60)
    ->Arg(100)
    ->Arg(120)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
