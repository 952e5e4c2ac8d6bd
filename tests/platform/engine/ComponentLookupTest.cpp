#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Template.h"

namespace tw {
namespace {

// A family the way the game has them (colliders, renderers): a base several kinds share,
// a kind registered under two names, one never registered, and an interface beside the base.
class Shape : public Component {};
class Round final : public Shape {};
class Square : public Shape {};
class Crate final : public Square {};
class Unlisted final : public Shape {};
class Hurts {
public:
    virtual ~Hurts() = default;
};
class Spike final : public Component, public Hurts {};
class Plain final : public Component {};

class ComponentLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& types = TypeRegistry::Get();
        types.Register<Round>("LookupRound");
        types.Register<Square>("LookupSquare");
        types.Register<Crate>("LookupCrate");
        types.Register<Crate>("LookupCrateAgain");
        types.Register<Spike>("LookupSpike");
        types.Register<Plain>("LookupPlain");
    }
    Engine engine;
};

TEST_F(ComponentLookupTest, EveryLookupFindsWhatACastWouldFind) {
    GameObject* o = engine.CreateGameObject("Thing");
    o->AddComponent<Plain>();
    auto* round = o->AddComponent<Round>();
    auto* square = o->AddComponent<Square>();
    auto* crate =
        static_cast<Crate*>(o->AddComponent(*TypeRegistry::Get().Find("LookupCrateAgain")));
    auto* spike = o->AddComponent<Spike>();
    GameObject* clone = engine.Instantiate(*o, {0, 0, 0});
    auto* unlisted = o->AddComponent<Unlisted>();

    // Each object twice: the first answer for a type is remembered for the next.
    for (GameObject* thing : {o, o, clone, clone}) {
        const size_t extra = thing == o;  // the unregistered kind, which a clone cannot copy
        EXPECT_EQ(thing->GetComponents<Component>().size(), 5 + extra);
        EXPECT_EQ(thing->GetComponents<Shape>().size(), 3 + extra);
        EXPECT_EQ(thing->GetComponents<Square>().size(), 2u);
        EXPECT_EQ(thing->GetComponents<Crate>().size(), 1u);
        EXPECT_EQ(thing->GetComponents<Hurts>().size(), 1u);
        EXPECT_EQ(thing->GetComponents<Unlisted>().size(), extra);
        EXPECT_EQ(thing->GetComponents<Round>().size(), 1u);
    }
    EXPECT_EQ(o->GetComponent<Shape>(), round);
    EXPECT_EQ(o->GetComponent<Square>(), square);
    EXPECT_EQ(o->GetComponent<Crate>(), crate);
    EXPECT_EQ(o->GetComponent<Unlisted>(), unlisted);
    EXPECT_EQ(o->GetComponent<Spike>(), spike);
    EXPECT_EQ(o->GetComponent<Hurts>(), static_cast<Hurts*>(spike));
    EXPECT_EQ(clone->GetComponent<Crate>(), clone->GetComponents<Square>()[1]);

    GameObject* plain = engine.CreateGameObject("Plain");
    plain->AddComponent<Plain>();
    EXPECT_EQ(plain->GetComponent<Shape>(), nullptr);
    EXPECT_EQ(plain->GetComponent<Hurts>(), nullptr);
}

}  // namespace
}  // namespace tw
