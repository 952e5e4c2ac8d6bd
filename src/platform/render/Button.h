#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// A UI button bound to a named action of a component: `component` names the component
// type on the `target` object, `action` one of its registered actions. A touch that lands on
// it presses it (drawn darker and a little smaller); lifting the finger over it clicks.
class Button : public Component {
public:
    bool interactable = true;
    Ref<GameObject> target;
    std::string component;
    std::string action;

    static void Reflect(TypeBuilder<Button>& b);
    // Runs the bound action, as a tap on the button does; false when it cannot.
    bool Click();
    bool pressed() const { return pressed_; }

private:
    friend class UiSystem;
    bool pressed_ = false;
};

}  // namespace tw
