/*
 * Keeps each transform's world pose as a cached product of its parent's pose and its own local
 * values. Setters write local values and mark the subtree stale; the next world read climbs to the
 * nearest fresh ancestor and refreshes back down from there. Sines and cosines are worked out
 * apart from the pose, on first use after a refresh. World-space setters convert through the
 * parent, so they refresh the parent before storing anything.
 */
#include "platform/engine/Transform.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace tw {

namespace {

// An axis with zero scale gives 0 instead of an infinity or NaN.
Vec2 SafeDivide(Vec2 v, Vec3 s) {
    return {s.x != 0 ? v.x / s.x : 0.0f, s.y != 0 ? v.y / s.y : 0.0f};
}

// math::Rotate with the sine and cosine at hand: the same products in the same order.
Vec2 Turn(Vec2 v, float c, float s) {
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

// Each value is what the uncached walk up the chain computed, with the same operations in
// the same order, so a pose reads the same to the last bit either way.
void Transform::RefreshWorld() const {
    if (parent_) {
        // Reading the parent here refreshes it first, which keeps the rule that nothing fresh sits
        // below something stale. With the parent at (10, 0), turned 90 degrees and scaled by 2, a
        // local (1, 0) scales to (2, 0), turns to (0, 2) and lands at (10, 2).
        const WorldPose& p = parent_->WorldWithTurn();
        world_.scale = {p.scale.x * localScale_.x, p.scale.y * localScale_.y,
                        p.scale.z * localScale_.z};
        world_.rotation = p.rotation + localRotation_;
        Vec2 xy = Turn({localPosition_.x * p.scale.x, localPosition_.y * p.scale.y}, p.cos, p.sin);
        world_.position = {p.position.x + xy.x, p.position.y + xy.y,
                           p.position.z + localPosition_.z * p.scale.z};
    } else {
        world_.scale = localScale_;
        world_.rotation = localRotation_;
        world_.position = localPosition_;
    }
    worldDirty_ = false;
    // The cached sines and cosines belong to the previous rotation, so both pairs must be worked
    // out again before use.
    turnReady_ = false;
    inverseTurnReady_ = false;
}

const Transform::WorldPose& Transform::WorldWithTurn() const {
    World();
    if (!turnReady_) {
        float r = world_.rotation * math::kDeg2Rad;
        world_.cos = std::cos(r);
        world_.sin = std::sin(r);
        turnReady_ = true;
    }
    return world_;
}

const Transform::WorldPose& Transform::WorldWithInverseTurn() const {
    World();
    if (!inverseTurnReady_) {
        float r = -world_.rotation * math::kDeg2Rad;
        world_.inverseCos = std::cos(r);
        world_.inverseSin = std::sin(r);
        inverseTurnReady_ = true;
    }
    return world_;
}

// The version grows only when a fresh pose turns stale, so several sets without a world read
// between them count once. WorldVersion() refreshes before it returns, which lets the next change
// count again.
void Transform::MarkSubtreeDirty() {
    worldDirty_ = true;
    ++worldVersion_;
    for (Transform* child : children_) child->MarkWorldDirty();
}

void Transform::SetPosition(Vec3 world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
    MarkWorldDirty();
}

void Transform::SetRotation(float worldDegrees) {
    // The difference is not wrapped: a world angle of 10 under a parent at 350 is stored as -340.
    localRotation_ = parent_ ? worldDegrees - parent_->rotation() : worldDegrees;
    MarkWorldDirty();
}

Vec2 Transform::right() const {
    const WorldPose& w = WorldWithTurn();
    return Turn({1, 0}, w.cos, w.sin);
}

Vec2 Transform::up() const {
    const WorldPose& w = WorldWithTurn();
    return Turn({0, 1}, w.cos, w.sin);
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    const WorldPose& w = WorldWithTurn();
    Vec2 xy = Turn({local.x * w.scale.x, local.y * w.scale.y}, w.cos, w.sin);
    return {w.position.x + xy.x, w.position.y + xy.y, w.position.z + local.z * w.scale.z};
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    const WorldPose& w = WorldWithInverseTurn();
    Vec3 p = w.position;
    Vec3 s = w.scale;
    // Undoes TransformPoint in reverse order: shift, turn back, then divide by the scale. The
    // order matters because a non-uniform scale applies along the local axes, not the world ones.
    Vec2 xy = SafeDivide(Turn(world.xy() - p.xy(), w.inverseCos, w.inverseSin), s);
    return {xy.x, xy.y, s.z != 0 ? (world.z - p.z) / s.z : 0.0f};
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // IsChildOf starts at the parent's own parent, so the transform itself needs its own test. A
    // cycle would make the walks up the chain endless.
    if (parent && (parent == this || parent->IsChildOf(this))) {
        Debug::LogError("Cannot make " + owner_.name() + " a child of its own descendant " +
                        parent->gameObject().name() + ".");
        return;
    }
    // The world pose has to be read before relinking, while it still comes from the old parent.
    Vec3 worldPos = position();
    float worldRot = rotation();
    Vec3 worldScale = lossyScale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    MarkWorldDirty();
    if (Engine* engine = owner_.engine()) engine->HierarchyChanged();
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // Scale is divided axis by axis: a world scale of 4 under a parent scale of 2 becomes 2
        // locally, and a parent scale of 0 leaves 0.
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
        localScale_ = {ps.x != 0 ? worldScale.x / ps.x : 0.0f,
                       ps.y != 0 ? worldScale.y / ps.y : 0.0f,
                       ps.z != 0 ? worldScale.z / ps.z : 0.0f};
        MarkWorldDirty();
    }
    // Without a parent, the object counts as being under an active one.
    owner_.RefreshActiveInHierarchy(parent_ ? parent_->owner_.activeInHierarchy() : true);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

// Walks down one name at a time. Empty parts and "." are skipped, so "a//b" equals "a/b" and an
// empty path returns this transform. Among siblings of the same name the first wins, and the
// search does not go back to try another.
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
