#include <gtest/gtest.h>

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

    ExpectNear(child->transform().position(), {10, 7, -5});
    EXPECT_NEAR(child->transform().rotation(), 120, 1e-4);
    EXPECT_NEAR(child->transform().up().x, -std::sin(120 * math::kDeg2Rad), 1e-5);

    child->transform().SetPosition({0, 0, 0});
    ExpectNear(child->transform().position(), {0, 0, 0});
    ExpectNear(child->transform().localPosition(), {-2.5f, 5, 0});

    // Re-parenting keeps the world pose unless asked otherwise.
    child->transform().SetParent(nullptr);
    ExpectNear(child->transform().position(), {0, 0, 0});
    EXPECT_NEAR(child->transform().rotation(), 120, 1e-4);
    EXPECT_EQ(parent->transform().childCount(), 0);

    // A cycle is refused.
    child->transform().SetParent(&parent->transform());
    parent->transform().SetParent(&child->transform());
    EXPECT_EQ(parent->transform().parent(), nullptr);
}

TEST(TransformTest, AnglesWrapAndTheShortestDifferenceHasItsSign) {
    struct Case {
        float from, to, delta;
    };
    for (Case c : {Case{350, 10, 20}, Case{10, 350, -20}, Case{0, 180, 180}, Case{0, 181, -179},
                   Case{720, 0, 0}, Case{-90, 90, 180}})
        EXPECT_NEAR(math::DeltaAngle(c.from, c.to), c.delta, 1e-4) << c.from << "->" << c.to;
    EXPECT_NEAR(math::Repeat360(-30), 330, 1e-4);
    EXPECT_NEAR(math::Repeat360(360), 0, 1e-4);
}

TEST(TransformTest, DeactivatingAParentDeactivatesTheSubtree) {
    Engine engine;
    GameObject* parent = engine.CreateGameObject("P");
    GameObject* child = engine.CreateGameObject("C", parent);
    parent->SetActive(false);
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    parent->SetActive(true);
    EXPECT_TRUE(child->activeInHierarchy());
    EXPECT_EQ(engine.Find("P/C"), child);
}

}  // namespace
}  // namespace tw
