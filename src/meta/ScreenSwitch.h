#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// The shop entry's button and the shop's back button: one screen goes, the other comes.
class ScreenSwitch : public Component {
public:
    Ref<GameObject> From;
    Ref<GameObject> To;

    static void Reflect(TypeBuilder<ScreenSwitch>& b);
    void Switch();
};

}  // namespace tw
