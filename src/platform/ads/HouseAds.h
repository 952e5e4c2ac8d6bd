#pragma once

#include <memory>

#include "platform/engine/GameObject.h"

namespace tw {

class Button;

// The look of the desktop house ads: UI trees made under `parent` (an object without a
// RectTransform, so each ad is a top-level element drawn above every screen) and their
// motion. Destroying one removes its objects at once from the hit test and at the end of
// the frame from the scene.
class HouseAd {
public:
    // Above every screen of the game (the Main scene's reach 91); full-screen ads above the
    // banner.
    static constexpr int kBannerOrder = 1000, kFullScreenOrder = 1010;

    virtual ~HouseAd();
    HouseAd(const HouseAd&) = delete;
    HouseAd& operator=(const HouseAd&) = delete;

    // Full screen, dimmed, an ad for the game; the close button (bound to `closeTarget`'s
    // "AdHost.Close") appears after `closeAfter` seconds, with a countdown before.
    static std::unique_ptr<HouseAd> Interstitial(GameObject& parent, GameObject& closeTarget,
                                                 float closeAfter);
    // Full screen, a short animated film of the game with the seconds left to its end.
    static std::unique_ptr<HouseAd> Video(GameObject& parent, float length);
    // A strip across the top of the screen.
    static std::unique_ptr<HouseAd> Banner(GameObject& parent);

    // `shown`: seconds since the ad appeared.
    virtual void Animate(float shown) = 0;
    // The close button while it can be pressed, else null.
    virtual Button* CloseButton() const { return nullptr; }

protected:
    HouseAd() = default;
    Ref<GameObject> root_;
};

}  // namespace tw
