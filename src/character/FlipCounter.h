#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// Counts full turns of one body object (the torso) on its net rotation about z; each flip
// pays a coin, counts for the daily flips and shows a label and an effect.
class FlipCounter : public Component {
public:
    Ref<GameObject> target;
    TemplateRef CoinLabelPrefab;
    TemplateRef VFXPrefab;

    static void Reflect(TypeBuilder<FlipCounter>& b);
    void Start() override;
    void Update() override;
    // Flips counted so far (state dumps, tests).
    int flips() const { return flipCounts; }
    // Flips since the rope last held on: the label names a second one in a jump.
    int flipsThisJump() const { return jumpFlips; }
    // What the label of the n-th flip of one jump says.
    static std::string LabelText(int flipOfJump);

private:
    void NewFlip();

    // The target's local z Euler angles in degrees, in [0, 360).
    float prevRotation = 0;
    float curRotation = 0;
    // Signed and unbounded, so turns back and forth cancel.
    float accumRotationZ = 0;
    int flipCounts = 0;
    int jumpFlips = 0;
};

}  // namespace tw
