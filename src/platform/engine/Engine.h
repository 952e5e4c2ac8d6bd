#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Assets.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Time.h"

namespace tw {

class Engine;

// A subsystem that takes part in the frame (physics, input, rendering data).
class EngineService {
public:
    virtual ~EngineService() = default;
    // Called after every component's FixedUpdate of a step: the physics world steps here
    // and delivers its contact callbacks.
    virtual void FixedStep(Engine& /*engine*/, float /*dt*/) {}
    // Before the scene's objects are destroyed on a scene change or shutdown.
    virtual void SceneUnloading(Engine& /*engine*/) {}
};

// One running game world: its objects, time, and the frame loop that drives them.
// The backend (window or headless) calls Frame() once per rendered frame.
class Engine {
public:
    explicit Engine(std::shared_ptr<Assets> assets = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Assets& assets() { return *assets_; }

    // An empty active object at the top level (or under `parent`).
    GameObject* CreateGameObject(std::string name, GameObject* parent = nullptr);
    // Clones a template or a live object. Creation and enable steps of the clone run before
    // this returns (when it is active); its start step runs before its first update.
    GameObject* Instantiate(const Template& source, Vec3 position, float rotation = 0,
                            GameObject* parent = nullptr);
    GameObject* Instantiate(const Template& source, GameObject* parent = nullptr);
    GameObject* Instantiate(const GameObject& source, Vec3 position, float rotation = 0,
                            GameObject* parent = nullptr);
    // Destroys an object (with its subtree) or a component at the end of this frame, or
    // `delay` seconds of scaled time later.
    void Destroy(GameObject* object, float delay = 0);
    void Destroy(Component* component, float delay = 0);

    // Top-level object by name, or a '/'-path from one.
    GameObject* Find(std::string_view path) const;
    template <class T>
    T* FindObjectOfType() const {
        for (auto& o : objects_)
            if (o && !o->destroying() && o->activeInHierarchy())
                if (T* c = o->GetComponent<T>()) return c;
        return nullptr;
    }
    std::vector<GameObject*> RootObjects() const;
    size_t objectCount() const;
    // Grows whenever a walk of the live objects could find something else: an object or
    // component made, destroyed or freed, one switched on or off, a transform given another
    // parent. A search over the hierarchy (the main camera) keeps its answer until then.
    uint64_t hierarchyVersion() const { return hierarchyVersion_; }

    // Builds the named scene from assets/scenes/<name>.json now: every object is created
    // and gets its creation step (lowest execution order first) before any start step.
    bool LoadSceneNow(std::string_view name);
    // Replaces the current scene at the end of this frame.
    void LoadScene(std::string_view name);
    const std::string& sceneName() const { return sceneName_; }
    // Builds a scene from its JSON form into the running world (tests, tools).
    bool BuildScene(const nlohmann::json& scene, std::string_view fileName);

    // One frame of `unscaledDt` real seconds: queued main-thread work, start steps, fixed
    // steps, Update, LateUpdate, OnGUI, then destruction and any scene change.
    void Frame(float unscaledDt);
    // Convenience for tests and headless runs.
    void RunFrames(int frames, float unscaledDt);

    // Ends the game loop after this frame.
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    template <class S>
    S* GetService() const {
        const size_t slot = ServiceSlot<S>();
        return slot < services_.size() ? static_cast<S*>(services_[slot]) : nullptr;
    }
    template <class S, class... Args>
    S& GetOrAddService(Args&&... args) {
        if (S* s = GetService<S>()) return *s;
        auto owned = std::make_unique<S>(std::forward<Args>(args)...);
        S& ref = *owned;
        const size_t slot = ServiceSlot<S>();
        if (slot >= services_.size()) services_.resize(slot + 1, nullptr);
        services_[slot] = &ref;
        ownedServices_.emplace_back(slot, std::move(owned));
        serviceOrder_.push_back(&ref);
        return ref;
    }

    // Calls `fn` on each component of `object` that is live, created and enabled: how
    // services deliver callbacks such as contacts. Safe if `fn` changes the object. Start
    // steps still due run first, so a component made in this physics step is started.
    void ForEachReceiver(GameObject& object, const std::function<void(Component&)>& fn);

    // Destroys every object now (scene change, shutdown).
    void UnloadScene();

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    struct Pending {
        std::weak_ptr<char> life;
        GameObject* object = nullptr;
        Component* component = nullptr;
        float delay = 0;
    };

    void Adopt(ObjectList& created);
    void Register(Component* component);
    void ActivateTree(GameObject& root);
    void Awaken(Component& c);
    void Enable(Component& c);
    void Disable(Component& c);
    void RunStarts();
    template <class Fn>
    void Dispatch(StepHook hook, Fn&& fn);
    void ProcessDestroys(float dt);
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    // Marks a component destroyed and remembers its dispatch lists for Compact.
    void MarkDestroying(Component& c);
    void Compact();
    void HierarchyChanged() { ++hierarchyVersion_; }

    std::shared_ptr<Assets> assets_;
    Time time_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    // Components in dispatch order, one list per per-step hook (fixed step, update, late
    // update, GUI) and one bucket per execution order. A component is only in the lists of
    // the hooks its type overrides.
    static constexpr int kHooks = 4;
    std::map<int, std::vector<Component*>> buckets_[kHooks];
    std::vector<Component*> unstarted_;
    // Counts creations and switch-ons; start steps look again only when it moved.
    uint64_t startEpoch_ = 1;
    uint64_t startsSeenAt_ = 0;
    std::vector<Pending> pendingDestroy_;
    // Each service type has a slot of its own, the same in every engine, numbered as the
    // types are first asked for: a lookup is an index, where game code asks every frame.
    static size_t NextServiceSlot();
    template <class S>
    static size_t ServiceSlot() {
        static const size_t slot = NextServiceSlot();
        return slot;
    }
    std::vector<EngineService*> services_;  // by slot; null where none
    std::vector<std::pair<size_t, std::unique_ptr<EngineService>>> ownedServices_;
    std::vector<EngineService*> serviceOrder_;
    std::string sceneName_;
    std::string nextScene_;
    bool quitRequested_ = false;
    bool needsCompact_ = false;
    // What the next compaction walks: the dispatch lists holding a destroyed component, the
    // objects that lost a component of their own, and whether whole objects wait to be freed.
    std::vector<std::vector<Component*>*> listsToCompact_;
    std::vector<GameObject*> lonelyDestroyed_;
    bool objectsToFree_ = false;
    bool compactAllLists_ = false;
    uint64_t hierarchyVersion_ = 0;
};

}  // namespace tw
