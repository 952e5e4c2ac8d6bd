/*
 * Pairs a reference to a game object with an action that deactivates it.
 */
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class ConfirmPopupCloser : public Component {
public:
    Ref<GameObject> ConfirmPopup;

    static void Reflect(TypeBuilder<ConfirmPopupCloser>& b);
    void ClosePopup();
};

}  // namespace tw
