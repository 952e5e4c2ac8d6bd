/*
 * Keeps each object's effective active state in step with its ancestors and hands components to
 * the engine. Every way of adding a component ends in Attach, which runs the creation and enable
 * steps at once on a live, active object; otherwise RefreshActiveInHierarchy runs them when the
 * object becomes active.
 */
#include "platform/engine/GameObject.h"

#include "platform/engine/Component.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"

namespace tw {

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // An object without a parent counts as having an active one, so its own flag decides.
    Transform* parent = transform_.parent();
    RefreshActiveInHierarchy(parent ? parent->gameObject().activeInHierarchy() : true);
}

void GameObject::RefreshActiveInHierarchy(bool parentActive) {
    bool now = activeSelf_ && parentActive;
    // Hooks run only when the effective state flips: switching on an object under an inactive
    // parent changes its own flag but calls nothing.
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        if (engine_ && !destroying_) {
            // Copy: a hook may add components to this object.
            std::vector<Component*> list;
            for (auto& c : components_) list.push_back(c.get());
            for (Component* c : list) {
                if (now) {
                    engine_->Awaken(*c);
                    engine_->Enable(*c);
                } else {
                    engine_->Disable(*c);
                }
            }
        }
    }
    // A hook above may have changed the hierarchy; read the children afresh.
    std::vector<Transform*> kids = transform_.children();
    for (Transform* child : kids) child->gameObject().RefreshActiveInHierarchy(activeInHierarchy_);
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    auto owned = type.create();
    Component* raw = owned.get();
    // Set before Attach, which may run the component's creation step straight away.
    raw->SetType(&type);
    Attach(std::move(owned), type.hooks);
    return raw;
}

void GameObject::SetRegisteredType(Component& component) {
    // typeid on a reference gives the most derived type; a type set earlier is kept.
    if (!component.type_) component.SetType(TypeRegistry::Get().Find(typeid(component)));
}

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component& c = *component;
    SetRegisteredType(c);
    // Unknown type: every hook costs a call a frame but never goes missing.
    Attach(std::move(component), c.type_ ? c.type_->hooks : kAllStepHooks);
}

void GameObject::Attach(std::unique_ptr<Component> component, uint8_t hooks) {
    Component* c = component.get();
    c->gameObject_ = this;
    c->hooks_ = hooks;
    components_.push_back(std::move(component));
    if (engine_) {
        engine_->Register(c);
        // Registration above happens even when the object is inactive; only these steps wait.
        if (activeInHierarchy_ && !destroying_) {
            engine_->Awaken(*c);
            engine_->Enable(*c);
        }
    }
}

}  // namespace tw
