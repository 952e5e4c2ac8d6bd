#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace tw {

class GameObject;

// Position, rotation about z (degrees, counter-clockwise) and scale of an object, relative
// to its parent. World values are computed through the parent chain on each read.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& gameObject() const { return owner_; }

    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) {
        localPosition_ = p;
        ++version_;
    }
    float localRotation() const { return localRotation_; }
    void SetLocalRotation(float degrees) {
        localRotation_ = degrees;
        ++version_;
    }
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        ++version_;
    }

    Vec3 position() const;
    void SetPosition(Vec3 world);
    // World rotation about z in degrees (not reduced).
    float rotation() const;
    void SetRotation(float worldDegrees);
    // The z Euler angle of the local rotation, in [0, 360).
    float localEulerZ() const { return math::Repeat360(localRotation_); }
    Vec3 lossyScale() const;
    // Turns the object about its own z axis.
    void Rotate(float degrees) {
        localRotation_ += degrees;
        ++version_;
    }
    // Grows whenever this transform or one above it changes: a cheap "did it move?" for the
    // physics sync, which would otherwise recompute every pose every step.
    uint64_t WorldVersion() const {
        uint64_t v = 0;
        for (const Transform* t = this; t; t = t->parent_) v += t->version_;
        return v;
    }

    Vec2 right() const;
    Vec2 up() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    Transform* parent() const;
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

    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{};
    float localRotation_ = 0;
    Vec3 localScale_{1, 1, 1};
    uint64_t version_ = 0;
};

}  // namespace tw
