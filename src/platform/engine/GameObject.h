#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"

namespace tw {

class Component;
class Engine;
struct TypeInfo;
template <class T>
constexpr uint8_t StepHooksOf();  // Component.h
template <class T>
T* ComponentCast(Component* c);  // Component.h

// A scene object: a name, a transform, an active flag, a physics layer and components.
// Objects inside a loaded template (prototypes) have no engine and never run.
class GameObject final : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    // Active itself and every ancestor active.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activation runs creation/enable steps (or disable steps) on the subtree at once.
    void SetActive(bool active);

    // Null for prototypes that live in a template.
    Engine* engine() const { return engine_; }
    // Scheduled for destruction at the end of this frame.
    bool destroying() const { return destroying_; }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (T* t = ComponentCast<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (T* t = ComponentCast<T>(c.get())) out.push_back(t);
        return out;
    }
    // The first T on this object or any descendant (depth first).
    template <class T>
    T* GetComponentInChildren() const;
    // Every T on this object and its descendants, depth first.
    template <class T>
    std::vector<T*> GetComponentsInChildren() const {
        std::vector<T*> out = GetComponents<T>();
        for (Transform* child : transform_.children()) {
            auto more = child->gameObject().GetComponentsInChildren<T>();
            out.insert(out.end(), more.begin(), more.end());
        }
        return out;
    }
    // The first T on this object or any ancestor.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (T* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }

    // Adds a component; on a live, active object its creation and enable steps run now.
    template <class T>
    T* AddComponent() {
        auto owned = std::make_unique<T>();
        T* raw = owned.get();
        SetRegisteredType(*raw);
        Attach(std::move(owned), StepHooksOf<T>());
        return raw;
    }
    Component* AddComponent(const TypeInfo& type);
    // A component of a type that is not registered is called on every per-step hook.
    void AttachComponent(std::unique_ptr<Component> component);

private:
    friend class Engine;
    friend class Transform;
    friend class ObjectFactory;

    // `hooks`: the per-step hooks its type overrides (StepHooksOf).
    void Attach(std::unique_ptr<Component> component, uint8_t hooks);
    static void SetRegisteredType(Component& component);
    void RefreshActiveInHierarchy(bool parentActive);

    std::string name_;
    Transform transform_{*this};
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    Engine* engine_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* GameObject::GetComponentInChildren() const {
    if (T* c = GetComponent<T>()) return c;
    for (Transform* child : transform_.children())
        if (T* c = child->gameObject().GetComponentInChildren<T>()) return c;
    return nullptr;
}

}  // namespace tw
