#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace tw {

class GameObject;

// Position, rotation about z (degrees, counter-clockwise) and scale of an object, relative
// to its parent. World values are kept from the last read and computed again through the
// parent chain after this transform or one above it changed.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& gameObject() const { return owner_; }

    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) {
        localPosition_ = p;
        MarkWorldDirty();
    }
    float localRotation() const { return localRotation_; }
    void SetLocalRotation(float degrees) {
        localRotation_ = degrees;
        MarkWorldDirty();
    }
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        MarkWorldDirty();
    }

    Vec3 position() const { return World().position; }
    void SetPosition(Vec3 world);
    // World rotation about z in degrees (not reduced).
    float rotation() const { return World().rotation; }
    void SetRotation(float worldDegrees);
    // The z Euler angle of the local rotation, in [0, 360).
    float localEulerZ() const { return math::Repeat360(localRotation_); }
    Vec3 lossyScale() const { return World().scale; }
    // Turns the object about its own z axis.
    void Rotate(float degrees) {
        localRotation_ += degrees;
        MarkWorldDirty();
    }
    // Grows whenever the world pose may have changed (this transform or one above it was
    // set, or it moved to another parent): a cheap "did it move?" for the physics sync.
    uint64_t WorldVersion() const {
        World();
        return worldVersion_;
    }

    Vec2 right() const;
    Vec2 up() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    Transform* parent() const { return parent_; }
    // Keeps the world pose unless told otherwise.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    // A child by a '/'-separated path of names.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;

private:
    friend class GameObject;
    friend class Engine;

    // The world pose as the parent chain gives it, with the sine and cosine of its rotation
    // (and of the opposite one) once something asked for them.
    struct WorldPose {
        Vec3 position;
        float rotation = 0;
        Vec3 scale;
        float cos = 1, sin = 0;
        float inverseCos = 1, inverseSin = 0;
    };

    const WorldPose& World() const {
        if (worldDirty_) RefreshWorld();
        return world_;
    }
    void RefreshWorld() const;
    const WorldPose& WorldWithTurn() const;
    const WorldPose& WorldWithInverseTurn() const;
    // This transform and everything below it read their world pose afresh. A stale transform
    // has only stale ones below it (a pose is refreshed after its parent's), so the walk
    // stops at the first one already stale.
    void MarkWorldDirty() {
        if (!worldDirty_) MarkSubtreeDirty();
    }
    void MarkSubtreeDirty();

    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{};
    float localRotation_ = 0;
    Vec3 localScale_{1, 1, 1};
    mutable WorldPose world_;
    mutable uint64_t worldVersion_ = 0;
    mutable bool worldDirty_ = true;
    mutable bool turnReady_ = false;
    mutable bool inverseTurnReady_ = false;
};

}  // namespace tw
