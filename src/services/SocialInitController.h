#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// Starts the social SDK once per process and reports an app activation on every scene load
// that carries it. While the SDK hides the game (its own screens, the window losing focus)
// time stands still. The SDK's callbacks are brought to the main thread.
class SocialInitController : public Component {
public:
    static void Reflect(TypeBuilder<SocialInitController>&) {}
    void Awake() override;

    void InitCallback();
    // Exactly 1 when the game is shown again, 0 while it is hidden, whatever it was before.
    void OnHideGame(bool isGameShown);
};

}  // namespace tw
