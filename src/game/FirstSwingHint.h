#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// The lobby's hint: how to swing until the player has let go of a first rope, then the usual
// call to start.
class FirstSwingHint : public Component {
public:
    std::string FirstText = "Hold to swing, let go to fly";
    std::string LaterText = "Tap to start";

    static void Reflect(TypeBuilder<FirstSwingHint>& b);
    void OnEnable() override;
    void Update() override;
};

}  // namespace tw
