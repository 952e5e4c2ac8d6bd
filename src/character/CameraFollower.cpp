/*
 * Holds this object at a fixed offset from the main camera, measured once in Start, or in
 * LateUpdate if no camera existed yet, and added back to the camera's position on later frames.
 */
#include "character/CameraFollower.h"

#include "platform/render/Camera.h"

namespace tw {

void CameraFollower::Reflect(TypeBuilder<CameraFollower>& b) {
    b.Field("FollowCamera", &CameraFollower::FollowCamera);
}

void CameraFollower::Start() {
    if (Camera* camera = Camera::main(engine())) {
        offset = transform().position() - camera->transform().position();
        hasOffset = true;
    }
}

void CameraFollower::LateUpdate() {
    // An offset already measured survives while this is off, so switching it back on snaps the
    // object to its old place beside the camera.
    if (!FollowCamera) return;
    Camera* camera = Camera::main(engine());
    if (!camera) return;
    // A camera that appeared after this object started: measure against it now.
    if (!hasOffset) {
        offset = transform().position() - camera->transform().position();
        hasOffset = true;
    }
    transform().SetPosition(camera->transform().position() + offset);
}

}  // namespace tw
