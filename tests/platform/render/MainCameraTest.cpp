/*
 * Runs one growing scene through a table of camera changes and asks Camera::main after each which
 * camera it picks. The steps share the same objects and build on each other, so adding, dropping
 * or reordering one shifts what the later ones find. The expected answer is the first camera in
 * hierarchy order that is enabled, sits on an active object and has isMain set.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTypes.h"

namespace tw {
namespace {

// Camera::main keeps its answer between changes; each step changes what it must find.
TEST(MainCameraTest, TheMainCameraFollowsEveryChangeOfTheCameras) {
    RegisterRenderTypes();
    Engine engine;
    auto camera = [&](const char* name, GameObject* parent = nullptr) {
        return engine.CreateGameObject(name, parent)->AddComponent<Camera>();
    };
    GameObject* hidden = engine.CreateGameObject("Hidden");
    hidden->SetActive(false);
    Camera* h = camera("H", hidden);
    GameObject* rig = engine.CreateGameObject("Rig");
    Camera* c1 = camera("C1", rig);
    Camera* c2 = camera("C2");
    // Filled in by a later step; the lambdas capture it by reference, so the step that destroys
    // its object sees the new camera.
    Camera* late = nullptr;

    struct Step {
        const char* change;
        std::function<void()> apply;
        const char* main;  // the object of the camera expected, "" for none
    };
    // H is under the first root, so it wins once Hidden is active, and loses to C2 when moved
    // below it. Destroying c2 removes just that component: its object stays, and H, now its child,
    // can answer again.
    const std::vector<Step> steps = {
        {"as built", [] {}, "C1"},
        {"disable the first", [&] { c1->SetEnabled(false); }, "C2"},
        {"enable it again", [&] { c1->SetEnabled(true); }, "C1"},
        {"switch its parent off", [&] { rig->SetActive(false); }, "C2"},
        {"switch a hidden one on", [&] { hidden->SetActive(true); }, "H"},
        {"move it below the second", [&] { h->transform().SetParent(&c2->transform()); }, "C2"},
        {"destroy the second's camera", [&] { engine.Destroy(c2); }, "H"},
        {"add one after it", [&] { late = camera("Late"); }, "H"},
        {"make it no main camera", [&] { h->isMain = false; }, "Late"},
        {"destroy the last one", [&] { engine.Destroy(&late->gameObject()); }, ""},
        {"switch the first back on", [&] { rig->SetActive(true); }, "C1"},
    };
    for (const Step& step : steps) {
        step.apply();
        engine.RunFrames(1, 0.02f);
        Camera* found = Camera::main(engine);
        EXPECT_EQ(found ? found->gameObject().name() : "", step.main) << step.change;
    }
}

}  // namespace
}  // namespace tw
