#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "meta/CoinsCounter.h"
#include "meta/MetaTypes.h"
#include "meta/RewardCoin.h"
#include "meta/RewardCoinsSpawner.h"
#include "platform/engine/Random.h"
#include "platform/engine/Template.h"
#include "platform/render/RectTransform.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Text.h"
#include "profile/ProfileFixture.h"

namespace tw {
namespace {

// Binary-exact: the timers run down to exactly 0, so the frame a phase ends on is known.
constexpr float kFrame = 1.0f / 32;

// The profile's fixture with the UI and reward types, one physics step a frame.
class RewardTest : public test::ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        RegisterRenderTypes();
        RegisterMetaTypes();
        Random::Global().Seed(11);
        engine.time().SetFixedDeltaTime(kFrame);
    }
    GameObject* Ui(const char* name, GameObject* parent = nullptr) {
        GameObject* o = engine.CreateGameObject(name, parent);
        o->AddComponent<RectTransform>();
        return o;
    }
    std::string Label(const GameObject& o) const { return o.GetComponent<Text>()->text; }
    void Frame() { engine.Frame(kFrame); }
};

// The balance label, in frames counted from the first request. Counting frames show
// amount × elapsed / time + old balance in float, truncated toward zero.
TEST_F(RewardTest, TheBalanceLabelHoldsForTheFreezeThenCountsUpToTheLiveBalance) {
    struct Call {
        int beforeFrame;
        float delay, time;
        int amount, creditedTo;
    };
    const struct {
        const char* name;
        int balance;
        std::vector<Call> calls;
        std::map<int, std::string> labels;
    } cases[] = {
        {"freeze, then count",
         120,
         {{1, 0.25f, 0.5f, 50, 170}},
         {{1, "120"},
          {8, "120"},
          {9, "120"},
          {10, "123"},
          {13, "132"},
          {24, "166"},
          {25, "170"},
          {30, "170"}}},
        {"no count time", 120, {{1, 0.25f, 0, 50, 170}}, {{8, "120"}, {9, "170"}}},
        {"neither freeze nor count", 120, {{1, 0, 0, 50, 170}}, {{1, "170"}}},
        {"no freeze",
         120,
         {{1, 0, 0.5f, 50, 170}},
         {{1, "120"}, {2, "123"}, {16, "166"}, {17, "170"}}},
        // The freeze keeps whatever the label showed; the count starts from the balance at
        // the second call, which already holds the first payout.
        {"second call mid-count",
         120,
         {{1, 0.25f, 0.5f, 50, 170}, {13, 0.25f, 0.5f, 30, 200}},
         {{12, "129"}, {20, "129"}, {21, "170"}, {22, "171"}, {36, "198"}, {37, "200"}}},
        // Float steps are 8 coins apart there: 100000006.25 reads 100000008.
        {"beyond float precision", 100000000, {{1, 0, 0.5f, 50, 100000050}}, {{3, "100000008"}}},
        {"negative amount, toward zero",
         0,
         {{1, 0, 0.5f, -50, 0}},
         {{2, "-3"}, {5, "-12"}, {17, "0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* label = engine.CreateGameObject(c.name);
        label->AddComponent<Text>();
        auto* counter = label->AddComponent<CoinsCounter>();
        // Idle, it follows the live balance.
        PlayerProfile::SetCoins(c.balance - 1);
        Frame();
        EXPECT_EQ(Label(*label), std::to_string(c.balance - 1));
        PlayerProfile::SetCoins(c.balance);
        Frame();
        ASSERT_EQ(Label(*label), std::to_string(c.balance));
        for (int frame = 1; frame <= c.labels.rbegin()->first; ++frame) {
            for (const Call& call : c.calls)
                if (call.beforeFrame == frame) {
                    counter->AnimateCounter(call.delay, call.time, call.amount);
                    PlayerProfile::SetCoins(call.creditedTo);  // credited after the request
                }
            Frame();
            if (auto it = c.labels.find(frame); it != c.labels.end()) {
                EXPECT_EQ(Label(*label), it->second) << "frame " << frame;
            }
        }
        engine.Destroy(label);
    }
}

// The balance pulses once for a coin that pays while it follows the balance, stays still
// through a count-up's steps and pulses where the count-up lands; it always ends at its
// own size.
TEST_F(RewardTest, TheBalanceLabelPulsesWhenItsBalanceChangesNotOnEveryCountedStep) {
    GameObject* label = engine.CreateGameObject("Balance");
    label->AddComponent<Text>();
    label->transform().SetLocalScale({2, 2, 1});
    auto* counter = label->AddComponent<CoinsCounter>();
    PlayerProfile::SetCoins(10);
    auto largest = [&](int frames) {
        float most = 0;
        for (int i = 0; i < frames; ++i) {
            Frame();
            most = std::max(most, label->transform().localScale().x);
        }
        return most;
    };
    EXPECT_EQ(largest(12), 2);  // the first value shown is no change
    PlayerProfile::SetCoins(11);
    EXPECT_GT(largest(12), 2.4f);
    EXPECT_EQ(label->transform().localScale().x, 2);

    counter->AnimateCounter(0.25f, 0.5f, 20);
    PlayerProfile::SetCoins(31);
    EXPECT_EQ(largest(24), 2);     // the freeze and the count
    EXPECT_GT(largest(12), 2.4f);  // where it lands
    EXPECT_EQ(Label(*label), "31");
    EXPECT_EQ(label->transform().localScale().x, 2);
    EXPECT_EQ(label->transform().localScale().y, 2);
}

// Amounts at the int range's ends: the label only ever moves the amount's way (float may
// round the old balance by a step, a wrap would jump by 2^32) and ends on the balance.
TEST_F(RewardTest, TheBalanceLabelNeverWrapsOnHugeAmounts) {
    const struct {
        int balance, amount, credited;
    } cases[] = {{0, INT_MAX, INT_MAX},
                 {INT_MAX - 10, INT_MAX, INT_MAX},
                 {INT_MAX, INT_MAX, INT_MAX},
                 {INT_MIN + 10, INT_MIN, INT_MIN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.balance) + " + " + std::to_string(c.amount));
        GameObject* label = engine.CreateGameObject("Balance");
        label->AddComponent<Text>();
        auto* counter = label->AddComponent<CoinsCounter>();
        PlayerProfile::SetCoins(c.balance);
        Frame();
        counter->AnimateCounter(0, 0.5f, c.amount);
        PlayerProfile::SetCoins(c.credited);
        long long last = c.balance;
        const int direction = c.amount > 0 ? 1 : -1;
        for (int frame = 1; frame <= 18; ++frame) {
            Frame();
            const long long shown = std::stoll(Label(*label));
            EXPECT_GE((shown - last) * direction, -128) << "frame " << frame;
            last = shown;
        }
        EXPECT_EQ(Label(*label), std::to_string(c.credited));
        engine.Destroy(label);
    }
}

TEST_F(RewardTest, TheRewardAmountCountsUpFromZeroEachTimeItIsShown) {
    const struct {
        const char* name;
        int amount;
        float countTime;
        std::map<int, int> counters;  // frame since enabled → value shown
    } cases[] = {
        {"counts up", 20, 0.5f, {{1, 0}, {2, 1}, {3, 2}, {5, 5}, {16, 18}, {17, 20}, {20, 20}}},
        {"no count time", 20, 0, {{1, 20}}},
        {"zero", 0, 0.5f, {{1, 0}, {9, 0}, {17, 0}}},
        {"negative, toward zero", -20, 0.5f, {{2, -1}, {3, -2}, {17, -20}}},
        {"huge", INT_MAX, 0.5f, {{1, 0}, {2, 134217728}, {16, 2013265920}, {17, INT_MAX}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set up while off, as the reward screen sets the amount before it shows.
        GameObject* label = engine.CreateGameObject(c.name);
        label->SetActive(false);
        label->AddComponent<Text>();
        auto* counter = label->AddComponent<CoinsAnimatedCounter>();
        counter->Amount = c.amount;
        counter->CountTime = c.countTime;
        label->SetActive(true);
        for (int frame = 1; frame <= c.counters.rbegin()->first; ++frame) {
            Frame();
            if (auto it = c.counters.find(frame); it != c.counters.end()) {
                EXPECT_EQ(counter->counter, it->second) << "frame " << frame;
                EXPECT_EQ(Label(*label), std::to_string(it->second)) << "frame " << frame;
            }
        }
        engine.Destroy(label);
    }

    // Shown again with the next quest's reward: from 0 again.
    GameObject* label = engine.CreateGameObject("Amount");
    label->SetActive(false);
    label->AddComponent<Text>();
    auto* counter = label->AddComponent<CoinsAnimatedCounter>();
    counter->CountTime = 0.5f;
    counter->Amount = 20;
    label->SetActive(true);
    engine.RunFrames(20, kFrame);
    ASSERT_EQ(Label(*label), "20");
    label->SetActive(false);
    counter->Amount = 40;
    label->SetActive(true);
    Frame();
    EXPECT_EQ(Label(*label), "0");
    Frame();
    EXPECT_EQ(Label(*label), "2");
    engine.RunFrames(15, kFrame);
    EXPECT_EQ(Label(*label), "40");
}

// A payout's icons: a canvas inset from the screen, a spawner on a panel off the centre and
// a balance icon top right, so screen points differ from every local position.
class RewardCoinsTest : public RewardTest {
protected:
    void SetUp() override {
        RewardTest::SetUp();
        dir = std::filesystem::temp_directory_path() / ("tw-reward-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "templates");
        std::ofstream(dir / "templates" / "icon.json") << R"({"name": "Icon", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [40, 40]},
            {"type": "RewardCoin", "FlyDelay": 0.25, "FlyTime": 0.5, "FlyRandomDelta": 0}]})";
        assets = std::make_shared<Assets>(dir);

        canvas = Ui("Reward Coins");
        Rect(canvas)->anchorMin = {0, 0};
        Rect(canvas)->anchorMax = {1, 1};
        Rect(canvas)->sizeDelta = {-100, -60};
        Rect(canvas)->anchoredPosition = {30, -20};
        GameObject* panel = Ui("Panel");
        Rect(panel)->anchoredPosition = {-200, 50};
        Rect(panel)->sizeDelta = {400, 300};
        GameObject* at = Ui("Spawner", panel);
        Rect(at)->anchorMin = Rect(at)->anchorMax = {1, 0.5f};
        Rect(at)->anchoredPosition = {40, 0};
        flyPoint = Ui("Icon", Ui("Coins"));
        Rect(flyPoint)->anchorMin = Rect(flyPoint)->anchorMax = {1, 1};
        Rect(flyPoint)->anchoredPosition = {-100, -40};

        spawner = at->AddComponent<RewardCoinsSpawner>();
        spawner->CoinsPrefab = assets->LoadTemplate("templates/icon");
        spawner->SpawnRadius = 70;
        spawner->FlyPoint = flyPoint;
        spawner->ParentCanvas = canvas;
        spawner->MaxIcons = 12;
        ASSERT_TRUE(spawner->CoinsPrefab);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        RewardTest::TearDown();
    }
    static RectTransform* Rect(GameObject* o) { return o->GetComponent<RectTransform>(); }
    static Vec2 PointOf(GameObject* o) { return Rect(o)->ScreenPoint(); }
    std::vector<GameObject*> Icons() const {
        std::vector<GameObject*> out;
        for (Transform* t : canvas->transform().children()) out.push_back(&t->gameObject());
        return out;
    }

    std::filesystem::path dir;
    std::shared_ptr<Assets> assets;
    GameObject* canvas = nullptr;
    GameObject* flyPoint = nullptr;
    RewardCoinsSpawner* spawner = nullptr;
};

TEST_F(RewardCoinsTest, APayoutSpawnsOneIconPerCoinUpToTheCapAroundTheSpawner) {
    const Vec2 centre = PointOf(&spawner->gameObject());
    ASSERT_NE(centre, Vec2(spawner->transform().position().xy()));  // UI: screen points
    const struct {
        int amount, icons;
    } cases[] = {{0, 0},   {-5, 0},  {INT_MIN, 0},  {1, 1},       {11, 11},
                 {12, 12}, {13, 12}, {1000000, 12}, {INT_MAX, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        spawner->SpawnCoins(c.amount);
        std::vector<GameObject*> icons = Icons();
        EXPECT_EQ(static_cast<int>(icons.size()), c.icons);
        float farthest = 0;
        for (GameObject* icon : icons) {
            const float distance = Vec2::Distance(PointOf(icon), centre);
            EXPECT_LE(distance, spawner->SpawnRadius + 1e-3f);
            farthest = std::max(farthest, distance);
            const Vec3 target = icon->GetComponent<RewardCoin>()->FlyPoint;
            EXPECT_EQ(target, Vec3(PointOf(flyPoint)));
        }
        // Spread over the disc, not stacked on its centre.
        if (c.icons == 12) {
            EXPECT_GT(farthest, spawner->SpawnRadius / 2);
        }
        for (GameObject* icon : icons) engine.Destroy(icon);
        Frame();
        ASSERT_TRUE(Icons().empty());
    }
}

// With no random hold the icons keep the same pace: still for FlyDelay (8 frames) and the
// first flying step, then a straight line over FlyTime (16 frames), gone together after.
// Each step places an icon and then counts down, so its last place is a step short.
TEST_F(RewardCoinsTest, IconsWithoutARandomHoldFlyTogetherAndRemoveThemselves) {
    spawner->SpawnCoins(5);
    std::vector<GameObject*> icons = Icons();
    ASSERT_EQ(icons.size(), 5u);
    std::vector<Vec2> starts;
    for (GameObject* icon : icons) starts.push_back(PointOf(icon));
    const Vec2 target = PointOf(flyPoint);
    for (int frame = 1; frame <= 24; ++frame) {
        Frame();
        ASSERT_EQ(Icons().size(), 5u) << "frame " << frame;
        const float t = std::max(0, frame - 9) / 16.0f;
        for (size_t i = 0; i < icons.size(); ++i) {
            const Vec2 expected = starts[i] + (target - starts[i]) * t;
            EXPECT_NEAR(Vec2::Distance(PointOf(icons[i]), expected), 0, 1e-3f)
                << "frame " << frame << ", icon " << i;
        }
    }
    Frame();
    EXPECT_TRUE(Icons().empty());
}

TEST_F(RewardCoinsTest, AFlyingIconFollowsItsParent) {
    spawner->SpawnCoins(1);
    GameObject* icon = Icons().at(0);
    const Vec2 start = PointOf(icon), target = PointOf(flyPoint);
    engine.RunFrames(17, kFrame);  // half way
    ASSERT_NEAR(Vec2::Distance(PointOf(icon), start + (target - start) * 0.5f), 0, 1e-3f);
    const Vec2 shift{50, -30};
    Rect(canvas)->anchoredPosition += shift;
    Frame();
    EXPECT_NEAR(Vec2::Distance(PointOf(icon), start + shift + (target - start) * (9 / 16.0f)), 0,
                1e-3f);
    engine.RunFrames(6, kFrame);
    EXPECT_NEAR(Vec2::Distance(PointOf(icon), start + shift + (target - start) * (15 / 16.0f)), 0,
                1e-3f);
    Frame();
    EXPECT_TRUE(Icons().empty());
}

// A random hold of up to FlyRandomDelta (here 16 frames) after FlyDelay: each icon stays
// still for its own extra time, then flies for FlyTime, so the swarm leaves and lands
// spread out rather than in one clump, and the last is gone by FlyDelay + FlyTime + the
// whole hold.
TEST_F(RewardCoinsTest, ARandomHoldSpreadsTheIconsDeparturesWithinItsBound) {
    std::ofstream(dir / "templates" / "held.json") << R"({"name": "Held", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [40, 40]},
        {"type": "RewardCoin", "FlyDelay": 0.25, "FlyTime": 0.5, "FlyRandomDelta": 0.5}]})";
    spawner->CoinsPrefab = assets->LoadTemplate("templates/held");
    ASSERT_TRUE(spawner->CoinsPrefab);
    spawner->SpawnCoins(12);
    std::vector<GameObject*> icons = Icons();
    ASSERT_EQ(icons.size(), 12u);
    std::vector<Ref<GameObject>> live(icons.begin(), icons.end());
    std::vector<Vec2> starts;
    for (GameObject* icon : icons) starts.push_back(PointOf(icon));
    std::vector<int> departed(icons.size(), 0), gone(icons.size(), 0);
    for (int frame = 1; frame <= 50; ++frame) {
        Frame();
        for (size_t i = 0; i < live.size(); ++i) {
            if (!live[i]) {
                if (!gone[i]) gone[i] = frame;
                continue;
            }
            if (!departed[i] && Vec2::Distance(PointOf(live[i].get()), starts[i]) > 1e-3f)
                departed[i] = frame;
        }
    }
    std::set<int> departures;
    for (size_t i = 0; i < icons.size(); ++i) {
        SCOPED_TRACE(i);
        // Never before FlyDelay and the first flying step; the hold adds at most 16 frames.
        EXPECT_GE(departed[i], 10);
        EXPECT_LE(departed[i], 10 + 16);
        // Then the flight's 16 frames (15 after the first moving one, when the hold ends on
        // a frame's edge).
        EXPECT_GE(gone[i] - departed[i], 15);
        EXPECT_LE(gone[i] - departed[i], 16);
        departures.insert(departed[i]);
    }
    EXPECT_GE(departures.size(), 6u);
}

}  // namespace
}  // namespace tw
