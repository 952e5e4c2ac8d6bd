#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Reflection.h"

namespace tw {

// The one generic component: gives T (which derives from Singleton<T>) a process-wide
// Instance, registered in its creation step and cleared in its destruction step.
template <class T>
class Singleton : public Component {
public:
    static T* Instance() { return instance; }

    // The guarded store: a second live instance is reported, then replaces the first.
    static void SetInstance(T* value) {
        if (instance != nullptr && value != nullptr) {
            const TypeInfo* type = TypeRegistry::Get().Find<T>();
            std::string name = type ? type->name : "unknown";
            Debug::LogError("There is another instance of " + name + " object in the scene.");
        }
        instance = value;
    }

    void Awake() override { SetInstance(static_cast<T*>(this)); }
    // Clears the registration even when this is not the registered instance.
    void OnDestroy() override { SetInstance(nullptr); }

private:
    static inline T* instance = nullptr;
};

}  // namespace tw
