#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "character/BreakableCharacter.h"
#include "character/FlipCounter.h"
#include "character/RopeController.h"
#include "game/ConsentScreen.h"
#include "game/Game.h"
#include "game/GameManager.h"
#include "game/LevelController.h"
#include "game/LevelTile.h"
#include "meta/RateUsManager.h"
#include "meta/RewardGiver.h"
#include "platform/ads/DesktopAdService.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/Joint2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Button.h"
#include "platform/render/RectTransform.h"
#include "platform/render/Screen.h"
#include "platform/render/UiSystem.h"
#include "profile/PlayerProfile.h"

namespace tw {

namespace {

int FlipsOf(BreakableCharacter* c) {
    if (!c) return 0;
    // The counter sits on the character's root (it is read every frame: no search there).
    if (auto* f = c->gameObject().GetComponent<FlipCounter>()) return f->flips();
    int flips = 0;
    for (FlipCounter* f : c->gameObject().GetComponentsInChildren<FlipCounter>())
        flips += f->flips();
    return flips;
}

// A stunt flight ends before the body drops below this or after this long.
constexpr float kLowest = -2.5f;
constexpr float kLongestFlight = 1.2f;
// A stunt dives below this before it shoots again.
constexpr float kDive = 1.5f;
// The shortest reeling rope worth a swing.
constexpr float kShortestRope = 2.0f;

}  // namespace

Autoplay::Autoplay(Options options, std::ostream& out) : options_(options), out_(out) {}

void Autoplay::Apply(Engine& engine) {
    if (Stalled(engine)) return;
    // Asked for consent first (a scene without the game root), a person taps the button:
    // press now, lift next frame.
    ConsentScreen* consent = Game::Instance() ? nullptr : engine.FindObjectOfType<ConsentScreen>();
    if (consent) {
        Transform* accept = consent->transform().Find("Panel/Accept");
        if (auto* rect = accept ? accept->gameObject().GetComponent<RectTransform>() : nullptr) {
            Vec2 at = rect->ScreenRect().center();
            UiSystem& ui = UiSystem::Of(engine);
            if (consentPressed_)
                ui.PointerUp(TouchTracker::kMouseId, at);
            else
                ui.PointerDown(TouchTracker::kMouseId, at);
            consentPressed_ = !consentPressed_;
        }
        return;
    }
    Game* game = Game::Instance();
    if (game && game->LevelController && options_.complexity >= 0)
        game->LevelController->complexityOverride = options_.complexity;
    Watch(engine);
    PointerSources sources;
    if (!WatchAd(engine, sources) && !WatchReward(engine) && Decide(engine))
        sources.fingers[0] = Screen::Center();
    Input::Of(engine).SetTouches(tracker_.Update(sources, Screen::Center()));
}

bool Autoplay::Stalled(Engine& engine) {
    if (!stalled_.empty()) return true;
    const double now = engine.time().time();
    char why[200] = "";
    if (++frames_ - windowFrame_ >= kStallFrames) {
        if (now - windowTime_ < kStallGameSeconds)
            std::snprintf(why, sizeof why,
                          "game time is not advancing (%.3g s in the last %ld frames)",
                          now - windowTime_, frames_ - windowFrame_);
        windowFrame_ = frames_;
        windowTime_ = now;
    }
    if (!*why && now - lastEndedAt_ > kLongestWait)
        std::snprintf(why, sizeof why,
                      "no attempt ended in %.0f s of game time (the character neither passed "
                      "nor died)",
                      kLongestWait);
    if (!*why) return false;
    stalled_ = why;
    Debug::LogError("autoplay: stopped after " + std::to_string(attempts_) +
                    " attempts, at level " + std::to_string(PlayerProfile::CurrentLevel()) + ": " +
                    stalled_ + ". The game cannot be played as it is set up.");
    attempt_.running = false;
    engine.Quit();
    return true;
}

bool Autoplay::WatchAd(Engine& engine, PointerSources& sources) {
    UiSystem& ui = UiSystem::Of(engine);
    // A tap is a press in one frame and a lift in the next, wherever the ad has got to.
    if (adPressedAt_) {
        ui.PointerUp(TouchTracker::kMouseId, *adPressedAt_);
        adPressedAt_.reset();
        return true;
    }
    auto* ads = dynamic_cast<DesktopAdService*>(&AdService::Current());
    if (!ads || !ads->OnScreen()) return false;
    // A person lets go of the rope, waits out a video and closes an interstitial as soon as
    // its button shows; afterwards they look at the lobby afresh.
    holding_ = false;
    changedAt_ = engine.time().time();
    lobbyAt_ = -1;
    bestAt_ = -1;
    if (Button* close = ads->CloseButton()) {
        if (auto* rect = close->GetComponent<RectTransform>()) {
            Vec2 at = rect->ScreenRect().center();
            ui.PointerDown(TouchTracker::kMouseId, at);
            sources.fingers[0] = at;
            adPressedAt_ = at;
        }
    }
    return true;
}

bool Autoplay::WatchReward(Engine& engine) {
    Game* game = Game::Instance();
    GameManager* manager = game ? game->GameManager.get() : nullptr;
    if (!manager) return false;
    // A rate-us popup gets three stars, so the bot never opens a browser; then the quest
    // reward's main button (which doubles when it can), or the ladder's collect.
    GameObject* screen = nullptr;
    const char* buttonPath = nullptr;
    // Only searched for in a level that made one: a search each frame would slow the bot.
    RateUsManager* popup =
        manager->rateUsPopupShownLastLevel ? engine.FindObjectOfType<RateUsManager>() : nullptr;
    Button* star = popup && popup->rating() == 0 ? popup->StarButton(3) : nullptr;
    if (star) {
        screen = &star->gameObject();
        buttonPath = "";
    } else if (RewardGiver* giver = manager->rewardGiver.get();
               giver && giver->gameObject().activeInHierarchy()) {
        // Paid once the video closes; until then the screen only waits.
        if (giver->waitingForVideo()) return true;
        screen = &giver->gameObject();
        buttonPath = "Panel/Main";
    } else if (GameObject* result = manager->RatingEventRewardScreen.get();
               result && result->activeInHierarchy()) {
        screen = result;
        buttonPath = "Panel/Collect";
    }
    if (!screen) {
        rewardSeenAt_ = -1;
        return false;
    }
    const double now = engine.time().unscaledTime();
    if (rewardSeenAt_ < 0) rewardSeenAt_ = now;
    holding_ = false;
    // A person reads the reward and watches it count before tapping.
    if (now - rewardSeenAt_ < 1.2) return true;
    Transform* button = *buttonPath ? screen->transform().Find(buttonPath) : &screen->transform();
    auto* rect = button ? button->gameObject().GetComponent<RectTransform>() : nullptr;
    if (!rect) return true;
    Vec2 at = rect->ScreenRect().center();
    UiSystem::Of(engine).PointerDown(TouchTracker::kMouseId, at);
    adPressedAt_ = at;  // lifted next frame, as an ad's button is
    rewardSeenAt_ = -1;
    ++rewardsCollected_;
    changedAt_ = engine.time().time();
    lobbyAt_ = -1;
    bestAt_ = -1;
    return true;
}

void Autoplay::Watch(Engine& engine) {
    Game* game = Game::Instance();
    GameManager* manager = game ? game->GameManager.get() : nullptr;
    LevelController* level = game ? game->LevelController.get() : nullptr;
    if (!manager || !level) return;
    BreakableCharacter* c = manager->character.get();
    if (!attempt_.running) {
        if (!manager->levelStartHandled || !c || c->IsDead || level->LevelPassed) return;
        attempt_ = {true,
                    PlayerProfile::CurrentLevel(),
                    level->currentLevelComplexity,
                    PlayerProfile::CurrentLevelTriesCount(),
                    PlayerProfile::Coins(),
                    0,
                    engine.time().time(),
                    FlipsOf(c)};
        return;
    }
    // Live flips only: a dead ragdoll's tumble still counts for the game, not for the attempt.
    if (c && !c->IsDead) attempt_.flips = FlipsOf(c) - attempt_.flipsBefore;
    if (level->LevelPassed) {
        Finish(engine, true);
    } else if (!c || c->IsDead) {
        Finish(engine, false);
    }
}

void Autoplay::Finish(Engine& engine, bool passed) {
    attempt_.running = false;
    lastEndedAt_ = engine.time().time();
    ++attempts_;
    passed_ += passed;
    AttemptRecord record;
    record.worker = worker_;
    record.seed = seed_;
    record.level = attempt_.level;
    record.complexity = attempt_.complexity;
    record.tries = attempt_.tries;
    record.coins = PlayerProfile::Coins() - attempt_.coins;
    record.flips = attempt_.flips;
    record.passed = passed;
    record.seconds = engine.time().time() - attempt_.startedAt;
    records_.push_back(record);
    char line[200];
    std::snprintf(line, sizeof line,
                  "level %d complexity %d %s tries %d coins %d flips %d time %.1f s", record.level,
                  record.complexity, passed ? "passed" : "failed", record.tries, record.coins,
                  record.flips, record.seconds);
    out_ << line << std::endl;
    // Nobody reads on (`| head` has read enough): end as a finished run does, saved.
    if (!out_ || (options_.levels > 0 && passed_ >= options_.levels) ||
        (options_.attempts > 0 && attempts_ >= options_.attempts))
        engine.Quit();
}

bool Autoplay::Decide(Engine& engine) {
    Game* game = Game::Instance();
    GameManager* manager = game ? game->GameManager.get() : nullptr;
    BreakableCharacter* c = manager ? manager->character.get() : nullptr;
    RopeController* rope = c ? c->Rope.get() : nullptr;
    double now = engine.time().time();
    auto hold = [&](bool down) {
        if (down != holding_) {
            holding_ = down;
            changedAt_ = now;
        }
        return down;
    };
    if (!rope || c->IsDead || !rope->enabled()) {
        lobbyAt_ = -1;
        bestAt_ = -1;
        return hold(false);
    }
    // In the lobby a person looks for a moment, then touches to start.
    if (!rope->controlByPlayer) {
        if (manager->levelStartHandled) return hold(false);  // past the finish line
        if (lobbyAt_ < 0) lobbyAt_ = now;
        bestAt_ = -1;
        return hold(now - lobbyAt_ > 0.4);
    }
    lobbyAt_ = -1;
    auto* body = rope->GetComponent<Rigidbody2D>();
    auto* spring = rope->GetComponent<SpringJoint2D>();
    if (!body || !spring) return hold(false);
    LookAtSaws(engine);
    Vec3 p3 = rope->transform().position();
    Vec2 p{p3.x, p3.y}, v = body->velocity();
    // The rope's pull as a person learns it: a soft spring to the anchor.
    float omega = 2 * 3.14159265f * spring->frequency;
    float damping = 2 * spring->dampingRatio * omega;
    // A reeling rope swings at the length it caught at and shortens while held.
    const bool reel = rope->ropeRise;
    const float rise = reel ? rope->ropeRiseSpeed : 0;
    double since = now - changedAt_;

    // Where a rope shot now would catch, the way the game casts it.
    auto castAnchor = [&](Vec2 from) -> std::optional<Vec2> {
        RaycastHit2D hit = Physics2D::Linecast(engine, from, {from.x + 5.5f, from.y + 10});
        if (!hit.collider) return std::nullopt;
        return hit.point;
    };
    // Stuck behind saws for a while, a person takes the risk rather than hang there.
    if (p.x > bestX_ + 0.5f || bestAt_ < 0) {
        bestX_ = p.x;
        bestAt_ = now;
    }
    const bool careful = now - bestAt_ < 3.0;
    constexpr float kSafe = 1.45f;  // saw radius and the reach of the limbs
    const bool stunts = options_.style == Style::Stunts;
    // The turn still missing for the next flip in the way the body spins now, and how long
    // a flight from here lasts before the bot wants a rope again.
    float turn = body->rotation(), spin = body->angularVelocity();
    float done = stunts ? 360.0f * FlipsOf(c) : 0;
    float missing = spin >= 0 ? done + 360 - turn : done + 360 + turn;
    auto airtime = [&](float low) {
        // Until the body falls to `low`: y + vy t - g t^2 / 2 = low.
        float h = std::max(p.y - low, 0.0f);
        return (v.y + std::sqrt(v.y * v.y + 2 * 9.81f * h)) / 9.81f;
    };
    if (holding_) {
        Vec2 a = spring->ConnectedAnchorWorld();
        // Let go on the upswing, ahead of the anchor, moving forward.
        bool upswing = p.x > a.x + 0.5f && v.y > 0.5f && v.x > 3.0f;
        bool want = !(since > 0.15 && (upswing || since > 1.5));
        // For a flip: hold on through the upswing while the spin still grows, let go once
        // it carries the body round before it needs a rope.
        if (stunts && since > 0.15 && upswing) {
            float turnInAir = std::fabs(spin) * std::min(airtime(kLowest), kLongestFlight);
            want = turnInAir < missing && since < 2.0 && v.y > 0.8f;
        }
        if (careful && since > 0.08) {
            float keep = Clearance(p, v, &a, omega, damping, reel ? spring->distance : -1, rise);
            float free = Clearance(p, v, nullptr, omega, damping);
            // Stay off a saw first; the swing's rhythm second.
            if (want && keep < kSafe && free > keep) want = false;
            if (!want && free < kSafe && keep > free) want = true;
        }
        return hold(want);
    }
    // Free: shoot again once falling, or when low.
    bool falling = v.y < -0.5f;
    bool want = since > 0.15 && (falling || p.y < -2.5f || since > 1.2);
    // A stunt dives before it shoots: a long rope caught fast swings hard enough to flip.
    if (stunts && want && p.y > kDive && since < kLongestFlight &&
        Clearance(p, v, nullptr, omega, damping) > kSafe)
        want = false;
    // Mid-flip, a stunt waits for the turn to come round while there is air below.
    if (stunts && want && p.y > kLowest && since < kLongestFlight &&
        std::fabs(spin) * airtime(kLowest) > missing &&
        Clearance(p, v, nullptr, omega, damping) > kSafe)
        want = false;
    // A reeling rope caught right under the rock only winds the body up against it: fall
    // clear of it first.
    if (reel && want && p.y > kLowest) {
        std::optional<Vec2> a = castAnchor(p);
        if (a && (*a - p).Length() < kShortestRope) want = false;
    }
    if (careful && since > 0.08) {
        std::optional<Vec2> a = castAnchor(p);
        float free = Clearance(p, v, nullptr, omega, damping);
        float shot =
            a ? Clearance(p, v, &*a, omega, damping, reel ? (*a - p).Length() : -1, rise) : free;
        if (want && shot < kSafe && free > shot) want = false;
        if (!want && free < kSafe && shot > free) want = true;
    }
    return hold(want);
}

void Autoplay::LookAtSaws(Engine& engine) {
    Game* game = Game::Instance();
    LevelController* level = game ? game->LevelController.get() : nullptr;
    if (!level) return;
    const GameObject* first = level->levelsLoaded.empty() ? nullptr : level->levelsLoaded[0].get();
    if (first != sawsOf_) {
        sawsOf_ = first;
        saws_.clear();
        for (const Ref<GameObject>& tile : level->levelsLoaded) {
            auto* t = tile ? tile->GetComponent<LevelTile>() : nullptr;
            if (!t) continue;
            for (const Ref<GameObject>& holder : t->Saws)
                if (Transform* blade = holder ? holder->transform().Find("Blade") : nullptr)
                    saws_.push_back({&blade->gameObject(), {}, {}});
        }
        for (Saw& s : saws_)
            s.at = {s.blade->transform().position().x, s.blade->transform().position().y};
    }
    float dt = engine.time().deltaTime();
    for (Saw& s : saws_) {
        if (!s.blade) continue;
        Vec3 now = s.blade->transform().position();
        Vec2 at{now.x, now.y};
        if (dt > 0) s.velocity = (at - s.at) * (1 / dt);
        s.at = at;
    }
}

float Autoplay::Clearance(Vec2 p, Vec2 v, const Vec2* anchor, float omega, float damping,
                          float length, float rise) const {
    constexpr float kStep = 0.02f, kAhead = 0.7f;
    // Only what can be reached in the look-ahead: at the speed cap, well under 16 units.
    // Side by side, so the distances below are worked out for many saws at once.
    constexpr int kMost = 64;
    float atX[kMost], atY[kMost], velocityX[kMost], velocityY[kMost];
    int count = 0;
    for (const Saw& s : saws_)
        if (s.blade && s.blade->activeInHierarchy() && (s.at - p).Length() < 16 && count < kMost) {
            atX[count] = s.at.x;
            atY[count] = s.at.y;
            velocityX[count] = s.velocity.x;
            velocityY[count] = s.velocity.y;
            ++count;
        }
    // The nearest squared distance, its root once at the end: the root rounds correctly and
    // never decreases, so this is the smallest of the distances to the last bit.
    float closestSquared = std::numeric_limits<float>::infinity();
    for (float t = 0; t <= kAhead; t += kStep) {
        for (int i = 0; i < count; ++i) {
            const float dx = p.x - (atX[i] + velocityX[i] * t);
            const float dy = p.y - (atY[i] + velocityY[i] * t);
            closestSquared = std::min(closestSquared, dx * dx + dy * dy);
        }
        Vec2 a{0, -9.81f};
        if (anchor && length < 0) {
            a = a - (p - *anchor) * (omega * omega) - v * damping;
        } else if (anchor) {
            // A spring of that rest length along the rope, damped along it too.
            Vec2 d = p - *anchor;
            float r = std::max(d.Length(), 1e-4f);
            Vec2 n = d * (1 / r);
            float stretch = r - std::max(length - rise * t, 0.0f);
            a = a - n * (omega * omega * stretch + damping * Vec2::Dot(v, n));
        }
        v = v + a * kStep;
        p = p + v * kStep;
    }
    return std::min(1e9f, std::sqrt(closestSquared));
}

void Autoplay::PrintSummary(Engine& engine) {
    PrintAutoplaySummary(Result(engine), out_);
}

AutoplayResult Autoplay::Result(Engine& engine) const {
    AutoplayResult r;
    r.seed = seed_;
    r.workers.push_back({worker_, seed_, attempts_, rewardsCollected_, engine.time().time()});
    r.attempts = records_;
    r.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
    if (const auto* physics = engine.GetService<PhysicsWorld>())
        r.physicsStepSeconds = physics->worldStepSeconds();
    return r;
}

}  // namespace tw
