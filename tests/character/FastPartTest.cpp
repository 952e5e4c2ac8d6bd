#include <gtest/gtest.h>

#include <algorithm>

#include "app/EngineSettings.h"
#include "character/BreakableCharacter.h"
#include "character/BreakablePart.h"
#include "character/VelocityLimiter.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Template.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Joint2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/RenderTypes.h"
#include "profile/ProfileFixture.h"

namespace tw {
namespace {

constexpr float kStep = 0.01f;

// A shipped limb cut loose and thrown at the speed cap at a shipped saw, a ceiling and a
// coin, through real physics steps: nothing is skipped between two steps.
class FastPartTest : public test::ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        RegisterPhysicsTypes();
        RegisterRenderTypes();
        EngineSettings::Load(*assets);
        GameObject* o = engine.Instantiate(*assets->LoadTemplate("templates/characters/spiderman"),
                                           {0, -100, 0});
        character = o->GetComponent<BreakableCharacter>();
        engine.Frame(kStep);
        limb = &character->transform().Find("LowerArmR")->gameObject();
        limb->GetComponent<HingeJoint2D>()->SetEnabled(false);
        body = limb->GetComponent<Rigidbody2D>();
        body->gravityScale = 0;
        cap = limb->GetComponent<VelocityLimiter>()->maxVelocityMagnitude;
    }
    // Places the limb and sends it along `direction` at the cap and a bit more, so the
    // limiter holds it at the cap.
    void Throw(Vec2 from, Vec2 direction) {
        limb->transform().SetPosition({from.x, from.y, 0});
        limb->transform().SetRotation(0);
        body->SetAngularVelocity(0);
        body->SetVelocity(direction * (cap * 1.5f));
    }
    Vec2 LimbAt() const {
        Vec3 p = limb->transform().position();
        return {p.x, p.y};
    }

    std::shared_ptr<Assets> assets = std::make_shared<Assets>(TW_ASSETS_DIR);
    BreakableCharacter* character = nullptr;
    GameObject* limb = nullptr;
    Rigidbody2D* body = nullptr;
    float cap = 0;
};

TEST_F(FastPartTest, TheShippedPartsCarryASpeedCap) {
    EXPECT_GT(cap, 15.0f);  // faster than a fall from the ceiling
    for (auto& p : character->Parts) {
        ASSERT_NE(p->GetComponent<VelocityLimiter>(), nullptr) << p->gameObject().name();
        EXPECT_EQ(p->GetComponent<VelocityLimiter>()->maxVelocityMagnitude, cap);
    }
}

TEST_F(FastPartTest, AtTheCapALimbStopsAtASawAndIsCut) {
    engine.Instantiate(*assets->LoadTemplate("templates/hazards/saw"), {4, 0, 0});
    Throw({0, 0}, {1, 0});
    float furthest = 0;
    for (int i = 0; i < 40; ++i) {
        engine.Frame(kStep);
        furthest = std::max(furthest, LimbAt().x);
    }
    EXPECT_GT(furthest, 3.0f);  // it got there
    EXPECT_LT(furthest, 4.0f);
    EXPECT_TRUE(limb->GetComponent<BreakablePart>()->Broken);
}

TEST_F(FastPartTest, AtTheCapALimbDoesNotPassAThinCeiling) {
    GameObject* ceiling = engine.CreateGameObject("Ceiling");
    ceiling->SetLayer(Layers::NameToLayer("Ceiling"));
    ceiling->transform().SetPosition({0, 3, 0});
    ceiling->AddComponent<BoxCollider2D>()->size = {20, 0.02f};
    Throw({0, 0}, {0, 1});
    float highest = 0;
    for (int i = 0; i < 40; ++i) {
        engine.Frame(kStep);
        highest = std::max(highest, LimbAt().y);
    }
    EXPECT_GT(highest, 2.5f);
    EXPECT_LT(highest, 3.0f);
}

TEST_F(FastPartTest, AtTheCapALimbThroughACoinTakesItOnce) {
    // Coins picked up, not the balance: the falling ragdoll may earn one for a flip.
    int before = PlayerProfile::CoinsCollectedToday();
    engine.Instantiate(*assets->LoadTemplate("templates/pickups/coin"), {4, 0, 0});
    Throw({0, 0}, {1, 0});
    engine.RunFrames(40, kStep);
    EXPECT_GT(LimbAt().x, 6.0f);  // it went straight through
    EXPECT_EQ(PlayerProfile::CoinsCollectedToday(), before + 1);
}

}  // namespace
}  // namespace tw
