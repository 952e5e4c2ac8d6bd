#pragma once

#include "platform/engine/Component.h"

namespace tw {

// The start-up scene's router: to the consent scene until the player has answered it,
// then straight to the main scene.
class loading : public Component {
public:
    static constexpr const char* kConsentScene = "GDPR";
    static constexpr const char* kMainScene = "Main";

    void Start() override;
};

}  // namespace tw
