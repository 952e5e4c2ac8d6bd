/*
 * Checks when the engine calls component hooks, and when objects and components begin and cease to
 * exist. The recording components append "label:hook" to one shared list; a test builds objects,
 * runs frames by hand, and compares the list whole or filtered by hook or label. The list outlives
 * the engines that fill it, so a test clears it wherever earlier calls would disturb the
 * comparison. Compile-time checks cover how overridden step hooks are detected, and counting
 * components check that hooks keep running however a component was made.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Reflection.h"

namespace tw {
namespace {

// SetUp empties it before each test. It has no lock, so it may be written only from the thread
// that runs the frames.
std::vector<std::string> gCalls;

// Records every hook it receives as "name:hook".
class Recorder : public Component {
public:
    // AddComponent on an active object runs Awake and OnEnable before it returns, so a label
    // assigned afterwards misses them: they are recorded under "r". A label read from a scene is
    // in place before Awake.
    std::string label = "r";
    bool spawnInStart = false;
    bool destroySelfInUpdate = false;

    // Makes `label` a field that scene JSON can set by name.
    static void Reflect(TypeBuilder<Recorder>& b) { b.Field("label", &Recorder::label); }

    void Awake() override { gCalls.push_back(label + ":Awake"); }
    void OnEnable() override { gCalls.push_back(label + ":OnEnable"); }
    void OnDisable() override { gCalls.push_back(label + ":OnDisable"); }
    void Start() override {
        gCalls.push_back(label + ":Start");
        if (spawnInStart) {
            // The child's Awake is recorded as "r:Awake", but its Start comes later and so as
            // "spawned:Start", which is what the test looks for.
            auto* child = engine().CreateGameObject("spawned")->AddComponent<Recorder>();
            child->label = "spawned";
        }
    }
    void FixedUpdate() override { gCalls.push_back(label + ":FixedUpdate"); }
    void Update() override {
        gCalls.push_back(label + ":Update");
        // Only a request: this object is still alive when the call returns, and goes at the end of
        // the frame.
        if (destroySelfInUpdate) engine().Destroy(&gameObject());
    }
    void LateUpdate() override { gCalls.push_back(label + ":LateUpdate"); }
    void OnDestroy() override { gCalls.push_back(label + ":OnDestroy"); }
};

// Runs its creation step first, like the game root.
class Early : public Recorder {
public:
    // This hides Recorder's own Reflect, so `label` has to be declared again for scenes to set it.
    // The order of -100 puts the type ahead of Recorder, which asks for none.
    static void Reflect(TypeBuilder<Early>& b) {
        b.Field("label", &Early::label).ExecutionOrder(-100);
    }
};

// Records the per-step hooks too and, in the one named by `spawnIn`, makes a Spawned once.
class Spawner : public Recorder {
public:
    // Name of the hook to spawn in, such as "Update"; empty means none, which is also its state
    // once the spawn has happened.
    std::string spawnIn;

    void FixedUpdate() override {
        Recorder::FixedUpdate();
        SpawnIf("FixedUpdate");
    }
    void Update() override {
        Recorder::Update();
        SpawnIf("Update");
    }
    void LateUpdate() override {
        Recorder::LateUpdate();
        SpawnIf("LateUpdate");
    }
    // Recorder does not override OnGUI, so the call is recorded here and not through a base
    // version.
    void OnGUI() override {
        gCalls.push_back(label + ":OnGUI");
        SpawnIf("OnGUI");
    }

private:
    // Defined after Spawned, which has to be complete for AddComponent and itself derives from
    // this class.
    void SpawnIf(const std::string& hook);
};

// Labelled before its creation steps run, so they are recorded under its own name.
class Spawned final : public Spawner {
public:
    Spawned() { label = "new"; }
};

void Spawner::SpawnIf(const std::string& hook) {
    if (hook != spawnIn) return;
    // Cleared before the new object is made, so each spawner spawns once. The new object is a
    // Spawner too, but its own `spawnIn` is empty, so there is no chain.
    spawnIn.clear();
    engine().CreateGameObject("new")->AddComponent<Spawned>();
}

// Every per-step hook calls the base version first, as overrides often do.
class CallsBase : public Component {
public:
    int fixed = 0, update = 0, late = 0, gui = 0;

    void FixedUpdate() override {
        Component::FixedUpdate();
        ++fixed;
    }
    void Update() override {
        Component::Update();
        ++update;
    }
    void LateUpdate() override {
        Component::LateUpdate();
        ++late;
    }
    void OnGUI() override {
        Component::OnGUI();
        ++gui;
    }
};

// Never registered: the engine cannot look its hooks up.
class UnlistedCallsBase final : public CallsBase {};

// Update is private here, so outside code cannot name it. The hook must be counted as overridden
// all the same, or it would never be called.
class PrivateUpdate : public Component {
    void Update() override {}
};

// Overrides count from anywhere between the type and Component; one that cannot be named
// from outside is taken to be there.
static_assert(StepHooksOf<Component>() == 0);
// Recorder overrides three of the four step hooks; OnGUI is missing from the mask.
static_assert(StepHooksOf<Recorder>() == (kFixedUpdateHook | kUpdateHook | kLateUpdateHook));
// Early overrides none itself; the hooks found in its base count.
static_assert(StepHooksOf<Early>() == StepHooksOf<Recorder>());
// Spawner, one level up, adds OnGUI and completes the set.
static_assert(StepHooksOf<Spawned>() == kAllStepHooks);
static_assert(StepHooksOf<PrivateUpdate>() == kUpdateHook);

class LifecycleTest : public ::testing::Test {
protected:
    // Registered so that scenes can name these types and Find can return them. Spawner, Spawned
    // and UnlistedCallsBase are left out; they are only attached directly.
    void SetUp() override {
        TypeRegistry::Get().Register<Recorder>("Recorder");
        TypeRegistry::Get().Register<Early>("Early");
        TypeRegistry::Get().Register<CallsBase>("CallsBase");
        gCalls.clear();
    }
    Engine engine;
};

// Labels that received `hook`, in call order. The colon is part of the match, so "Update" does not
// also pick up "FixedUpdate" or "LateUpdate". Labels must not contain a colon themselves.
std::vector<std::string> Only(const std::string& hook) {
    std::vector<std::string> out;
    for (auto& c : gCalls)
        if (c.ends_with(":" + hook)) out.push_back(c.substr(0, c.find(':')));
    return out;
}

// The hooks one label received, in order.
std::vector<std::string> CallsOf(const std::string& label) {
    // Here too the colon belongs to the match, so label "a" does not collect the calls of "a1".
    std::vector<std::string> out;
    for (auto& c : gCalls)
        if (c.starts_with(label + ":")) out.push_back(c.substr(label.size() + 1));
    return out;
}

TEST_F(LifecycleTest, SceneCreatesEverythingBeforeAnyStartAndHonoursExecutionOrder) {
    auto scene = nlohmann::json::parse(R"({"objects": [
        {"name": "A", "components": [{"type": "Recorder", "label": "a"}],
         "children": [{"name": "B", "components": [{"type": "Recorder", "label": "b"}]}]},
        {"name": "Root", "components": [{"type": "Early", "label": "root"}]},
        {"name": "Off", "active": false, "components": [{"type": "Recorder", "label": "off"}]}
    ]})");
    ASSERT_TRUE(engine.BuildScene(scene, "test"));
    // Early comes first although the scene lists it later; the others keep scene order, parent
    // before child. The inactive "Off" is absent.
    EXPECT_EQ(Only("Awake"), (std::vector<std::string>{"root", "a", "b"}));
    EXPECT_TRUE(Only("Start").empty());

    engine.Frame(0.02f);
    // Creation and enable of every object precede the first start step.
    auto firstStart = std::find(gCalls.begin(), gCalls.end(), "root:Start");
    ASSERT_NE(firstStart, gCalls.end());
    for (auto it = firstStart; it != gCalls.end(); ++it) EXPECT_FALSE(it->ends_with(":Awake"));
    EXPECT_EQ(Only("Start"), (std::vector<std::string>{"root", "a", "b"}));

    // Start once, before the first fixed and per-frame step.
    std::vector<std::string> a;
    for (auto& c : gCalls)
        if (c.starts_with("a:")) a.push_back(c);
    // A frame as long as the physics step holds one FixedUpdate, and it comes before Update.
    EXPECT_EQ(a, (std::vector<std::string>{"a:Awake", "a:OnEnable", "a:Start", "a:FixedUpdate",
                                           "a:Update", "a:LateUpdate"}));
    engine.Frame(0.02f);
    // Still the three from the first frame: nothing is started twice.
    EXPECT_EQ(Only("Start").size(), 3u);

    // An inactive object is created only when first activated.
    gCalls.clear();
    // Activation runs Awake and OnEnable at once, within the call; Start waits for the next frame.
    engine.Find("Off")->SetActive(true);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"off:Awake", "off:OnEnable"}));
    engine.Frame(0.02f);
    EXPECT_EQ(Only("Start"), (std::vector<std::string>{"off"}));
}

TEST_F(LifecycleTest, DestructionWaitsForTheEndOfTheFrame) {
    GameObject* a = engine.CreateGameObject("A");
    a->AddComponent<Recorder>()->label = "a";
    auto* b = engine.CreateGameObject("B")->AddComponent<Recorder>();
    b->label = "b";
    b->destroySelfInUpdate = true;
    // The frame frees the component behind `b`, so only this reference may be asked afterwards: it
    // turns false once its object is gone.
    Ref<GameObject> bRef = &b->gameObject();
    engine.Frame(0.02f);
    // B asked to be destroyed in Update, yet its LateUpdate is skipped and it is gone only
    // after the frame; the other object runs every step.
    EXPECT_TRUE(std::find(gCalls.begin(), gCalls.end(), "b:LateUpdate") == gCalls.end());
    // Being the very last entry, it also comes after the LateUpdate of the other object.
    EXPECT_EQ(gCalls.back(), "b:OnDestroy");
    EXPECT_FALSE(bRef);
    EXPECT_EQ(engine.objectCount(), 1u);
}

TEST_F(LifecycleTest, LoneComponentsAndWholeObjectsAreFreedAndNeverCalledAgain) {
    GameObject* a = engine.CreateGameObject("A");
    a->AddComponent<Recorder>()->label = "a1";
    auto* a2 = a->AddComponent<Recorder>();
    a2->label = "a2";
    auto* early = a->AddComponent<Early>();
    early->label = "early";
    auto* unlisted = a->AddComponent<UnlistedCallsBase>();
    GameObject* b = engine.CreateGameObject("B");
    auto* b1 = b->AddComponent<Recorder>();
    b1->label = "b1";
    engine.Frame(0.02f);

    // Components of different execution orders, and one of a type never registered, alone.
    Ref<Component> gone[] = {a2, early, unlisted};
    engine.Destroy(a2);
    engine.Destroy(early);
    engine.Destroy(unlisted);
    // A component and then its whole object, in one frame.
    engine.Destroy(b1);
    // `b1` is now pending twice, by itself and through its object, and must still be freed only
    // once.
    engine.Destroy(b);
    // Still allowed after Destroy: the object lives until the end of the coming frame.
    Ref<GameObject> bRef = b;
    engine.Frame(0.02f);
    for (const Ref<Component>& r : gone) EXPECT_FALSE(r);
    EXPECT_FALSE(bRef);
    EXPECT_EQ(a->GetComponents<Recorder>().size(), 1u);
    // Counts components of every type, so it also shows that the unregistered one is gone, which
    // the Recorder query above cannot.
    EXPECT_EQ(a->components().size(), 1u);

    gCalls.clear();
    // A frame after the removal would reach a freed component if it were still in a step list.
    engine.Frame(0.02f);
    EXPECT_EQ(Only("Update"), (std::vector<std::string>{"a1"}));
    EXPECT_EQ(Only("LateUpdate"), (std::vector<std::string>{"a1"}));
}

TEST_F(LifecycleTest, DelayedDestroyCountsScaledTime) {
    GameObject* a = engine.CreateGameObject("A");
    Ref<GameObject> ref = a;
    engine.Destroy(a, 1.0f);
    engine.time().SetTimeScale(0.5f);
    // Ten frames of 0.1 s at half speed are 0.5 s, short of the 1 s delay. The eleven below bring
    // it to 21 x 0.05 = 1.05 s, one frame past the deadline so that rounding in the sum does not
    // matter.
    engine.RunFrames(10, 0.1f);  // 0.5 s of game time
    EXPECT_TRUE(ref);
    engine.RunFrames(11, 0.1f);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, AnObjectWithADelayedDestroyPendingIsDestroyedOnceOnUnload) {
    GameObject* a = engine.CreateGameObject("A");
    a->AddComponent<Recorder>()->label = "a";
    engine.Frame(0.02f);
    engine.Destroy(a, 5.0f);
    engine.Destroy(a, 1.0f);  // the earlier deadline stands
    gCalls.clear();
    // Acts at once, with no frame in between. Two delayed requests and the unload must add up to a
    // single OnDestroy.
    engine.UnloadScene();
    EXPECT_EQ(Only("OnDestroy"), (std::vector<std::string>{"a"}));
}

TEST_F(LifecycleTest, ObjectsMadeDuringStartStartBeforeTheirFirstUpdate) {
    auto* r = engine.CreateGameObject("A")->AddComponent<Recorder>();
    r->spawnInStart = true;
    engine.Frame(0.02f);
    auto start = std::find(gCalls.begin(), gCalls.end(), "spawned:Start");
    auto update = std::find(gCalls.begin(), gCalls.end(), "spawned:Update");
    ASSERT_NE(start, gCalls.end());
    EXPECT_LT(start, update);
}

TEST_F(LifecycleTest, ObjectsMadeDuringAStepStartBeforeAnyOfTheirOwnSteps) {
    // Awake and OnEnable run inside the spawning hook. Nothing more follows in that frame; the
    // second one brings Start and then one round of all four steps.
    const std::vector<std::string> fromTheNextFrame = {
        "Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate", "OnGUI"};
    struct Case {
        const char* hook;
        std::vector<std::string> calls;  // of the new object over two frames
    };
    const Case cases[] = {
        // Started right after the physics step, so it takes part in this frame's updates.
        {"FixedUpdate",
         {"Awake", "OnEnable", "Start", "Update", "LateUpdate", "OnGUI", "FixedUpdate", "Update",
          "LateUpdate", "OnGUI"}},
        {"Update", fromTheNextFrame},
        {"LateUpdate", fromTheNextFrame},
        {"OnGUI", fromTheNextFrame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hook);
        // A world of its own for each case, so spawners from earlier cases do not add calls.
        Engine world;
        world.CreateGameObject("spawner")->AddComponent<Spawner>()->spawnIn = c.hook;
        gCalls.clear();
        world.RunFrames(2, 0.02f);
        EXPECT_EQ(CallsOf("new"), c.calls);
    }
}

TEST_F(LifecycleTest, HookOverridesThatCallTheBaseVersionKeepBeingCalled) {
    // Each entry makes the component by a different route, and all must end with the hooks still
    // being called.
    struct Case {
        const char* path;
        std::function<CallsBase*(Engine&)> make;
    };
    const Case cases[] = {
        {"AddComponent<T>",
         [](Engine& e) { return e.CreateGameObject("o")->AddComponent<CallsBase>(); }},
        {"AddComponent(type)",
         [](Engine& e) {
             // The untyped AddComponent takes the registry's entry and returns the base type,
             // hence the cast.
             auto* type = TypeRegistry::Get().Find<CallsBase>();
             return static_cast<CallsBase*>(e.CreateGameObject("o")->AddComponent(*type));
         }},
        {"scene",
         [](Engine& e) {
             e.BuildScene(
                 nlohmann::json::parse(
                     R"({"objects": [{"name": "o", "components": [{"type": "CallsBase"}]}]})"),
                 "test");
             return e.Find("o")->GetComponent<CallsBase>();
         }},
        {"clone",
         [](Engine& e) {
             GameObject* source = e.CreateGameObject("source");
             source->AddComponent<CallsBase>();
             // The source stays in the world and is stepped as well, but each component counts for
             // itself; the clone's counters are the ones checked.
             return e.Instantiate(*source, {})->GetComponent<CallsBase>();
         }},
        {"AttachComponent, unregistered type",
         [](Engine& e) {
             auto owned = std::make_unique<UnlistedCallsBase>();
             // Taken before the ownership moves into the engine, which keeps the component alive
             // while the counters are read.
             CallsBase* c = owned.get();
             e.CreateGameObject("o")->AttachComponent(std::move(owned));
             return c;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Engine world;
        CallsBase* counter = c.make(world);
        ASSERT_NE(counter, nullptr);
        world.RunFrames(4, 0.02f);  // one physics step a frame
        EXPECT_EQ(counter->fixed, 4);
        EXPECT_EQ(counter->update, 4);
        EXPECT_EQ(counter->late, 4);
        EXPECT_EQ(counter->gui, 4);
    }
}

TEST_F(LifecycleTest, DisablingAComponentStopsItsStepsAndReenableDoesNotStartAgain) {
    auto* r = engine.CreateGameObject("A")->AddComponent<Recorder>();
    engine.Frame(0.02f);
    gCalls.clear();
    r->SetEnabled(false);
    engine.Frame(0.02f);
    // One entry for the whole frame: OnDisable ran and no step followed.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r:OnDisable"}));
    gCalls.clear();
    r->SetEnabled(true);
    engine.Frame(0.02f);
    // Enabling again repeats OnEnable but neither Awake nor Start.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r:OnEnable", "r:FixedUpdate", "r:Update",
                                                "r:LateUpdate"}));
}

TEST_F(LifecycleTest, MainThreadQueueRunsPostedWorkBeforeTheFrameSteps) {
    engine.CreateGameObject("A")->AddComponent<Recorder>();
    // The join makes sure the post has been made before the frame. As the list is cleared after
    // it, "posted" can only come from the frame itself, on the thread that runs it.
    std::thread worker([] { MainThreadQueue::Global().Post([] { gCalls.push_back("posted"); }); });
    worker.join();
    gCalls.clear();
    engine.Frame(0.02f);
    ASSERT_FALSE(gCalls.empty());
    EXPECT_EQ(gCalls.front(), "posted");
}

TEST_F(LifecycleTest, SceneChangeHappensAtTheEndOfTheFrame) {
    auto* r = engine.CreateGameObject("A")->AddComponent<Recorder>();
    engine.Frame(0.02f);
    gCalls.clear();
    engine.LoadScene("does-not-exist");
    // The request alone changes nothing yet, so `r` may still be used until the next frame has
    // run.
    EXPECT_TRUE(r->gameObject().activeInHierarchy());
    engine.Frame(0.02f);
    EXPECT_EQ(gCalls.back(), "r:OnDestroy");
    // The old scene goes even though the requested one does not exist, which leaves the engine
    // empty.
    EXPECT_EQ(engine.objectCount(), 0u);
}

}  // namespace
}  // namespace tw
