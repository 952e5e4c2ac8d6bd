#include "platform/engine/Transform.h"

#include <algorithm>

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"

namespace tw {

namespace {

Vec2 SafeDivide(Vec2 v, Vec3 s) {
    return {s.x != 0 ? v.x / s.x : 0.0f, s.y != 0 ? v.y / s.y : 0.0f};
}

}  // namespace

Vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    return parent_->TransformPoint(localPosition_);
}

void Transform::SetPosition(Vec3 world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
    ++version_;
}

float Transform::rotation() const {
    return parent_ ? parent_->rotation() + localRotation_ : localRotation_;
}

void Transform::SetRotation(float worldDegrees) {
    localRotation_ = parent_ ? worldDegrees - parent_->rotation() : worldDegrees;
    ++version_;
}

Vec3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    Vec3 p = parent_->lossyScale();
    return {p.x * localScale_.x, p.y * localScale_.y, p.z * localScale_.z};
}

Vec2 Transform::right() const {
    return math::Rotate({1, 0}, rotation());
}

Vec2 Transform::up() const {
    return math::Rotate({0, 1}, rotation());
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 s = lossyScale();
    Vec2 xy = math::Rotate({local.x * s.x, local.y * s.y}, rotation());
    Vec3 p = position();
    return {p.x + xy.x, p.y + xy.y, p.z + local.z * s.z};
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 p = position();
    Vec3 s = lossyScale();
    Vec2 xy = SafeDivide(math::Rotate(world.xy() - p.xy(), -rotation()), s);
    return {xy.x, xy.y, s.z != 0 ? (world.z - p.z) / s.z : 0.0f};
}

Transform* Transform::parent() const {
    return parent_;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && (parent == this || parent->IsChildOf(this))) {
        Debug::LogError("Cannot make " + owner_.name() + " a child of its own descendant " +
                        parent->gameObject().name() + ".");
        return;
    }
    Vec3 worldPos = position();
    float worldRot = rotation();
    Vec3 worldScale = lossyScale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    ++version_;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
        localScale_ = {ps.x != 0 ? worldScale.x / ps.x : 0.0f,
                       ps.y != 0 ? worldScale.y / ps.y : 0.0f,
                       ps.z != 0 ? worldScale.z / ps.z : 0.0f};
    }
    owner_.RefreshActiveInHierarchy(parent_ ? parent_->owner_.activeInHierarchy() : true);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        const Transform* next = nullptr;
        for (Transform* child : at->children_)
            if (child->owner_.name() == part) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        at = next;
    }
    return const_cast<Transform*>(at);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = parent_; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

}  // namespace tw
