#pragma once

#include "platform/engine/Component.h"

namespace tw {

// The start-up scene's router: to the consent scene until the player has answered it,
// then straight to the main scene. While the save file cannot be read, it gives the store a
// few tries first, one a frame, rather than ask a player who has answered again.
class loading : public Component {
public:
    static constexpr const char* kConsentScene = "GDPR";
    static constexpr const char* kMainScene = "Main";
    // Each try waits out SQLite's busy timeout on a locked file: about two seconds in all.
    static constexpr int kReadTries = 8;

    void Start() override;
    void Update() override;

private:
    void Route();

    bool routed_ = false;
    int tries_ = 0;
};

}  // namespace tw
