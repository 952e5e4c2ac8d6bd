#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// A slow motion that starts deep and eases back to normal speed.
class TimeScaler : public Component {
public:
    float damageTimeScale = 0.5f;
    float damageTimeScaleDuration = 0.3f;

    static void Reflect(TypeBuilder<TimeScaler>& b);
    void Update() override;
    void DoDamageTimeScale();

private:
    float damageTimeScaleTime = 0;
};

}  // namespace tw
