/*
 * Polls F3 each frame and flips the flag that FramerateControl checks before drawing; without that
 * component the key does nothing.
 */
#include "game/FrameReadoutToggle.h"

#include "effects/FramerateControl.h"
#include "platform/input/Input.h"

namespace tw {

void FrameReadoutToggle::Update() {
    if (!Input::Of(engine()).KeyPressed("F3")) return;
    if (auto* control = GetComponent<FramerateControl>())
        control->DisplayFPSCounter = !control->DisplayFPSCounter;
}

}  // namespace tw
