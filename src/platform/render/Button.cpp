/*
 * Resolves a button's component and action names through reflection at the moment of the click, so
 * a wrong name shows up only then, as an error line.
 */
#include "platform/render/Button.h"

#include "platform/audio/AudioDevice.h"
#include "platform/engine/Debug.h"

namespace tw {

void Button::Reflect(TypeBuilder<Button>& b) {
    b.Field("interactable", &Button::interactable)
        .Field("target", &Button::target)
        .Field("component", &Button::component)
        .Field("action", &Button::action);
}

bool Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    GameObject* object = target.get();
    if (object) {
        for (auto& c : object->components()) {
            const TypeInfo* type = c->type();
            // Goes on past a component that lacks the action, so a later one of the same type can
            // still supply it.
            if (!type || type->name != component) continue;
            if (const ActionInfo* a = type->FindAction(action)) {
                AudioDevice::Current().Play("button", {0.8f});
                a->invoke(*c);
                // Leaves the loop at once, as the action may have changed the component list.
                return true;
            }
        }
    }
    Debug::LogError("The button " + gameObject().name() + " has no action " + component + "." +
                    action + ".");
    return false;
}

}  // namespace tw
