/*
 * Runs the game loop over a tree of objects and their components, from creation to the freeing of
 * memory. New objects enter through Adopt, which files each component by step hook and execution
 * order. They are then awakened and enabled, and RunStarts gives them their start step before
 * Dispatch calls their frame hooks. Destruction has two phases: Destroy queues a request, and
 * ProcessDestroys or UnloadScene later runs the hooks and lets Compact free the memory. The flags
 * on_, awakened_, started_ and destroying_ carry a component's state between these steps, so their
 * order matters.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <unordered_set>

#include "platform/engine/Component.h"
#include "platform/engine/Debug.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Reflection.h"

namespace tw {

namespace {

// A component without type data counts as order 0. Register and MarkDestroying both use this value
// as the bucket key, so it should not change during a component's life.
int OrderOf(const Component& c) {
    return c.type() ? c.type()->executionOrder : 0;
}

// Parents come before their children, depth first: a root A with children B and C, where B has a
// child D, gives A, B, D, C.
void CollectTree(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (Transform* child : root.transform().children()) CollectTree(child->gameObject(), out);
}

}  // namespace

// A null assets pointer gets a fresh Assets on the "assets" folder. The queue that Frame drains is
// bound to the constructing thread, so build the engine on the thread that will run the frames.
Engine::Engine(std::shared_ptr<Assets> assets)
    : assets_(assets ? std::move(assets) : std::make_shared<Assets>("assets")) {
    MainThreadQueue::Global().BindToCurrentThread();
}

Engine::~Engine() {
    UnloadScene();
    // Services go in reverse order of their creation, each no longer found once it goes.
    while (!ownedServices_.empty()) {
        // Taken out of the list, its slot and the call order before it is freed, so a service
        // destructor that looks around finds only the services created before its own.
        auto [slot, service] = std::move(ownedServices_.back());
        ownedServices_.pop_back();
        services_[slot] = nullptr;
        std::erase(serviceOrder_, service.get());
        service.reset();
    }
}

// Each call hands out a new number, shared by all engines in the process. A caller that wants the
// same slot again has to keep the number it got.
size_t Engine::NextServiceSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

// ---- creation ------------------------------------------------------------------------

void Engine::Register(Component* component) {
    // One component can sit in several lists, one for each bit set in hooks_. It is listed even
    // while inactive, because Dispatch checks its state at each call.
    int order = OrderOf(*component);
    for (int hook = 0; hook < kHooks; ++hook)
        if (component->hooks_ & (1u << hook)) buckets_[hook][order].push_back(component);
    unstarted_.push_back(component);
    // Moves the epoch past the value RunStarts last saw, which makes it scan the waiting
    // components again.
    ++startEpoch_;
    HierarchyChanged();
}

// Takes over ownership and empties the list, whose pointers are null after the move. It runs no
// creation steps; the caller does that once everything is registered.
void Engine::Adopt(ObjectList& created) {
    for (auto& o : created) {
        o->engine_ = this;
        for (auto& c : o->components_) Register(c.get());
        objects_.push_back(std::move(o));
    }
    created.clear();
    HierarchyChanged();
}

void Engine::Awaken(Component& c) {
    if (c.awakened_ || c.destroying_) return;
    // Set before the call, so an Awake that leads back here does not run a second time.
    c.awakened_ = true;
    c.Awake();
}

// Turns a component on only if it is off, enabled, awakened, not being destroyed and on an active
// object. Otherwise it is left as it is, so callers may call this without checking first.
void Engine::Enable(Component& c) {
    HierarchyChanged();
    if (c.on_ || !c.enabled_ || !c.awakened_ || c.destroying_ ||
        !c.gameObject_->activeInHierarchy())
        return;
    c.on_ = true;
    // A component that was waiting for its start step may be ready now, so RunStarts has to look
    // again.
    ++startEpoch_;
    c.OnEnable();
}

void Engine::Disable(Component& c) {
    HierarchyChanged();
    // OnDisable answers an earlier OnEnable: a component that was never turned on, or is already
    // off, gets no call.
    if (!c.on_) return;
    c.on_ = false;
    c.OnDisable();
}

// Both the tree and each component list are copied first, because the creation steps may add
// children or components while the loops run. Whether an object is active is checked when its turn
// comes, so an earlier Awake can still switch a later object off.
void Engine::ActivateTree(GameObject& root) {
    std::vector<GameObject*> tree;
    CollectTree(root, tree);
    for (GameObject* o : tree) {
        if (!o->activeInHierarchy() || o->destroying()) continue;
        std::vector<Component*> list;
        for (auto& c : o->components_) list.push_back(c.get());
        for (Component* c : list) {
            Awaken(*c);
            Enable(*c);
        }
    }
}

GameObject* Engine::CreateGameObject(std::string name, GameObject* parent) {
    auto owned = std::make_unique<GameObject>(std::move(name));
    GameObject* object = owned.get();
    object->engine_ = this;
    objects_.push_back(std::move(owned));
    HierarchyChanged();
    if (parent) object->transform().SetParent(&parent->transform(), false);
    return object;
}

GameObject* Engine::Instantiate(const Template& source, Vec3 position, float rotation,
                                GameObject* parent) {
    return Instantiate(source.root(), position, rotation, parent);
}

// Reads the template root's own pose as relative to the parent and turns it into a world pose for
// the overload below. For example, a template rotation of 30 under a parent turned by 90 gives
// 120. Without a parent the pose is used as it stands.
GameObject* Engine::Instantiate(const Template& source, GameObject* parent) {
    const Transform& t = source.root().transform();
    Vec3 position = t.localPosition();
    float rotation = t.localRotation();
    if (parent) {
        position = parent->transform().TransformPoint(position);
        rotation += parent->transform().rotation();
    }
    return Instantiate(source.root(), position, rotation, parent);
}

GameObject* Engine::Instantiate(const GameObject& source, Vec3 position, float rotation,
                                GameObject* parent) {
    ObjectList created;
    CloneMap map;
    GameObject* root = ObjectFactory::Clone(source, created, map);
    for (auto& o : created) o->engine_ = this;
    // Placed before anything runs, so creation steps see the final pose.
    if (parent) root->transform().SetParent(&parent->transform(), false);
    root->transform().SetPosition(position);
    root->transform().SetRotation(rotation);
    // Registered before activation, so an Awake in the new tree already finds its objects in the
    // engine. Under an inactive parent ActivateTree skips them, and they wait without having been
    // awakened.
    Adopt(created);
    ActivateTree(*root);
    return root;
}

// ---- scenes --------------------------------------------------------------------------

bool Engine::BuildScene(const nlohmann::json& scene, std::string_view fileName) {
    LoadContext ctx(std::string(fileName), assets_.get());
    const nlohmann::json* list = nullptr;
    if (scene.is_object() && scene.contains("objects") && scene["objects"].is_array())
        list = &scene["objects"];
    if (!list) {
        ctx.Error("", "a scene needs an \"objects\" list");
        return false;
    }
    ObjectList created;
    std::vector<GameObject*> roots;
    for (const nlohmann::json& def : *list) {
        if (GameObject* o = ObjectFactory::Build(def, ctx, created, nullptr)) {
            ctx.AddSceneObject(o);
            roots.push_back(o);
        }
    }
    // Waits until the loop is over, so the deferred work can reach objects that come later in the
    // list than the one that asked for it.
    ctx.RunDeferred();
    assets_->CountErrors(ctx.errorCount());
    for (auto& o : created) o->engine_ = this;
    Adopt(created);

    // Every object exists before the first creation step; creation runs lowest execution
    // order first, so the game root registers before anything asks for it.
    std::vector<Component*> all;
    // Activity is judged here, before any Awake. An object that an earlier Awake switches off is
    // still awakened below, but Enable then leaves it off.
    for (GameObject* root : roots) {
        std::vector<GameObject*> tree;
        CollectTree(*root, tree);
        for (GameObject* o : tree)
            if (o->activeInHierarchy())
                for (auto& c : o->components_) all.push_back(c.get());
    }
    // Stable, so components of equal order keep the tree order: with orders 0, -5, 0 the second
    // goes first and the other two stay as they were.
    std::stable_sort(all.begin(), all.end(),
                     [](Component* a, Component* b) { return OrderOf(*a) < OrderOf(*b); });
    for (Component* c : all) {
        Awaken(*c);
        Enable(*c);
    }
    return ctx.errorCount() == 0;
}

// The old scene goes before the new file is read. If reading fails, the engine is left without the
// old scene and sceneName_ already holds the new name.
bool Engine::LoadSceneNow(std::string_view name) {
    UnloadScene();
    sceneName_ = std::string(name);
    std::string asset = "scenes/" + sceneName_;
    auto json = assets_->ReadJson(asset);
    if (!json) {
        assets_->CountErrors(1);
        return false;
    }
    Debug::Log("Loading scene " + sceneName_ + ".");
    return BuildScene(*json, assets_->PathOf(asset).string());
}

// Only notes the name; Frame makes the switch at its end. The last call in a frame wins, and an
// empty name cancels an earlier request.
void Engine::LoadScene(std::string_view name) {
    nextScene_ = std::string(name);
}

// Destroys through the same path as normal requests but ignores the remaining delays. It frees
// objects and shrinks the lists Dispatch walks, so it belongs between dispatches.
void Engine::UnloadScene() {
    std::vector<GameObject*> roots = RootObjects();
    for (GameObject* root : roots) DestroyNow(*root);
    // Destruction hooks may have scheduled more; nothing of the old scene survives.
    for (int guard = 0; guard < 8 && !pendingDestroy_.empty(); ++guard) {
        auto pending = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (Pending& p : pending) {
            if (p.life.expired()) continue;
            if (p.object) DestroyNow(*p.object);
            if (p.component) DestroyComponentNow(*p.component);
        }
    }
    pendingDestroy_.clear();
    // Called after the destruction hooks but before Compact, while the memory of the objects just
    // destroyed is still there for services that hold pointers to them.
    for (EngineService* s : serviceOrder_) s->SceneUnloading(*this);
    Compact();
}

// "Canvas/Panel/Title" looks for a root called "Canvas", then for "Panel/Title" below it. The
// first live root with that name decides: if the rest is not found there, the result is null and
// later roots of the same name are not tried.
GameObject* Engine::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& o : objects_) {
        if (!o || o->destroying() || o->transform().parent() || o->name() != first) continue;
        if (slash == std::string_view::npos) return o.get();
        Transform* t = o->transform().Find(path.substr(slash + 1));
        return t ? &t->gameObject() : nullptr;
    }
    return nullptr;
}

std::vector<GameObject*> Engine::RootObjects() const {
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
        if (o && !o->transform().parent() && !o->destroying()) roots.push_back(o.get());
    return roots;
}

size_t Engine::objectCount() const {
    size_t n = 0;
    for (auto& o : objects_)
        if (o && !o->destroying()) ++n;
    return n;
}

// ---- the frame -----------------------------------------------------------------------

void Engine::RunStarts() {
    // Nothing created or switched on since the last look: the waiting ones (switched-off
    // saws, hidden screens) still wait, so skip scanning them.
    if (startEpoch_ == startsSeenAt_) return;
    // Start steps may create objects whose start must also run before the next update.
    for (int pass = 0; pass < 16 && !unstarted_.empty(); ++pass) {
        // Noted before the start steps run. Whatever they create or enable moves startEpoch_ on
        // again, so a later call still looks even if the pass limit ends this one.
        startsSeenAt_ = startEpoch_;
        std::vector<Component*> ready;
        std::vector<Component*> waiting;
        for (Component* c : unstarted_) {
            if (c->destroying_ || c->started_) continue;
            if (c->awakened_ && c->isActiveAndEnabled())
                ready.push_back(c);
            else
                waiting.push_back(c);
        }
        // Replaced before any start step runs, because Register appends to unstarted_ while those
        // steps create objects.
        unstarted_ = std::move(waiting);
        if (ready.empty()) return;
        std::stable_sort(ready.begin(), ready.end(),
                         [](Component* a, Component* b) { return OrderOf(*a) < OrderOf(*b); });
        for (Component* c : ready) {
            // An earlier start step may have disabled or destroyed this one.
            if (c->destroying_ || !c->isActiveAndEnabled()) {
                // Back to the waiting list; turning it on again later moves the epoch, and it gets
                // its start step then.
                if (!c->destroying_) unstarted_.push_back(c);
                continue;
            }
            c->started_ = true;
            c->Start();
        }
    }
}

template <class Fn>
void Engine::Dispatch(StepHook hook, Fn&& fn) {
    // Turns the hook's single bit into the bucket index that Register used: a value of 4 is bit 2,
    // so bucket 2. A value with several bits set would reach only the lowest one.
    for (auto& [order, list] : buckets_[std::countr_zero(static_cast<unsigned>(hook))]) {
        // Indexed: a hook may add components (appended, and not started yet).
        for (size_t i = 0; i < list.size(); ++i) {
            Component* c = list[i];
            // Checked just before each call, so a component that an earlier one disabled or
            // destroyed misses this round already.
            if (!c->started_ || c->destroying_ || !c->enabled_) continue;
            const GameObject& o = *c->gameObject_;
            if (!o.activeInHierarchy() || o.destroying()) continue;
            fn(*c);
        }
    }
}

// Advances one frame: queued work, start steps, fixed steps, update hooks, destruction, then a
// scene change. A negative time counts as zero. The cap applies before the time scale: with a
// maximum of 0.1 and a scale of 0.5, a stall of 0.3 gives a deltaTime of 0.05, while unscaledTime_
// grows by the full 0.3.
void Engine::Frame(float unscaledDt) {
    if (unscaledDt < 0) unscaledDt = 0;
    time_.unscaledDeltaTime_ = unscaledDt;
    time_.unscaledTime_ += unscaledDt;
    float capped = std::min(unscaledDt, time_.maximumDeltaTime_);
    time_.deltaTime_ = capped * time_.timeScale_;
    time_.time_ += time_.deltaTime_;

    MainThreadQueue::Global().Drain();
    RunStarts();

    time_.accumulator_ += time_.deltaTime_;
    const double step = time_.fixedDeltaTime_;
    int steps = 0;
    // With a step of 0.02, a deltaTime of 0.05 runs two steps and carries 0.01 over to the next
    // frame. The small tolerance lets a sum that rounding left just short of a step still count.
    // That can push the accumulator slightly below zero, which is reset after the loop.
    while (time_.accumulator_ + 1e-9 >= step) {
        // Reached only when one more step is due after the limit. With a limit of 5 and a step of
        // 0.02, a backlog of 0.15 runs five steps and drops the remaining 0.05.
        if (steps == time_.maxStepsPerFrame_) {
            // A long stall: drop the backlog rather than spiral into ever longer frames.
            time_.accumulator_ = 0;
            break;
        }
        time_.accumulator_ -= step;
        ++steps;
        time_.inFixedStep_ = true;
        Dispatch(kFixedUpdateHook, [](Component& c) { c.FixedUpdate(); });
        // Services step after every FixedUpdate of this step, so they see what the components have
        // just set.
        for (EngineService* s : serviceOrder_) s->FixedStep(*this, time_.fixedDeltaTime_);
        time_.inFixedStep_ = false;
        // Objects made during this step get their start step before the next one, with
        // inFixedStep_ already cleared.
        RunStarts();
    }
    if (time_.accumulator_ < 0) time_.accumulator_ = 0;

    RunStarts();
    Dispatch(kUpdateHook, [](Component& c) { c.Update(); });
    Dispatch(kLateUpdateHook, [](Component& c) { c.LateUpdate(); });
    Dispatch(kOnGUIHook, [](Component& c) { c.OnGUI(); });

    // Uses scaled time, so delayed destruction stands still while the time scale is zero.
    ProcessDestroys(time_.deltaTime_);
    ++time_.frameCount_;

    if (!nextScene_.empty()) {
        // Emptied before loading, so a LoadScene call made by the new scene's creation steps is
        // kept for the end of the next frame.
        std::string next = std::move(nextScene_);
        nextScene_.clear();
        LoadSceneNow(next);
    }
}

void Engine::RunFrames(int frames, float unscaledDt) {
    for (int i = 0; i < frames && !quitRequested_; ++i) Frame(unscaledDt);
}

// Works on a copy with life tokens, since a receiver may add, remove or free components. An
// inactive or dying object ends the whole round; an unfit component is only skipped.
void Engine::ForEachReceiver(GameObject& object, const std::function<void(Component&)>& fn) {
    std::vector<std::pair<Component*, std::weak_ptr<char>>> list;
    for (auto& c : object.components_) list.emplace_back(c.get(), c->LifeToken());
    for (auto& [c, life] : list) {
        if (life.expired() || !c->awakened_ || c->destroying_ || !c->enabled_) continue;
        if (!object.activeInHierarchy() || object.destroying()) return;
        if (!c->started_) {
            // Made in this physics step and already touching something: the start steps
            // due after the step run now instead, in their usual order, and see frame time.
            bool inFixedStep = time_.inFixedStep_;
            time_.inFixedStep_ = false;
            RunStarts();
            time_.inFixedStep_ = inFixedStep;
            // A start step may have switched it, or its object, off or destroyed it.
            if (life.expired() || !c->started_ || c->destroying_ || !c->enabled_) continue;
            if (!object.activeInHierarchy() || object.destroying()) return;
        }
        fn(*c);
    }
}

// ---- destruction ---------------------------------------------------------------------

void Engine::Destroy(GameObject* object, float delay) {
    if (!object || object->engine_ != this || object->destroying_) return;
    if (delay > 0) {
        // Asked again (effects ask every frame): the earliest deadline stands.
        for (Pending& p : pendingDestroy_)
            if (p.object == object && !p.life.expired()) {
                // With 2 seconds left, a request for 0.5 shortens the wait to 0.5, and a request
                // for 5 changes nothing.
                p.delay = std::min(p.delay, delay);
                return;
            }
    }
    Pending p;
    p.life = object->LifeToken();
    p.object = object;
    p.delay = delay;
    pendingDestroy_.push_back(std::move(p));
    // An immediate request marks the whole tree now, so Dispatch and Find skip it for the rest of
    // the frame. The hooks and the freeing still wait for ProcessDestroys or UnloadScene.
    if (delay <= 0) {
        std::vector<GameObject*> tree;
        CollectTree(*object, tree);
        for (GameObject* o : tree) o->destroying_ = true;
    }
}

// Unlike an object, the component is not marked here and keeps getting its hooks until the request
// is processed. Repeated requests may queue up; DestroyComponentNow ignores those after the first.
void Engine::Destroy(Component* component, float delay) {
    if (!component || component->destroying_ || !component->gameObject_ ||
        component->gameObject_->engine_ != this)
        return;
    Pending p;
    p.life = component->LifeToken();
    p.component = component;
    p.delay = delay;
    pendingDestroy_.push_back(std::move(p));
}

void Engine::ProcessDestroys(float dt) {
    for (int guard = 0; guard < 8 && !pendingDestroy_.empty(); ++guard) {
        // Most frames only count the delays down: sort out the list only when one is due.
        bool anyDue = false;
        for (Pending& p : pendingDestroy_) {
            // Counted down in the first round only, or extra rounds would take the frame time off
            // again. A delay of 0.05 at 0.02 a frame goes 0.03, 0.01, -0.01 and falls due at the
            // third countdown.
            if (p.delay > 0 && guard == 0) p.delay -= dt;
            anyDue = anyDue || p.delay <= 0;
        }
        if (!anyDue) break;
        std::vector<Pending> due;
        std::vector<Pending> later;
        for (Pending& p : pendingDestroy_) {
            if (p.life.expired()) continue;
            if (p.delay > 0)
                later.push_back(std::move(p));
            else
                due.push_back(std::move(p));
        }
        // Put back before the hooks run, because they may call Destroy and append to this list.
        pendingDestroy_ = std::move(later);
        if (due.empty()) break;
        for (Pending& p : due) {
            if (p.life.expired()) continue;
            if (p.object)
                DestroyNow(*p.object);
            else if (p.component)
                DestroyComponentNow(*p.component);
        }
        Compact();
        // Only what the destruction hooks asked for runs again in this frame.
        bool anyImmediate = false;
        for (Pending& p : pendingDestroy_) anyImmediate = anyImmediate || p.delay <= 0;
        if (!anyImmediate) break;
    }
}

void Engine::DestroyNow(GameObject& object) {
    // Already destroyed (and waiting to be freed): a delayed request for it may still be due.
    if (object.engine_ != this) return;
    std::vector<GameObject*> tree;
    CollectTree(object, tree);
    // Marking, disabling and OnDestroy each pass over the whole tree in turn, so by the first
    // OnDestroy every component in it has been through Disable.
    for (GameObject* o : tree) o->destroying_ = true;
    for (GameObject* o : tree)
        for (auto& c : o->components_) Disable(*c);
    for (GameObject* o : tree)
        for (auto& c : o->components_) {
            MarkDestroying(*c);
            if (c->awakened_) c->OnDestroy();
        }
    if (Transform* parent = object.transform().parent())
        std::erase(parent->children_, &object.transform());
    object.transform().parent_ = nullptr;
    object.transform().MarkWorldDirty();
    // Cleared last, so the hooks above can still reach the engine. Compact frees an object only
    // when this is null and destroying_ is set; one that is merely marked by Destroy still has its
    // hooks to come and must stay.
    for (GameObject* o : tree) o->engine_ = nullptr;  // freed at the next compaction
    needsCompact_ = true;
    objectsToFree_ = true;
    HierarchyChanged();
}

void Engine::DestroyComponentNow(Component& component) {
    if (component.destroying_) return;
    Disable(component);
    MarkDestroying(component);
    // Remembers the owner, so Compact can drop the component from it without searching all
    // objects.
    lonelyDestroyed_.push_back(component.gameObject_);
    if (component.awakened_) component.OnDestroy();
    needsCompact_ = true;
    HierarchyChanged();
}

void Engine::MarkDestroying(Component& c) {
    c.destroying_ = true;
    // Its dispatch lists are the ones to compact.
    for (int hook = 0; hook < kHooks; ++hook) {
        if (!(c.hooks_ & (1u << hook))) continue;
        auto it = buckets_[hook].find(OrderOf(c));
        if (it == buckets_[hook].end()) {
            compactAllLists_ = true;  // not where it was registered: look everywhere
            continue;
        }
        std::vector<Component*>* list = &it->second;
        if (std::find(listsToCompact_.begin(), listsToCompact_.end(), list) ==
            listsToCompact_.end())
            listsToCompact_.push_back(list);
    }
}

// Removes the plain pointers from the dispatch and start lists before the owners are freed; the
// other way round, the destroyed test would read freed memory.
void Engine::Compact() {
    if (!needsCompact_) return;
    needsCompact_ = false;
    HierarchyChanged();
    // Only what held something destroyed is walked: a level holds hundreds of objects, and
    // blood drops die a few at a time.
    auto destroyed = [](Component* c) { return c->destroying_; };
    if (compactAllLists_) {
        for (auto& hook : buckets_)
            for (auto& [order, list] : hook) std::erase_if(list, destroyed);
    } else {
        for (std::vector<Component*>* list : listsToCompact_) std::erase_if(*list, destroyed);
    }
    listsToCompact_.clear();
    compactAllLists_ = false;
    std::erase_if(unstarted_, destroyed);
    // Lone components first, then whole objects.
    for (GameObject* o : lonelyDestroyed_)
        if (!o->destroying_) std::erase_if(o->components_, [](auto& c) { return c->destroying_; });
    // This list had to be walked before objects_ is trimmed, since it holds plain pointers to
    // objects that the next step may free.
    lonelyDestroyed_.clear();
    if (objectsToFree_)
        std::erase_if(objects_, [](auto& o) { return o->destroying_ && o->engine_ == nullptr; });
    objectsToFree_ = false;
}

}  // namespace tw
