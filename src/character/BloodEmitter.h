#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// Sprays blood drops from a cut for a while.
class BloodEmitter : public Component {
public:
    Ref<GameObject> parent;
    TemplateRef bloodPrefab;
    Ref<GameObject> emitPoint;
    float emitPeriod = 0.05f;
    float bloodDuration = 2;

    static void Reflect(TypeBuilder<BloodEmitter>& b);
    void Update() override;
    // Starts a bleeding unless one is running.
    void StartBloodEmitting();
    float remaining() const { return bloodTotalTime; }

private:
    float bloodTotalTime = 0;
    float bloodEmitTime = 0;
};

}  // namespace tw
