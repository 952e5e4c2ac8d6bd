#pragma once

#include <cstdint>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace tw {

class Collider2D;
struct Collision2D;
class Engine;
class Time;
struct TypeInfo;

// A behaviour on a GameObject. The engine calls the hooks below on the main thread, in
// this order of the frame: creation and enable as objects appear, start, physics steps
// and their contact callbacks, per-frame, late per-frame, overlay, and destruction at the
// end of the frame. No hook may read the wall clock or the C random functions: use
// engine().time(), Clock and Random so that pausing, time scale and replays hold.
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
    // (The base versions of the four per-step hooks mark the component as not having one,
    // so the frame skips it from then on: override them, never call them.)
    virtual void FixedUpdate() { idle_ |= kIdleFixedUpdate; }
    // After the physics step that began a contact with a non-trigger shape. The world may
    // be changed here (objects created, destroyed, deactivated).
    virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
    // After the physics step in which another shape entered this object's trigger (or this
    // object's shape entered another trigger).
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    // Once per frame; time().deltaTime() is the scaled frame time.
    virtual void Update() { idle_ |= kIdleUpdate; }
    // Once per frame, after every Update.
    virtual void LateUpdate() { idle_ |= kIdleLateUpdate; }
    // Once per frame after LateUpdate: immediate-mode overlay drawing only.
    virtual void OnGUI() { idle_ |= kIdleOnGUI; }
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

    GameObject* gameObject_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awakened_ = false;
    bool started_ = false;
    bool on_ = false;  // OnEnable ran without a matching OnDisable
    enum : uint8_t { kIdleFixedUpdate = 1, kIdleUpdate = 2, kIdleLateUpdate = 4, kIdleOnGUI = 8 };
    uint8_t idle_ = 0;  // per-step hooks this type does not have
    bool destroying_ = false;
};

}  // namespace tw
