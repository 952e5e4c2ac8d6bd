#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

struct PrivacySettings;

// The consent scene's answer: accepting or declining stores it (PlayerSettings) and moves on
// to the main scene; declining plays the same game, with the ads told no. The link opens the
// privacy policy.
class ConsentScreen : public Component {
public:
    AssetRef<tw::PrivacySettings> PrivacySettings;

    static void Reflect(TypeBuilder<ConsentScreen>& b);
    void Accept();
    void Decline();
    void OpenPrivacyPolicy();
};

}  // namespace tw
