#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

class b2Body;
class b2Fixture;
class b2Shape;

namespace tw {

class PhysicsWorld;
class Rigidbody2D;

// A collision shape. It joins the body of the nearest Rigidbody2D on its object or an
// ancestor; without one it gets a static body of its own. Its category is its object's
// layer; shapes with the same negative group never collide with each other.
class Collider2D : public Component {
public:
    bool isTrigger = false;
    Vec2 offset;
    float friction = 0.4f;
    float bounciness = 0;
    int group = 0;

    // The body it is part of, or null for a shape on a static body of its own.
    Rigidbody2D* attachedRigidbody() const { return attached_.get(); }
    bool OverlapPoint(Vec2 worldPoint);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    const std::vector<b2Fixture*>& fixtures() const { return fixtures_; }

protected:
    template <class T>
    static void ReflectCollider(TypeBuilder<T>& b) {
        b.Field("isTrigger", &Collider2D::isTrigger)
            .Field("offset", &Collider2D::offset)
            .Field("friction", &Collider2D::friction)
            .Field("bounciness", &Collider2D::bounciness)
            .Field("group", &Collider2D::group);
    }

    // Shapes in the body's frame; `toBody` maps a point of this object's local space (scale
    // included) into the body frame.
    struct Placement {
        Vec2 origin;
        float angle = 0;  // degrees
        Vec2 scale{1, 1};
        Vec2 Apply(Vec2 local) const;
    };
    virtual void BuildShapes(const Placement& toBody,
                             std::vector<std::unique_ptr<b2Shape>>& out) = 0;

private:
    friend class PhysicsWorld;
    Ref<Rigidbody2D> attached_;
    b2Body* ownBody_ = nullptr;  // static body of a shape without a Rigidbody2D
    std::vector<b2Fixture*> fixtures_;
    Vec2 lastPosition_;
    float lastAngle_ = 0;
    uint64_t syncedVersion_ = ~0ull;
};

class BoxCollider2D : public Collider2D {
public:
    Vec2 size{1, 1};
    static void Reflect(TypeBuilder<BoxCollider2D>& b);

protected:
    void BuildShapes(const Placement& p, std::vector<std::unique_ptr<b2Shape>>& out) override;
};

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;
    static void Reflect(TypeBuilder<CircleCollider2D>& b);

protected:
    void BuildShapes(const Placement& p, std::vector<std::unique_ptr<b2Shape>>& out) override;
};

// Any simple polygon; concave or large ones are split into triangles.
class PolygonCollider2D : public Collider2D {
public:
    std::vector<Vec2> points;
    static void Reflect(TypeBuilder<PolygonCollider2D>& b);

protected:
    void BuildShapes(const Placement& p, std::vector<std::unique_ptr<b2Shape>>& out) override;
};

// An open chain of line segments (ceilings, floors). Two-sided unless `oneSided`: then it
// is one Box2D chain, smooth to slide along, that collides only from the right-hand side
// of its direction (below a ceiling drawn left to right).
class EdgeCollider2D : public Collider2D {
public:
    std::vector<Vec2> points;
    bool oneSided = false;
    static void Reflect(TypeBuilder<EdgeCollider2D>& b);

protected:
    void BuildShapes(const Placement& p, std::vector<std::unique_ptr<b2Shape>>& out) override;
};

}  // namespace tw
