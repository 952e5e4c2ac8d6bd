#pragma once

#include "platform/engine/Math.h"

namespace tw {

class Collider2D;
class GameObject;
class Rigidbody2D;

// A begun contact as one side sees it: `collider` is the other shape, `otherCollider` the
// receiver's own. The relative velocity is the other body's velocity minus the receiver's,
// both taken at the contact point in the step the contact began.
struct Collision2D {
    Collider2D* collider = nullptr;
    Collider2D* otherCollider = nullptr;
    Rigidbody2D* rigidbody = nullptr;
    Rigidbody2D* otherRigidbody = nullptr;
    Vec2 relativeVelocity;
    Vec2 point;
    Vec2 normal;

    GameObject& gameObject() const;
};

// The first shape met by a line cast; false when nothing was hit.
struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vec2 point;
    Vec2 normal;
    float fraction = 0;
    float distance = 0;

    explicit operator bool() const { return collider != nullptr; }
};

}  // namespace tw
