/*
 * Ties a component to its registered type and passes changes of its enabled flag on to the engine.
 */
#include "platform/engine/Component.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"

namespace tw {

void Component::SetType(const TypeInfo* type) {
    type_ = type;
    // Index 0 means no type, which makes ComponentCast fall back to a plain dynamic_cast.
    typeIndex_ = type ? type->index : 0;
}

const Time& Component::time() const {
    return engine().time();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Engine* e = gameObject_ ? gameObject_->engine() : nullptr;
    // Without an engine, before Awake or during destruction, only the flag changes.
    if (!e || destroying_ || !awakened_) return;
    if (enabled)
        e->Enable(*this);
    else
        e->Disable(*this);
}

}  // namespace tw
