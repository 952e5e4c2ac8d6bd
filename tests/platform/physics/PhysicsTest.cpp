/*
 * Checks the 2D physics layer on top of Box2D through a real engine: line casts, the mass of
 * jointed bodies, joints, contacts and triggers, layers, shapes that Box2D cannot take, and
 * repeatability. Most tests build objects with the fixture's helpers, run a number of frames that
 * each hold one physics step, then read transforms or what a probe component collected from
 * callbacks. The casts that take a fan or a path are compared with single casts over random
 * positions from a fixed seed. The last test runs a scripted world several times and compares
 * hashes of the final poses.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Joint2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "support/LogCapture.h"

namespace tw {
namespace {

// Remembers what the physics told it.
class ContactProbe : public Component {
public:
    // One entry per contact begun, so its size is also the number of contacts.
    std::vector<float> speeds;
    std::vector<std::string> triggers;
    // Runs inside the contact callback, after the speed has been recorded; it may be left empty.
    std::function<void(const Collision2D&)> onHit;
    void OnCollisionEnter2D(const Collision2D& c) override {
        speeds.push_back(c.relativeVelocity.Length());
        if (onHit) onHit(c);
    }
    void OnTriggerEnter2D(Collider2D& other) override {
        triggers.push_back(other.gameObject().name());
    }
};

// Its start step and contacts, in the order they arrive.
class StartAndContacts : public Component {
public:
    std::vector<std::string> calls;
    void Start() override { calls.push_back("Start"); }
    void OnCollisionEnter2D(const Collision2D&) override { calls.push_back("Collision"); }
    void OnTriggerEnter2D(Collider2D&) override { calls.push_back("Trigger"); }
};

// Runs `make` in its first physics step.
class MakeInFixedUpdate : public Component {
public:
    std::function<void()> make;
    void FixedUpdate() override {
        // `make` is emptied before it is called, so it runs in one physics step only.
        if (make) std::exchange(make, nullptr)();
    }
};

// Layer numbers, not masks: a cast's mask has bit 1u << layer set for each layer it sees. Objects
// made without a layer are on 0.
constexpr int kCeiling = 1, kCharacter = 2;

class PhysicsTest : public ::testing::Test {
protected:
    // The fixed step equals the frame time used by Steps, so one frame is one physics step and the
    // counts in the tests convert to time: 50 steps are one second.
    void SetUp() override {
        RegisterPhysicsTypes();
        TypeRegistry::Get().Register<ContactProbe>("ContactProbe");
        engine.time().SetFixedDeltaTime(0.02f);
    }

    // `size` is the full width and height around `at`: a box at y 9 that is 1 high has its
    // underside at 8.5. A static box gets a collider and no Rigidbody2D, so asking it for one
    // finds nothing.
    GameObject* Box(const char* name, Vec2 at, Vec2 size, BodyType type, int layer = 0) {
        GameObject* o = engine.CreateGameObject(name);
        o->SetLayer(layer);
        o->transform().SetPosition({at.x, at.y, 0});
        if (type != BodyType::Static) o->AddComponent<Rigidbody2D>()->bodyType = type;
        o->AddComponent<BoxCollider2D>()->size = size;
        return o;
    }
    // The body keeps its default type, which is dynamic, so it falls unless the test sets its
    // gravityScale to 0.
    GameObject* Ball(const char* name, Vec2 at, float radius) {
        GameObject* o = engine.CreateGameObject(name);
        o->transform().SetPosition({at.x, at.y, 0});
        o->AddComponent<Rigidbody2D>();
        o->AddComponent<CircleCollider2D>()->radius = radius;
        return o;
    }
    void Steps(int n) { engine.RunFrames(n, 0.02f); }

    Engine engine;
};

TEST_F(PhysicsTest, LineCastFindsTheCeilingAndNotTheCharacterOrATrigger) {
    GameObject* ceiling = Box("Ceiling", {0, 9}, {40, 1}, BodyType::Static, kCeiling);
    Box("Character", {0, 0}, {0.5f, 1}, BodyType::Dynamic, kCharacter);
    GameObject* coin = Box("Coin", {2.5f, 5}, {1, 1}, BodyType::Static);
    coin->GetComponent<BoxCollider2D>()->isTrigger = true;
    GameObject* crate = Box("Crate", {-3, 4}, {1, 1}, BodyType::Static, kCharacter);

    // From inside the character, up and forward: the character's own box contains the
    // start point and is not reported; the trigger on the way is passed.
    RaycastHit2D hit = Physics2D::Linecast(engine, {0, 0}, {5, 10});
    // No step has run yet, so the cast itself has to bring the new colliders into the world before
    // it looks.
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit.collider->gameObject(), ceiling);
    // The underside is at 9 - 0.5 = 8.5, and on the line from (0, 0) to (5, 10) x is half of y, so
    // the hit is at (4.25, 8.5). The coin at (2.5, 5) lies exactly on that line.
    EXPECT_NEAR(hit.point.y, 8.5f, 1e-3);
    EXPECT_NEAR(hit.point.x, 4.25f, 1e-3);
    EXPECT_NEAR(hit.distance, std::sqrt(4.25f * 4.25f + 8.5f * 8.5f), 1e-3);

    // A layer mask passes shapes of other layers.
    EXPECT_EQ(&Physics2D::Linecast(engine, {-3, 0}, {-3, 10}).collider->gameObject(), crate);
    // The crate spans y 3.5 to 4.5 on this line. Without its layer in the mask, the cast goes on
    // to the ceiling.
    EXPECT_EQ(
        &Physics2D::Linecast(engine, {-3, 0}, {-3, 10}, 1u << kCeiling).collider->gameObject(),
        ceiling);
    // Ends at y 5, well below the ceiling at 8.5.
    EXPECT_FALSE(Physics2D::Linecast(engine, {0, 0}, {0, 5}, 1u << kCeiling));
    EXPECT_FALSE(Physics2D::Linecast(engine, {1, 1}, {1, 1}));  // zero length
}

TEST_F(PhysicsTest, AFanOfLineCastsAnswersAsEachCastWould) {
    // Rock of every kind a level has, something of another layer, a trigger and a moving
    // body, all close together.
    Box("Ceiling", {0, 4}, {12, 1}, BodyType::Static, kCeiling);
    GameObject* jag = engine.CreateGameObject("Jag");
    jag->SetLayer(kCeiling);
    jag->transform().SetPosition({-2, -2, 0});
    jag->transform().SetRotation(20);
    jag->AddComponent<PolygonCollider2D>()->points = {{-2, 0},   {0, 1.5f}, {0.5f, 0},
                                                      {1.5f, 1}, {2, -1},   {-1, -1.5f}};
    GameObject* floor = engine.CreateGameObject("Floor");
    auto* chain = floor->AddComponent<EdgeCollider2D>();
    chain->points = {{-6, -4}, {-3, -3.5f}, {0, -4.2f}, {3, -3}, {6, -4}};
    // Makes the answer depend on the side a ray comes from, which the fan has to get right as
    // well.
    chain->oneSided = true;
    GameObject* ledge = engine.CreateGameObject("Ledge");
    ledge->AddComponent<EdgeCollider2D>()->points = {{2, 1}, {4, 2}};
    Box("Crate", {3, -1}, {1, 1}, BodyType::Static, kCharacter);
    Box("Coin", {-4, 1}, {1, 1}, BodyType::Static)->GetComponent<BoxCollider2D>()->isTrigger = true;
    Ball("Ball", {1, 0}, 0.5f);
    // The steps build the shapes in Box2D and let the ball move. Nothing changes after that, so
    // all casts below question one and the same state.
    Steps(5);

    // A fixed seed, so a failing ray comes back on the next run.
    Random random(7);
    PhysicsWorld& physics = PhysicsWorld::Of(engine);
    int hits = 0, misses = 0;
    // Every layer, then the ceiling layer alone, then layers 0 and 1 together, which leaves out
    // only the crate.
    for (unsigned mask : {~0u, 1u << kCeiling, 1u << 0 | 1u << kCeiling}) {
        for (int fan = 0; fan < 400; ++fan) {
            Vec2 from{random.Range(-6.0f, 6.0f), random.Range(-5.0f, 5.0f)};
            float reach = random.Range(0.0f, 3.0f);
            std::vector<Vec2> ends;
            for (int i = 0; i < 16; ++i) {
                // Sixteen angles, one sixteenth of a full turn apart: 16 x 0.3926991 is about
                // 6.2832.
                float a = static_cast<float>(i) * 0.3926991f;
                ends.push_back(from + Vec2{std::cos(a), std::sin(a)} * reach);
            }
            ends.push_back(from);  // a ray of no length hits nothing
            // One answer for each end point, in their order: the sixteen rays and the one of no
            // length.
            bool fanHits[17];
            physics.LinecastFanBuilt(from, ends, mask, fanHits);
            for (size_t i = 0; i < ends.size(); ++i) {
                bool one = static_cast<bool>(physics.LinecastBuilt(from, ends[i], mask));
                ASSERT_EQ(fanHits[i], one) << "from " << from.x << ", " << from.y << " to "
                                           << ends[i].x << ", " << ends[i].y << " mask " << mask;
                (one ? hits : misses)++;
            }
        }
    }
    // Both answers came up often.
    EXPECT_GT(hits, 3000);
    EXPECT_GT(misses, 3000);
}

TEST_F(PhysicsTest, ALineCastAlongAPathFindsWhatTheCastsOfItsChordsFind) {
    Box("Ceiling", {0, 4}, {12, 1}, BodyType::Static, kCeiling);
    GameObject* jag = engine.CreateGameObject("Jag");
    jag->SetLayer(kCeiling);
    jag->transform().SetPosition({-2, -2, 0});
    jag->AddComponent<PolygonCollider2D>()->points = {{-2, 0},   {0, 1.5f}, {0.5f, 0},
                                                      {1.5f, 1}, {2, -1},   {-1, -1.5f}};
    auto* chain = engine.CreateGameObject("Floor")->AddComponent<EdgeCollider2D>();
    chain->points = {{-6, -4}, {-3, -3.5f}, {0, -4.2f}, {3, -3}, {6, -4}};
    chain->oneSided = true;
    Box("Crate", {3, -1}, {1, 1}, BodyType::Static, kCharacter);
    Box("Coin", {-4, 1}, {1, 1}, BodyType::Static)->GetComponent<BoxCollider2D>()->isTrigger = true;

    Random random(11);
    PhysicsWorld& physics = PhysicsWorld::Of(engine);
    int hits = 0;
    for (unsigned mask : {~0u, 1u << kCeiling}) {
        for (int path = 0; path < 300; ++path) {
            // A thrown drop's path: a few chords of a parabola.
            Vec2 p{random.Range(-6.0f, 6.0f), random.Range(-4.0f, 4.0f)};
            // Start speed of the drop. Mostly it goes upward, so many paths rise first and then
            // bend back down.
            Vec2 v{random.Range(-6.0f, 6.0f), random.Range(-2.0f, 6.0f)};
            std::vector<Vec2> points{p};
            for (int i = 0; i < 10; ++i) {
                // Each chord stands for 0.15 s of flight; the speed drops by 9.81 x 0.15, about
                // 1.47, before the point moves on.
                v.y -= 9.81f * 0.15f;
                p = p + v * 0.15f;
                points.push_back(p);
            }
            // Every fiftieth path ends in two equal points, which must neither hit nor upset the
            // chord count.
            if (path % 50 == 0) points.push_back(p);  // a chord of no length
            size_t chord = 0;
            RaycastHit2D along = physics.LinecastPath(points, mask, chord);
            RaycastHit2D expected;
            size_t expectedChord = 0;
            // The reference answer: cast chord by chord and stop at the first hit. Chord i runs
            // from point i - 1 to point i, so the numbers start at 1.
            for (size_t i = 1; i < points.size() && !expected; ++i)
                if ((expected = physics.Linecast(points[i - 1], points[i], mask)))
                    expectedChord = i;
            ASSERT_EQ(static_cast<bool>(along), static_cast<bool>(expected)) << path;
            // After a miss on both sides there is no hit to compare, and `chord` is not looked at.
            if (!expected) continue;
            ++hits;
            EXPECT_EQ(chord, expectedChord);
            EXPECT_EQ(along.collider, expected.collider);
            // Compared exactly, without a tolerance: the path cast has to give the same numbers as
            // the single cast, not merely close ones.
            EXPECT_EQ(along.point, expected.point);
            EXPECT_EQ(along.normal, expected.normal);
            EXPECT_EQ(along.fraction, expected.fraction);
        }
    }
    // Out of 600 paths, these bounds ask for more than 100 hits and at least 51 misses.
    EXPECT_GT(hits, 100);
    EXPECT_LT(hits, 550);
}

TEST_F(PhysicsTest, AnAssemblysMassFollowsEveryChangeToItsBodiesAndJoints) {
    // A chain of three bodies (1, 2 and 4 kg) hinged together, and one on its own.
    std::vector<GameObject*> links;
    for (int i = 0; i < 3; ++i) {
        links.push_back(Box("Link", {2.0f * static_cast<float>(i), 0}, {1, 1}, BodyType::Dynamic));
        // Powers of two, so each choice of links has a sum of its own: a result of 3 can only be
        // the first two.
        links.back()->GetComponent<Rigidbody2D>()->mass = static_cast<float>(1 << i);
    }
    auto* first = links[0]->AddComponent<HingeJoint2D>();
    first->connectedBody = links[1]->GetComponent<Rigidbody2D>();
    auto* second = links[1]->AddComponent<HingeJoint2D>();
    second->connectedBody = links[2]->GetComponent<Rigidbody2D>();
    GameObject* loner = Box("Loner", {0, 5}, {1, 1}, BodyType::Dynamic);
    Steps(1);
    PhysicsWorld& physics = PhysicsWorld::Of(engine);
    // Always measured from the first link. The body is looked up anew on each call, so no Box2D
    // pointer is kept across the changes below.
    auto mass = [&] { return physics.AssemblyMass(links[0]->GetComponent<Rigidbody2D>()->body()); };

    struct Case {
        const char* change;
        std::function<void()> apply;
        float expected;
    };
    // The cases build on each other, so their order matters. The chain is 1 + 2 + 4 = 7, then 1 +
    // 2 + 8 = 11; without the second joint only 1 + 2 = 3 are reached. A kinematic middle link
    // neither counts nor connects, which leaves 1. The loner adds its default mass of 1 for 12,
    // and destroying the middle link cuts everything off but the first.
    const Case cases[] = {
        {"as built", [] {}, 7},
        {"a mass set", [&] { links[2]->GetComponent<Rigidbody2D>()->mass = 8; }, 11},
        {"a joint switched off", [&] { second->SetEnabled(false); }, 3},
        {"the joint back", [&] { second->SetEnabled(true); }, 11},
        {"a body made kinematic",
         [&] { links[1]->GetComponent<Rigidbody2D>()->bodyType = BodyType::Kinematic; }, 1},
        {"dynamic again",
         [&] { links[1]->GetComponent<Rigidbody2D>()->bodyType = BodyType::Dynamic; }, 11},
        {"another body joined",
         [&] {
             auto* h = links[2]->AddComponent<HingeJoint2D>();
             h->connectedBody = loner->GetComponent<Rigidbody2D>();
         },
         12},
        {"a body destroyed", [&] { engine.Destroy(links[1]); }, 1},
    };
    for (const Case& c : cases) {
        c.apply();
        // Lets the change reach the world, or the end of the frame in the case of Destroy, before
        // the mass is asked for.
        Steps(1);
        EXPECT_FLOAT_EQ(mass(), c.expected) << c.change;
        // Nothing has changed since the line above, so an answer remembered from that call must be
        // equally right.
        EXPECT_FLOAT_EQ(mass(), c.expected) << c.change << ", asked again";
    }
}

TEST_F(PhysicsTest, ASpringToAWorldPointPullsTheBodyAndFollowsItsAnchor) {
    GameObject* body = Ball("Body", {0, 0}, 0.25f);
    body->GetComponent<Rigidbody2D>()->gravityScale = 0;
    auto* spring = body->AddComponent<SpringJoint2D>();
    spring->frequency = 2;
    spring->dampingRatio = 0.5f;
    // Switched off so that the rest length of 0 is kept: the body is then pulled onto the anchor
    // itself and not held at its starting distance. With no connected body, the anchor is a point
    // in the world.
    spring->autoConfigureDistance = false;
    spring->distance = 0;
    spring->SetConnectedAnchor({4, 3});
    // Two seconds at 2 Hz with half of critical damping, enough for the swing to die down.
    Steps(100);
    Vec3 p = body->transform().position();
    EXPECT_NEAR(p.x, 4, 0.05);
    EXPECT_NEAR(p.y, 3, 0.05);

    // Moving the anchor moves where it is pulled.
    spring->SetConnectedAnchor({-2, 0});
    Steps(150);
    EXPECT_NEAR(body->transform().position().x, -2, 0.05);

    // Auto-configured, the rest length is the separation: the body stays where it is.
    spring->SetAutoConfigureDistance(true);
    // Any speed left over would carry the body away from the point where it is to stay.
    body->GetComponent<Rigidbody2D>()->SetVelocity({0, 0});
    // Five above the anchor at (-2, 0). The length comes out as 5 although the setting was made
    // before the move, so it is measured at the new position.
    body->transform().SetPosition({-2, 5, 0});
    Steps(10);
    EXPECT_NEAR(spring->distance, 5, 0.05);
    EXPECT_NEAR(body->transform().position().y, 5, 0.05);

    // Disabled, it no longer acts: the body falls under gravity.
    spring->SetEnabled(false);
    // Gravity was off until now; without it a body let go would just hang there. In one second it
    // falls about 4.9 m from y 5.
    body->GetComponent<Rigidbody2D>()->gravityScale = 1;
    Steps(50);
    EXPECT_LT(body->transform().position().y, 3);
}

TEST_F(PhysicsTest, ADistanceJointRopeStopsTheFallButNotTheRise) {
    GameObject* body = Ball("Body", {0, -2}, 0.2f);
    auto* rope = body->AddComponent<DistanceJoint2D>();
    rope->maxDistanceOnly = true;
    rope->SetConnectedAnchor({0, 0});  // auto-configured: the rope is 2 long
    // Over a second of hanging: the body must not sag below its starting height or change the
    // configured length.
    Steps(60);
    EXPECT_NEAR(rope->distance, 2, 1e-3);
    EXPECT_NEAR(body->transform().position().y, -2, 0.05);
    // Thrown up, it rises above the anchor: a rope does not push.
    body->GetComponent<Rigidbody2D>()->SetVelocity({0, 8});
    // In 0.3 s at 8 m/s, less what gravity takes, it climbs about 2 m from y -2. A rigid rod of
    // length 2 would have held it on a circle.
    Steps(15);
    EXPECT_GT(body->transform().position().y, -1.0f);
    // Now a rod, which pushes as well as pulls, with a set length replacing the configured one.
    rope->maxDistanceOnly = false;
    rope->SetDistance(1);
    Steps(60);
    // Only the distance is checked, as the body may still be swinging around the anchor.
    EXPECT_NEAR(Vec2::Distance(body->transform().position().xy(), {0, 0}), 1, 0.05);
}

TEST_F(PhysicsTest, ContactBeginsOnceWithTheImpactSpeed) {
    Box("Ground", {0, -0.5f}, {20, 1}, BodyType::Static);
    GameObject* ball = Ball("Ball", {0, 5.25f}, 0.25f);
    auto* probe = ball->AddComponent<ContactProbe>();
    Steps(150);  // falls 5 m, bounces a little, comes to rest
    // Lying on the ground for the remaining time must not be reported as a new contact.
    ASSERT_EQ(probe->speeds.size(), 1u);
    // The ball's underside starts at 5.25 - 0.25 = 5, so the speed at impact is about 9.9 m/s. One
    // step adds nearly 0.2 m/s, which the tolerance has to cover.
    EXPECT_NEAR(probe->speeds[0], std::sqrt(2 * 9.81f * 5), 0.4);
}

TEST_F(PhysicsTest, AFastBodyThroughATriggerEntersItOnce) {
    GameObject* gate = Box("Gate", {5, 0}, {0.4f, 2}, BodyType::Static);
    gate->GetComponent<BoxCollider2D>()->isTrigger = true;
    auto* gateProbe = gate->AddComponent<ContactProbe>();
    GameObject* bullet = Ball("Bullet", {0, 0}, 0.05f);
    auto* rb = bullet->GetComponent<Rigidbody2D>();
    rb->gravityScale = 0;
    rb->continuous = true;
    rb->SetVelocity({12, 0});  // a swinging limb: 0.24 m a step, the gate stays in view
    auto* bulletProbe = bullet->AddComponent<ContactProbe>();
    Steps(60);
    // Both sides are told, each with the name of the other, although the gate has no body of its
    // own.
    EXPECT_EQ(gateProbe->triggers, std::vector<std::string>{"Bullet"});
    EXPECT_EQ(bulletProbe->triggers, std::vector<std::string>{"Gate"});
    // The gate does not slow it: 60 steps of 0.24 m come to 14.4 m.
    EXPECT_GT(bullet->transform().position().x, 10);
}

TEST_F(PhysicsTest, GroupsAndLayersDecideWhatCollides) {
    PhysicsWorld::Of(engine).settings().IgnoreLayerCollision(kCharacter, 3);
    Box("Ground", {0, -0.5f}, {20, 1}, BodyType::Static);
    GameObject* a = Box("A", {0, 0.5f}, {1, 1}, BodyType::Dynamic, kCharacter);
    GameObject* b = Box("B", {0, 3}, {1, 1}, BodyType::Dynamic, kCharacter);
    GameObject* c = Box("C", {3, 0.5f}, {1, 1}, BodyType::Dynamic, kCharacter);
    GameObject* d = Box("D", {3, 3}, {1, 1}, BodyType::Dynamic, 3);
    // Two colliders that share a negative group never collide, whatever their layers say.
    a->GetComponent<BoxCollider2D>()->group = -1;
    b->GetComponent<BoxCollider2D>()->group = -1;
    // Two seconds, ample for the upper boxes to fall. The ground's surface is at y 0, so a box of
    // height 1 rests at 0.5; had the lower box held the upper one, that would be at 1.5.
    Steps(100);
    // Same negative group: B falls through A to the ground; D ignores C's layer.
    EXPECT_NEAR(b->transform().position().y, 0.5f, 0.05);
    EXPECT_NEAR(d->transform().position().y, 0.5f, 0.05);
    EXPECT_NEAR(c->transform().position().y, 0.5f, 0.05);
}

TEST_F(PhysicsTest, HingeLimitsHoldAndDisablingTheHingeLetsThePartGo) {
    GameObject* torso = Box("Torso", {0, 0}, {0.4f, 1}, BodyType::Kinematic);
    GameObject* arm = Box("Arm", {0.7f, 0.5f}, {1, 0.2f}, BodyType::Dynamic);
    auto* hinge = arm->AddComponent<HingeJoint2D>();
    hinge->connectedBody = torso->GetComponent<Rigidbody2D>();
    // In the arm's own frame: its left end, which lies at (0.2, 0.5) in the world, on the torso's
    // right edge.
    hinge->anchor = {-0.5f, 0};
    hinge->useLimits = true;
    hinge->lowerAngle = -30;
    hinge->upperAngle = 45;
    // Arm and torso touch at the hinge. In one negative group they do not collide, so only the
    // limit can stop the turn.
    arm->GetComponent<BoxCollider2D>()->group = -1;
    torso->GetComponent<BoxCollider2D>()->group = -1;
    Steps(100);
    // Gravity turns the arm down until the lower limit stops it.
    EXPECT_NEAR(hinge->jointAngle(), -30, 2);
    // The torso is kinematic and does not turn, so the arm's own rotation equals the joint angle.
    EXPECT_NEAR(arm->transform().rotation(), -30, 2);
    hinge->SetEnabled(false);
    Steps(50);
    // One second of free fall is about 4.9 m, which takes the arm well past this.
    EXPECT_LT(arm->transform().position().y, -3);
}

TEST_F(PhysicsTest, ContactCallbacksMayDestroyAndCreateObjects) {
    Box("Ground", {0, -0.5f}, {20, 1}, BodyType::Static);
    GameObject* ball = Ball("Ball", {0, 1}, 0.25f);
    auto* probe = ball->AddComponent<ContactProbe>();
    Ref<GameObject> ref = ball;
    int spawned = 0;
    probe->onHit = [&](const Collision2D& c) {
        // Box2D does not allow bodies to be added or removed while it steps, so the engine has to
        // make both this and the new ball work from within a callback.
        engine.Destroy(&probe->gameObject());
        Ball("Drop", c.point + Vec2{0, 1}, 0.05f);
        ++spawned;
    };
    Steps(60);
    // The ball is gone after the run, so only the reference may be asked, not `ball` or `probe`.
    EXPECT_FALSE(ref);
    // A second contact of the destroyed ball would have called the hook again.
    EXPECT_EQ(spawned, 1);
    // The drop is made 1 m above the contact point and ends on the ground with its centre at about
    // 0.05, so it did take part in the simulation.
    EXPECT_LT(engine.Find("Drop")->transform().position().y, 0.2f);
}

TEST_F(PhysicsTest, ABodyMadeInAPhysicsStepStartsBeforeItsFirstContact) {
    Box("Ground", {0, -0.5f}, {20, 1}, BodyType::Static);
    GameObject* zone = Box("Zone", {30, 0}, {2, 2}, BodyType::Static);
    zone->GetComponent<BoxCollider2D>()->isTrigger = true;
    StartAndContacts* onGround = nullptr;
    StartAndContacts* inZone = nullptr;
    // Both are built before the world step that follows, and overlap from the start.
    engine.CreateGameObject("Maker")->AddComponent<MakeInFixedUpdate>()->make = [&] {
        // The centre at 0.2 with a radius of 0.25 reaches 0.05 into the ground, so the very first
        // world step finds a contact.
        onGround = Ball("Dropped", {0, 0.2f}, 0.25f)->AddComponent<StartAndContacts>();
        GameObject* floating = Ball("Floating", {30, 0}, 0.25f);
        // Keeps the ball inside the zone and leaves the overlap as the only cause of the trigger.
        floating->GetComponent<Rigidbody2D>()->gravityScale = 0;
        inZone = floating->AddComponent<StartAndContacts>();
    };
    // One step has to hold it all: the making, the start step and the contacts.
    Steps(1);
    ASSERT_TRUE(onGround && inZone);
    EXPECT_EQ(onGround->calls, (std::vector<std::string>{"Start", "Collision"}));
    EXPECT_EQ(inZone->calls, (std::vector<std::string>{"Start", "Trigger"}));
}

TEST_F(PhysicsTest, MassIsSetNotDerivedFromArea) {
    // An area of 16. Box2D takes a body's mass from density times area, so the set mass has to be
    // imposed against that. It is read back here without a step in between.
    GameObject* big = Box("Big", {0, 0}, {4, 4}, BodyType::Dynamic);
    big->GetComponent<Rigidbody2D>()->mass = 2.5f;
    EXPECT_FLOAT_EQ(big->GetComponent<Rigidbody2D>()->GetMass(), 2.5f);
}

TEST_F(PhysicsTest, AKinematicBodyMovedByCodeHitsWithItsSpeed) {
    GameObject* target = Box("Target", {2, 0}, {0.5f, 0.5f}, BodyType::Dynamic);
    target->GetComponent<Rigidbody2D>()->gravityScale = 0;
    auto* probe = target->AddComponent<ContactProbe>();
    GameObject* saw = Box("Saw", {0, 0}, {0.5f, 0.5f}, BodyType::Kinematic);
    for (int i = 0; i < 40 && probe->speeds.empty(); ++i) {
        // The body is given no velocity: its speed of 0.1 m in 0.02 s has to be worked out from
        // the moves. The boxes meet when the saw's centre nears 1.5, about the fifteenth move, and
        // the loop ends with the first contact.
        saw->transform().SetPosition({0.1f * static_cast<float>(i + 1), 0, 0});  // 5 m/s
        Steps(1);
    }
    ASSERT_EQ(probe->speeds.size(), 1u);
    EXPECT_NEAR(probe->speeds[0], 5, 0.3);
}

TEST_F(PhysicsTest, DegenerateShapesAreLeftOutWithAnError) {
    test::LogCapture log;
    GameObject* o = engine.CreateGameObject("Flat");
    // Three points on one line enclose no area, so no shape can be made of them.
    o->AddComponent<PolygonCollider2D>()->points = {{0, 0}, {1, 0}, {2, 0}};
    // Builds the colliders without running a step.
    PhysicsWorld::Of(engine).Sync();
    EXPECT_TRUE(log.Contains("Flat is degenerate"));
    EXPECT_TRUE(o->GetComponent<PolygonCollider2D>()->fixtures().empty());

    // A concave polygon is split into pieces and still collides everywhere inside.
    GameObject* l = engine.CreateGameObject("L");
    // Box2D polygons are convex, so the L is cut up. The two points found lie in its upright and
    // its foot; (2, 2) lies in the notch, which must stay open.
    l->AddComponent<PolygonCollider2D>()->points = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};
    EXPECT_TRUE(l->GetComponent<PolygonCollider2D>()->OverlapPoint({0.5f, 2.5f}));
    EXPECT_TRUE(l->GetComponent<PolygonCollider2D>()->OverlapPoint({2.5f, 0.5f}));
    EXPECT_FALSE(l->GetComponent<PolygonCollider2D>()->OverlapPoint({2, 2}));
}

// Values a template may hold that Box2D aborts on: each is left out with a line naming the
// object, or held within what Box2D takes (negative drag is none), and the world steps on.
TEST_F(PhysicsTest, WhatBox2DWouldAbortOnIsLeftOutOrHeldInRange) {
    // Just under the largest float, about 3.4e38: finite itself, but nearly any product with it
    // overflows to infinity.
    constexpr float kHuge = 3e38f;
    struct Case {
        const char* name;
        std::function<void(GameObject&)> make;
        const char* logged;  // null: accepted without a line
    };
    const Case cases[] = {
        {"Self",
         [](GameObject& o) {
             o.AddComponent<Rigidbody2D>();
             o.AddComponent<HingeJoint2D>()->connectedBody = o.GetComponent<Rigidbody2D>();
         },
         "Self is connected to its own body"},
        {"Speck",
         [](GameObject& o) {
             // The inertia about the centre is what remains after subtracting the squared
             // distance. Near 1000 x 1000 floats are 0.0625 apart, so the circle's own 0.01 x 0.01
             // / 2 = 0.00005 is rounded away.
             o.AddComponent<Rigidbody2D>();
             auto* c = o.AddComponent<CircleCollider2D>();
             c->radius = 0.01f;
             c->offset = {1000, 0};
         },
         "Speck is too large, or too small for its distance from its body"},
        {"Giant",
         [](GameObject& o) {
             o.AddComponent<Rigidbody2D>();
             o.AddComponent<CircleCollider2D>()->radius = kHuge;
         },
         "Giant is too large"},
        {"Beyond",
         [&](GameObject& o) {
             o.transform().SetLocalScale({kHuge, kHuge, 1});
             GameObject* far = engine.CreateGameObject("Far", &o);
             // Each value is finite, but 10 times the parent's scale is not. The child is the one
             // with the body, so the line names "Far" and not "Beyond".
             far->transform().SetLocalPosition({10, 0, 0});
             far->AddComponent<Rigidbody2D>();
             far->AddComponent<CircleCollider2D>()->radius = 1;
         },
         "Far has no finite position"},
        {"Vast",
         [](GameObject& o) {
             o.AddComponent<Rigidbody2D>();
             // Has four proper corners, but its area overflows; it is reported in the same words
             // as a flat polygon.
             o.AddComponent<PolygonCollider2D>()->points = {
                 {0, 0}, {kHuge, 0}, {kHuge, kHuge}, {0, kHuge}};
         },
         "Vast is degenerate"},
        {"Braking",
         [](GameObject& o) {
             auto* rb = o.AddComponent<Rigidbody2D>();
             rb->linearDrag = -1;
             rb->angularDrag = -0.05f;
             o.AddComponent<CircleCollider2D>()->radius = 0.5f;
         },
         nullptr},
        {"Heavy",
         [](GameObject& o) {
             // The mass is accepted as it is, yet with the circle 3 off the body's origin, mass
             // times 3 x 3 overflows, and the step must survive that.
             o.AddComponent<Rigidbody2D>()->mass = kHuge;
             auto* c = o.AddComponent<CircleCollider2D>();
             c->radius = 0.5f;
             c->offset = {3, 0};
         },
         nullptr},
    };
    // All cases share one engine, so objects from earlier cases are still there and are stepped
    // along. An accepted case must log no error even so, which means that what was left out is not
    // reported again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        GameObject* o = engine.CreateGameObject(c.name);
        c.make(*o);
        Steps(2);
        if (c.logged)
            EXPECT_TRUE(log.Contains(c.logged));
        else
            EXPECT_TRUE(log.Errors().empty());
    }
}

// A scripted little world: a swinging body on a spring, a pile of boxes kicked by seeded
// random impulses. Returns a hash of every body's final pose.
uint64_t RunScripted(uint64_t seed) {
    // A plain test has no fixture to register the types. The engine is local, so two runs share no
    // world.
    RegisterPhysicsTypes();
    Random random(seed);
    Engine engine;
    auto box = [&](Vec2 at, BodyType type, Vec2 size) {
        GameObject* o = engine.CreateGameObject("B");
        o->transform().SetPosition({at.x, at.y, 0});
        if (type != BodyType::Static) o->AddComponent<Rigidbody2D>()->bodyType = type;
        o->AddComponent<BoxCollider2D>()->size = size;
        return o;
    };
    box({0, -0.5f}, BodyType::Static, {30, 1});
    std::vector<GameObject*> bodies;
    for (int i = 0; i < 12; ++i)
        bodies.push_back(
            box({-3.0f + 0.5f * static_cast<float>(i % 6), 0.5f + static_cast<float>(i / 6)},
                BodyType::Dynamic, {0.45f, 0.45f}));
    GameObject* swinger = box({4, 4}, BodyType::Dynamic, {0.3f, 0.6f});
    auto* spring = swinger->AddComponent<SpringJoint2D>();
    spring->autoConfigureDistance = false;
    spring->distance = 0;
    spring->frequency = 1.5f;
    spring->dampingRatio = 0.1f;
    spring->SetConnectedAnchor({7, 8});
    bodies.push_back(swinger);
    for (int frame = 0; frame < 300; ++frame) {
        // Ten kicks, on frames 0, 30 and so on up to 270.
        if (frame % 30 == 0) {
            auto* rb =
                bodies[static_cast<size_t>(random.Range(0, 12))]->GetComponent<Rigidbody2D>();
            // The braces matter: their entries are evaluated from left to right, so the first draw
            // is always x. Passed as ordinary function arguments, the two draws could come in
            // either order, depending on the compiler.
            rb->AddImpulse({random.Range(-2.0f, 2.0f), random.Range(0.0f, 3.0f)});
        }
        engine.Frame(1.0f / 60);
    }
    uint64_t h = 1469598103934665603ULL;
    auto mix = [&](float f) {
        uint32_t bits;
        // Takes the exact bits of the float, so a difference in its last place already changes the
        // hash.
        std::memcpy(&bits, &f, sizeof bits);
        // The multiplication wraps around, which is well defined for unsigned numbers. Because
        // each step builds on the last, the order of the values counts as well.
        h = (h ^ bits) * 1099511628211ULL;
    };
    for (GameObject* b : bodies) {
        mix(b->transform().position().x);
        mix(b->transform().position().y);
        mix(b->transform().rotation());
    }
    return h;
}

TEST(PhysicsDeterminismTest, TheSameSeedAndInputsGiveTheSameWorld) {
    uint64_t a = RunScripted(11);
    EXPECT_EQ(a, RunScripted(11));
    // Guards the check above: a hash that ignored the world, or kicks that ignored the seed, would
    // pass it too.
    EXPECT_NE(a, RunScripted(12));
}

}  // namespace
}  // namespace tw
