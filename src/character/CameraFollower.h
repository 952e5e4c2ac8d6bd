#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// Rides with the main camera at the offset it had when it started.
class CameraFollower : public Component {
public:
    bool FollowCamera = true;

    static void Reflect(TypeBuilder<CameraFollower>& b);
    void Start() override;
    // Late, so it sees the camera where this frame left it.
    void LateUpdate() override;

private:
    Vec3 offset;
    bool hasOffset = false;
};

}  // namespace tw
