#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// Fades every sprite and world text of its object and below it to nothing: after Delay
// seconds, over FadeTime seconds. Goes with what removes the object (a rising label, a
// spark): it only fades, it never destroys.
class FadeAway : public Component {
public:
    float Delay = 0;
    float FadeTime = 0.5f;

    static void Reflect(TypeBuilder<FadeAway>& b);
    void Start() override;
    void Update() override;

private:
    void Apply(float share);

    float passed_ = 0;
    // The alpha each renderer started with, in the order they are found.
    std::vector<float> alphas_;
};

}  // namespace tw
