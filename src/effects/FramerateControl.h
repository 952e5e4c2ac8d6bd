#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// Holds the frame rate at TargetFPS with vsync off, and can show a smoothed frame-time
// readout in the top-left corner.
class FramerateControl : public Component {
public:
    int TargetFPS = 60;
    bool DisplayFPSCounter = false;

    static void Reflect(TypeBuilder<FramerateControl>& b);
    void Start() override;
    void Update() override;
    void OnGUI() override;

private:
    float deltaTime = 0;  // unscaled, averaged
};

}  // namespace tw
