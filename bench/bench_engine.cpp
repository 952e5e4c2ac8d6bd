// Engine dispatch: the cost of one frame per live component.
#include <benchmark/benchmark.h>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"

namespace {

using namespace tw;

class Idle : public Component {
public:
    void Update() override { ++ticks; }
    long ticks = 0;
};

// One frame (one physics step, Update, LateUpdate, overlay) of N objects with one idle
// component each.
void BM_FrameDispatch(benchmark::State& state) {
    TypeRegistry::Get().Register<Idle>("Idle");
    Engine engine;
    const auto n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) engine.CreateGameObject("o")->AddComponent<Idle>();
    engine.time().SetFixedDeltaTime(0.02f);
    engine.Frame(0.02f);  // start steps
    for (auto _ : state) engine.Frame(0.02f);
    state.counters["per_component"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameDispatch)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
