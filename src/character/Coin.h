#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// A pickup worth one coin, taken when a body part touches its trigger.
class Coin : public Component {
public:
    TemplateRef VFXPrefab;

    static void Reflect(TypeBuilder<Coin>& b);
    void OnTriggerEnter2D(Collider2D& other) override;

private:
    // Several parts may enter in the same step: only the first one pays.
    bool collected = false;
};

}  // namespace tw
