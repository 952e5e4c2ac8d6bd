#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace tw {

class Collider2D;
struct Collision2D;
class Engine;
class Time;
struct TypeInfo;

// The per-step hooks as bits; bit i is the engine's dispatch list i.
enum StepHook : uint8_t {
    kFixedUpdateHook = 1 << 0,
    kUpdateHook = 1 << 1,
    kLateUpdateHook = 1 << 2,
    kOnGUIHook = 1 << 3,
};
inline constexpr uint8_t kAllStepHooks = 0xF;

// A behaviour on a GameObject. The engine calls the hooks below on the main thread, in
// this order of the frame: creation and enable as objects appear, start, physics steps
// and their contact callbacks, per-frame, late per-frame, overlay, and destruction at the
// end of the frame. Of the four per-step hooks it calls only those the component's type
// overrides, so a sprite or a collider costs the frame nothing. No hook may read the wall
// clock or the C random functions: use engine().time(), Clock and Random so that pausing,
// time scale and replays hold.
class Component : public Object {
public:
    ~Component() override = default;

    // Once, when the object is first active in a live scene, before any start step of the
    // scene. May look up other objects; must not rely on their creation steps having run.
    virtual void Awake() {}
    // Each time the component becomes active and enabled (right after Awake the first time).
    virtual void OnEnable() {}
    // Each time it stops being active and enabled, and before OnDestroy.
    virtual void OnDisable() {}
    // Once, before the first physics or per-frame step; every creation step has run.
    virtual void Start() {}
    // Once per fixed physics step, before the world steps; time().deltaTime() is the step.
    virtual void FixedUpdate() {}
    // After the physics step that began a contact with a non-trigger shape. The world may
    // be changed here (objects created, destroyed, deactivated).
    virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
    // After the physics step in which another shape entered this object's trigger (or this
    // object's shape entered another trigger).
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    // Once per frame; time().deltaTime() is the scaled frame time.
    virtual void Update() {}
    // Once per frame, after every Update.
    virtual void LateUpdate() {}
    // Once per frame after LateUpdate: immediate-mode overlay drawing only.
    virtual void OnGUI() {}
    // Once, at the end of the frame in which the component or its object was destroyed
    // (only if Awake ran). Other objects may already be gone.
    virtual void OnDestroy() {}

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const { return gameObject_->transform(); }
    // The engine running this component; only valid on live objects (not prototypes).
    Engine& engine() const { return *gameObject_->engine(); }
    const Time& time() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }
    // Destroyed (or about to be, at the end of this frame).
    bool destroying() const { return destroying_ || gameObject_->destroying(); }

    template <class T>
    T* GetComponent() const {
        return gameObject_->GetComponent<T>();
    }

    const TypeInfo* type() const { return type_; }

private:
    friend class GameObject;
    friend class Engine;
    friend class ObjectFactory;
    template <class T>
    friend T* ComponentCast(Component* c);

    // The registered type of exactly this component's class, or null.
    void SetType(const TypeInfo* type);

    GameObject* gameObject_ = nullptr;
    const TypeInfo* type_ = nullptr;
    uint32_t typeIndex_ = 0;  // type_'s index, 0 without one
    bool enabled_ = true;
    bool awakened_ = false;
    bool started_ = false;
    bool on_ = false;                // OnEnable ran without a matching OnDisable
    uint8_t hooks_ = kAllStepHooks;  // the dispatch lists it joins
    bool destroying_ = false;
};

namespace detail {

// For each registered type, by its index: whether its components are a T (1), are not (-1)
// or were not asked about yet (0).
template <class T>
std::vector<int8_t>& CastVerdicts() {
    static std::vector<int8_t> verdicts;
    return verdicts;
}

}  // namespace detail

// dynamic_cast<T*>(c), asked once per registered type and then remembered: objects are
// searched for their components many times a frame, and a component's registered type is
// exactly its class, so the answer is the type's. Main thread only, as all lookups are.
template <class T>
T* ComponentCast(Component* c) {
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else if constexpr (requires(Component * p) { static_cast<T*>(p); }) {
        const uint32_t index = c->typeIndex_;
        if (index == 0) return dynamic_cast<T*>(c);
        std::vector<int8_t>& verdicts = detail::CastVerdicts<T>();
        if (index >= verdicts.size()) verdicts.resize(index + 1, 0);
        int8_t& verdict = verdicts[index];
        if (verdict == 0) verdict = dynamic_cast<T*>(c) ? 1 : -1;
        return verdict > 0 ? static_cast<T*>(c) : nullptr;
    } else {
        return dynamic_cast<T*>(c);  // not a component class: an interface some carry
    }
}

// Which per-step hooks T or a class between it and Component overrides. An override
// anywhere in the chain makes &T::Update a member of that class; an override that cannot
// be named from here (private, protected, overloaded) counts as one.
template <class T>
constexpr uint8_t StepHooksOf() {
    using Base = void (Component::*)();
    uint8_t hooks = 0;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::FixedUpdate), Base>; })
        hooks |= kFixedUpdateHook;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::Update), Base>; })
        hooks |= kUpdateHook;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::LateUpdate), Base>; })
        hooks |= kLateUpdateHook;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::OnGUI), Base>; })
        hooks |= kOnGUIHook;
    return hooks;
}

}  // namespace tw
