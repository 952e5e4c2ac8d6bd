#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// F3 on the desktop shows or hides the frame-time readout of the FramerateControl on the
// same object.
class FrameReadoutToggle : public Component {
public:
    static void Reflect(TypeBuilder<FrameReadoutToggle>&) {}
    void Update() override;
};

}  // namespace tw
