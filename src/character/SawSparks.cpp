#include "character/SawSparks.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "character/RollingSaw.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layers.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderers.h"

namespace tw {

namespace {

constexpr float kDegToRad = 0.0174532925f;
constexpr int kLookDirections = 16;
// A moving saw meets other rock as it goes: how often it looks again.
constexpr float kLookPeriod = 0.2f;

// The directions it looks in, a sixteenth of a turn apart.
const std::array<Vec2, kLookDirections> kLook = [] {
    std::array<Vec2, kLookDirections> d;
    for (int i = 0; i < kLookDirections; ++i) {
        float a = 360.0f * static_cast<float>(i) / kLookDirections * kDegToRad;
        d[i] = {std::cos(a), std::sin(a)};
    }
    return d;
}();

Vec2 Perp(Vec2 v) {
    return {-v.y, v.x};
}

}  // namespace

void SawSparks::Reflect(TypeBuilder<SawSparks>& b) {
    // After the saw's own spin and run, so the sparks are placed on this frame's pose.
    b.ExecutionOrder(20)
        .Field("Count", &SawSparks::Count)
        .Field("Color", &SawSparks::color)
        .Field("Length", &SawSparks::Length)
        .Field("Width", &SawSparks::Width)
        .Field("SortingOrder", &SawSparks::SortingOrder)
        .Field("Reach", &SawSparks::Reach)
        .Field("Rim", &SawSparks::Rim)
        .Field("Period", &SawSparks::Period)
        .Field("Life", &SawSparks::Life)
        .Field("BurstCount", &SawSparks::BurstCount);
}

void SawSparks::Start() {
    saw_ = GetComponent<RollingSaw>();
    physics_ = &PhysicsWorld::Of(engine());
    rockMask_ = Layers::Mask({"Ceiling", "Default"});
    sparks_.assign(static_cast<size_t>(std::max(0, Count)), Spark{});
    // Each saw its own sequence, the same on every run: nothing here draws on the game's
    // random source.
    Vec3 p = transform().position();
    seed_ ^= static_cast<uint32_t>(std::lround(p.x * 100)) * 2654435761u ^
             static_cast<uint32_t>(std::lround(p.y * 100)) * 40503u;
    if (seed_ == 0) seed_ = 1;
}

float SawSparks::Random01() {
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24);
}

void SawSparks::FindGrinding() {
    grind_.clear();
    grindNormal_.clear();
    const Vec2 c = transform().position().xy();
    std::array<Vec2, kLookDirections> ends;
    for (int i = 0; i < kLookDirections; ++i) ends[i] = c + kLook[i] * Reach;
    // Thrown from the teeth on that side: the drawn rock stands a little proud of its solid
    // face, and that is what the teeth are seen to grind.
    std::array<bool, kLookDirections> hits;
    physics_->LinecastFanBuilt(c, ends, rockMask_, hits);
    for (int i = 0; i < kLookDirections; ++i)
        if (hits[i]) {
            grind_.push_back(kLook[i] * Rim);
            grindNormal_.push_back(kLook[i] * -1.0f);
        }
}

bool SawSparks::InView() {
    // Camera::main's own answer, kept while nothing in the hierarchy changed and the camera
    // is still a main one in play: most saws ask every frame.
    const uint64_t version = engine().hierarchyVersion();
    const Camera* cam = camera_;
    if (version != cameraAt_ ||
        (cam && !(cam->isMain && cam->enabled() && cam->gameObject().activeInHierarchy()))) {
        cam = camera_ = Camera::main(engine());
        cameraAt_ = version;
    }
    if (!cam) return true;
    const Rect view = cam->ViewRect();
    const Vec2 c = transform().position().xy();
    const float m = Reach + 1;
    return c.x >= view.x - m && c.x <= view.x + view.width + m && c.y >= view.y - m &&
           c.y <= view.y + view.height + m;
}

void SawSparks::Throw(Vec2 at, Vec2 awayFromBlade) {
    if (sparks_.empty() || !saw_) return;
    if (streaks_.empty()) {
        for (size_t i = 0; i < sparks_.size(); ++i) {
            auto* s = gameObject().AddComponent<SpriteRenderer>();
            s->shape = SpriteShape::Polygon;
            s->points.assign(4, Vec2{});
            s->color = color;
            s->color.a = 0;
            s->sortingOrder = SortingOrder;
            // Hidden with the rest of the saw: a smashed one throws nothing.
            if (saw_->destroyed()) s->SetEnabled(false);
            streaks_.push_back(s);
        }
    }
    Spark& s = sparks_[nextSpark_];
    nextSpark_ = (nextSpark_ + 1) % sparks_.size();
    // The teeth carry the spark along the rim: the rim's speed at that point, a little
    // outward, spread a bit.
    const Vec2 r = at - transform().position().xy();
    const float omega = saw_->RollSpeed * 45 * kDegToRad;
    Vec2 along = Perp(r) * omega;
    if (along.Length() < 1) along = Perp(awayFromBlade) * 3.0f;
    const float spread = 0.7f + 0.7f * Random01();
    s.velocity = along * spread + awayFromBlade * (0.6f + 1.2f * Random01());
    s.position = at;
    s.age = 0;
    s.live = true;
    anyLive_ = true;
}

void SawSparks::Draw(size_t i) {
    const Spark& s = sparks_[i];
    SpriteRenderer* r = streaks_[i];
    if (!s.live) {
        r->color.a = 0;
        return;
    }
    // A streak along its flight, in the turning saw's own space.
    const float speed = s.velocity.Length();
    const Vec2 d = speed > 0 ? s.velocity * (0.5f * Length / speed) : Vec2{0.5f * Length, 0};
    const Vec2 side = Perp(d) * (Width / Length);
    const Vec2 c = s.position - transform().position().xy();
    auto local = [&](Vec2 w) {
        return Vec2{(w.x * cos_ + w.y * sin_) * invScale_, (w.y * cos_ - w.x * sin_) * invScale_};
    };
    r->points[0] = local(c + d);
    r->points[1] = local(c - d + side);
    r->points[2] = local(c - d);
    r->points[3] = local(c - d - side);
    // Full bright for most of its flight, then gone quickly.
    const float f = s.age / Life;
    r->color.a = color.a * std::min(1.0f, (1 - f) / 0.4f);
}

void SawSparks::HideAll() {
    for (size_t i = 0; i < sparks_.size(); ++i) {
        sparks_[i].live = false;
        if (i < streaks_.size()) streaks_[i]->color.a = 0;
    }
    anyLive_ = false;
}

void SawSparks::OnCollisionEnter2D(const Collision2D& collision) {
    if (!saw_ || saw_->destroyed() || !InView()) return;
    Vec2 away = collision.point - transform().position().xy();
    float len = away.Length();
    away = len > 0 ? away * (1 / len) : Vec2{0, 1};
    for (int i = 0; i < BurstCount; ++i) Throw(collision.point, away);
}

void SawSparks::LateUpdate() {
    // Most saws stand in the open: they wait for a body, and cost a frame nothing.
    const bool moving = saw_ && saw_->MoveTime > 0;
    if (!anyLive_ && grind_.empty() && !moving && looked_) return;
    if (!saw_ || saw_->destroyed()) {
        anyLive_ = false;  // hidden with the rest of its picture; kept so
        return;
    }
    if (!InView()) {
        if (anyLive_) HideAll();
        return;
    }
    const float dt = time().deltaTime();
    // The first look waits for the rock to be built: the look itself never builds it.
    if (!looked_ && !physics_->pending()) {
        looked_ = true;
        lookTimer_ = kLookPeriod;
        FindGrinding();
    }
    if (looked_ && moving && (lookTimer_ -= dt) <= 0) {
        lookTimer_ = kLookPeriod;
        FindGrinding();
    }
    if (!grind_.empty() && (emitTimer_ -= dt) <= 0) {
        emitTimer_ = Period / static_cast<float>(grind_.size());
        nextGrind_ = (nextGrind_ + 1) % grind_.size();
        Throw(transform().position().xy() + grind_[nextGrind_], grindNormal_[nextGrind_]);
    }
    if (!anyLive_) return;
    anyLive_ = false;
    // The saw's turn, once a frame for all its streaks.
    const float turn = transform().rotation() * kDegToRad;
    cos_ = std::cos(turn);
    sin_ = std::sin(turn);
    const float scale = transform().lossyScale().x;
    invScale_ = scale != 0 ? 1 / scale : 1;
    for (size_t i = 0; i < sparks_.size(); ++i) {
        Spark& s = sparks_[i];
        if (s.live && (s.age += dt) >= Life) s.live = false;
        if (s.live) {
            s.velocity.y -= 9.81f * 0.6f * dt;
            s.position = s.position + s.velocity * dt;
            anyLive_ = true;
        }
        Draw(i);
    }
}

}  // namespace tw
