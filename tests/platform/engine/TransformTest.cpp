/*
 * Checks that transforms give the right world pose through their parents, both against worked
 * numbers and against a plain recursive recomputation. The Chain functions walk from a transform
 * to its root on each call and keep nothing, so they serve as the reference for the poses that
 * Transform keeps between reads. A table of changes is applied to a small tree, and afterwards
 * each pose must match the reference bit for bit. The remaining tests cover angle wrapping and how
 * the active state passes down the hierarchy.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace tw {
namespace {

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST(TransformTest, WorldPoseGoesThroughTheParentChain) {
    Engine engine;
    GameObject* parent = engine.CreateGameObject("P");
    GameObject* child = engine.CreateGameObject("C", parent);
    parent->transform().SetPosition({10, 5, 0});
    parent->transform().SetRotation(90);
    parent->transform().SetLocalScale({2, 2, 1});
    child->transform().SetLocalPosition({1, 0, -5});
    child->transform().SetLocalRotation(30);

    // The local point (1, 0) is scaled to (2, 0), turned by 90 degrees to (0, 2), then moved by
    // (10, 5) to (10, 7). Depth is scaled and added but not turned.
    ExpectNear(child->transform().position(), {10, 7, -5});
    EXPECT_NEAR(child->transform().rotation(), 120, 1e-4);
    EXPECT_NEAR(child->transform().up().x, -std::sin(120 * math::kDeg2Rad), 1e-5);

    child->transform().SetPosition({0, 0, 0});
    ExpectNear(child->transform().position(), {0, 0, 0});
    // The way back runs in reverse: the offset (-10, -5) turned by -90 degrees is (-5, 10), and
    // divided by the scale 2 it is (-2.5, 5).
    ExpectNear(child->transform().localPosition(), {-2.5f, 5, 0});

    // Re-parenting keeps the world pose unless asked otherwise.
    child->transform().SetParent(nullptr);
    ExpectNear(child->transform().position(), {0, 0, 0});
    EXPECT_NEAR(child->transform().rotation(), 120, 1e-4);
    EXPECT_EQ(parent->transform().childCount(), 0);

    // A cycle is refused.
    child->transform().SetParent(&parent->transform());
    // The child already hangs below the parent, so this call must leave the parent a root.
    parent->transform().SetParent(&child->transform());
    EXPECT_EQ(parent->transform().parent(), nullptr);
}

// The world pose read afresh through the chain, as Transform computed it before it kept
// poses: the kept ones must match it to the bit.
Vec3 ChainScale(const Transform& t) {
    // Scales multiply axis by axis and take no account of rotation between the levels.
    Vec3 l = t.localScale();
    if (!t.parent()) return l;
    Vec3 p = ChainScale(*t.parent());
    return {p.x * l.x, p.y * l.y, p.z * l.z};
}
float ChainRotation(const Transform& t) {
    return t.parent() ? ChainRotation(*t.parent()) + t.localRotation() : t.localRotation();
}
// Declared early because the two functions call each other: a child's position is its local
// position put through the parent's point transform, which needs the parent's own position. The
// recursion ends at a root.
Vec3 ChainPosition(const Transform& t);
Vec3 ChainTransformPoint(const Transform& t, Vec3 local) {
    // Scale comes first, then rotation, then translation. The results are compared bit for bit, so
    // even a regrouping of these float operations that is equal on paper could fail the tests.
    Vec3 s = ChainScale(t);
    Vec2 xy = math::Rotate({local.x * s.x, local.y * s.y}, ChainRotation(t));
    Vec3 p = ChainPosition(t);
    return {p.x + xy.x, p.y + xy.y, p.z + local.z * s.z};
}
Vec3 ChainPosition(const Transform& t) {
    return t.parent() ? ChainTransformPoint(*t.parent(), t.localPosition()) : t.localPosition();
}
Vec3 ChainInverseTransformPoint(const Transform& t, Vec3 world) {
    Vec3 p = ChainPosition(t);
    Vec3 s = ChainScale(t);
    // Undoes translation, rotation and scale in that order. An axis scaled to zero has no inverse
    // and gives 0, which avoids a division by zero.
    Vec2 xy = math::Rotate(world.xy() - p.xy(), -ChainRotation(t));
    return {s.x != 0 ? xy.x / s.x : 0.0f, s.y != 0 ? xy.y / s.y : 0.0f,
            s.z != 0 ? (world.z - p.z) / s.z : 0.0f};
}

// Comparing bits is stricter than comparing floats: 0.0 and -0.0 count as different, and a NaN
// matches a NaN with the same bits.
void ExpectSameBits(Vec3 a, Vec3 b, const std::string& what) {
    EXPECT_EQ(std::bit_cast<uint32_t>(a.x), std::bit_cast<uint32_t>(b.x)) << what;
    EXPECT_EQ(std::bit_cast<uint32_t>(a.y), std::bit_cast<uint32_t>(b.y)) << what;
    EXPECT_EQ(std::bit_cast<uint32_t>(a.z), std::bit_cast<uint32_t>(b.z)) << what;
}

void ExpectKeptPoseIsTheChainsPose(const Transform& t, const std::string& label) {
    std::string what = label + ": " + t.gameObject().name();
    ExpectSameBits(t.position(), ChainPosition(t), what + " position");
    ExpectSameBits(t.lossyScale(), ChainScale(t), what + " scale");
    EXPECT_EQ(std::bit_cast<uint32_t>(t.rotation()), std::bit_cast<uint32_t>(ChainRotation(t)))
        << what;
    ExpectSameBits(t.right(), math::Rotate({1, 0}, ChainRotation(t)), what + " right");
    ExpectSameBits(t.up(), math::Rotate({0, 1}, ChainRotation(t)), what + " up");
    ExpectSameBits(t.TransformPoint({0.3f, -1.7f, 2}), ChainTransformPoint(t, {0.3f, -1.7f, 2}),
                   what + " point");
    ExpectSameBits(t.InverseTransformPoint({4.1f, 0.6f, -3}),
                   ChainInverseTransformPoint(t, {4.1f, 0.6f, -3}), what + " inverse point");
}

// Root A with B below it, C and E below B, D below C; F a root of its own.
TEST(TransformTest, KeptWorldPosesFollowEveryChangeAboveThem) {
    struct Case {
        const char* name;
        std::function<void(std::map<std::string, Transform*>&)> change;
        const char* moved;  // the transforms whose world pose may have changed
    };
    const std::vector<Case> cases = {
        {"move the root",
         [](auto& t) {
             t["A"]->SetLocalPosition({-4, 2.5f, 1});
         },
         "ABCDE"},
        {"turn a parent", [](auto& t) { t["B"]->Rotate(33.3f); }, "BCDE"},
        {"scale a parent",
         [](auto& t) {
             t["B"]->SetLocalScale({-0.5f, 3, 1});
         },
         "BCDE"},
        {"scale to nothing",
         [](auto& t) {
             // A zero scale on x and z flattens D as well and brings the zero branches of the
             // inverse into play.
             t["C"]->SetLocalScale({0, 2, 0});
         },
         "CD"},
        {"set a world pose",
         [](auto& t) {
             t["C"]->SetPosition({7, -1, 0.5f});
             t["C"]->SetRotation(-200);
         },
         "CD"},
        {"set the leaf", [](auto& t) { t["D"]->SetLocalRotation(721); }, "D"},
        {"reparent, keeping the pose", [](auto& t) { t["C"]->SetParent(t["F"]); }, "CD"},
        {"reparent as it is", [](auto& t) { t["C"]->SetParent(t["E"], false); }, "CD"},
        {"make a root", [](auto& t) { t["B"]->SetParent(nullptr); }, "BCDE"},
        {"move the new parent",
         [](auto& t) {
             // D must follow its new parent's later move and no longer depend on C, so A, B and C
             // stay unmoved.
             t["D"]->SetParent(t["F"]);
             t["F"]->SetLocalPosition({0.25f, 9, 0});
         },
         "DF"},
    };
    const char* names = "ABCDEF";
    for (const Case& c : cases) {
        // Every case starts from the same tree, read either whole or only at a leaf.
        for (bool readAll : {true, false}) {
            Engine engine;
            std::map<std::string, Transform*> t;
            // The parent is looked up in the map by name, so it has to be made before its
            // children.
            auto make = [&](const char* name, const char* parent, Vec3 p, float r, Vec3 s) {
                GameObject* o =
                    engine.CreateGameObject(name, parent ? &t[parent]->gameObject() : nullptr);
                o->transform().SetLocalPosition(p);
                o->transform().SetLocalRotation(r);
                o->transform().SetLocalScale(s);
                t[name] = &o->transform();
            };
            make("A", nullptr, {1.5f, -2.25f, 0.5f}, 30, {2, 0.5f, 1});
            make("B", "A", {0.7f, 3.1f, -1}, -75.5f, {-1, 1.5f, 2});
            make("C", "B", {-2, 0.4f, 0}, 400, {1.25f, 1.25f, 1});
            make("D", "C", {0.1f, -0.9f, 3}, 12, {1, 1, 1});
            make("E", "B", {5, 5, 5}, 0, {0.5f, 0.5f, 0.5f});
            make("F", nullptr, {-3, 8, 0}, 145, {3, 3, 3});
            std::string label = std::string(c.name) + (readAll ? "" : " (leaf read)");
            // Read whole, every pose is kept; read at the leaf, only those above it are.
            std::map<std::string, uint64_t> versions;
            for (const char* n = names; *n; ++n) {
                std::string name(1, *n);
                if (readAll) {
                    ExpectKeptPoseIsTheChainsPose(*t[name], label);
                    versions[name] = t[name]->WorldVersion();
                }
            }
            if (!readAll) t["D"]->position();
            c.change(t);
            for (const char* n = names; *n; ++n) {
                std::string name(1, *n);
                ExpectKeptPoseIsTheChainsPose(*t[name], label);
                if (!readAll) continue;
                bool moved = std::string(c.moved).find(*n) != std::string::npos;
                // Checked in both directions: a moved transform must get a new version, and one
                // outside the changed subtree must keep its old one. Moving the root A, for
                // example, must leave F's version alone.
                EXPECT_EQ(t[name]->WorldVersion() != versions[name], moved) << label << " " << name;
            }
        }
    }
}

TEST(TransformTest, AnglesWrapAndTheShortestDifferenceHasItsSign) {
    struct Case {
        // The delta is the shorter way round, above -180 and up to 180. From 350 to 10 the plain
        // difference of -340 becomes 20, from 0 to 181 it becomes -179, and an exact half turn
        // comes out as +180.
        float from, to, delta;
    };
    for (Case c : {Case{350, 10, 20}, Case{10, 350, -20}, Case{0, 180, 180}, Case{0, 181, -179},
                   Case{720, 0, 0}, Case{-90, 90, 180}})
        EXPECT_NEAR(math::DeltaAngle(c.from, c.to), c.delta, 1e-4) << c.from << "->" << c.to;
    EXPECT_NEAR(math::Repeat360(-30), 330, 1e-4);
    // The range is half open: a full turn comes back as 0, not 360.
    EXPECT_NEAR(math::Repeat360(360), 0, 1e-4);
}

TEST(TransformTest, DeactivatingAParentDeactivatesTheSubtree) {
    Engine engine;
    GameObject* parent = engine.CreateGameObject("P");
    GameObject* child = engine.CreateGameObject("C", parent);
    parent->SetActive(false);
    // The child's own flag is untouched by its parent, which is why it becomes active again
    // without being set itself.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    parent->SetActive(true);
    EXPECT_TRUE(child->activeInHierarchy());
    EXPECT_EQ(engine.Find("P/C"), child);
}

}  // namespace
}  // namespace tw
