#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class Image;

// An image (on the same object) that fades in from clear to `alpha` every time it is shown.
class FadeIn : public Component {
public:
    float FadeInTime = 0.5f;
    float alpha = 1;

    static void Reflect(TypeBuilder<FadeIn>& b);
    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    void ResetBackground();

    float fadeInTimer = 0;
    Ref<Image> background;
};

}  // namespace tw
