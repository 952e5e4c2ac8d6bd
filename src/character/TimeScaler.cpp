#include "character/TimeScaler.h"

#include "platform/engine/Engine.h"

namespace tw {

void TimeScaler::Reflect(TypeBuilder<TimeScaler>& b) {
    b.Field("damageTimeScale", &TimeScaler::damageTimeScale)
        .Field("damageTimeScaleDuration", &TimeScaler::damageTimeScaleDuration);
}

void TimeScaler::DoDamageTimeScale() {
    if (damageTimeScaleTime <= 0) damageTimeScaleTime = damageTimeScaleDuration;
}

void TimeScaler::Update() {
    Time& t = engine().time();
    if (damageTimeScaleTime > 0) {
        // Deepest at the start, easing back to 1; counted in scaled time, so it lasts longer.
        t.SetTimeScale(1 - (damageTimeScaleTime * damageTimeScale) / damageTimeScaleDuration);
        damageTimeScaleTime -= t.deltaTime();
    } else {
        t.SetTimeScale(1);
        damageTimeScaleTime = 0;
    }
}

}  // namespace tw
