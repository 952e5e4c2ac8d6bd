#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class Image;

// Each time its object is shown: keeps Target hidden and empty for StartDelay, then shows it
// and fills it from empty to full over ProgressFillTime.
class ProgressVisualizer : public Component {
public:
    Ref<Image> Target;
    float StartDelay = 0;
    float ProgressFillTime = 1;

    static void Reflect(TypeBuilder<ProgressVisualizer>& b);
    void OnEnable() override;
    void Update() override;

private:
    float delayTimer = 0;
    float fillTimer = 0;
};

}  // namespace tw
