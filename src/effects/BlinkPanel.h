#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class Image;

// A full-screen flash that fades out: it starts at alpha 0.392 and falls linearly to 0 over
// blinkDuration. A request while a flash runs is ignored.
class BlinkPanel : public Component {
public:
    Ref<Image> image;
    float blinkDuration = 0.25f;

    static void Reflect(TypeBuilder<BlinkPanel>& b);
    void Update() override;
    void Blink();
    bool blinking() const { return blinkTime > 0; }

private:
    float blinkTime = 0;
};

}  // namespace tw
