#include "app/Autoplay.h"

#include <cmath>
#include <cstdio>

#include "character/BreakableCharacter.h"
#include "character/FlipCounter.h"
#include "character/RopeController.h"
#include "game/ConsentScreen.h"
#include "game/Game.h"
#include "game/GameManager.h"
#include "game/LevelController.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Joint2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/RectTransform.h"
#include "platform/render/Screen.h"
#include "platform/render/UiSystem.h"
#include "profile/PlayerProfile.h"

namespace tw {

namespace {

// The bands the summary reports pass rates for.
int BandOf(int complexity) {
    return complexity < 30 ? 0 : complexity < 60 ? 1 : complexity < 90 ? 2 : 3;
}
const char* BandName(int band) {
    static const char* names[] = {"0-29", "30-59", "60-89", "90-100"};
    return names[band];
}

int FlipsOf(BreakableCharacter* c) {
    if (!c) return 0;
    int flips = 0;
    for (Transform* t : c->transform().children())
        if (auto* f = t->gameObject().GetComponent<FlipCounter>()) flips += f->flips();
    return flips;
}

}  // namespace

Autoplay::Autoplay(Options options, std::ostream& out) : options_(options), out_(out) {}

void Autoplay::Apply(Engine& engine) {
    // Asked for consent first, a person taps the button: press now, lift next frame.
    if (auto* consent = engine.FindObjectOfType<ConsentScreen>()) {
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
    if (Decide(engine)) sources.fingers[0] = Screen::Center();
    Input::Of(engine).SetTouches(tracker_.Update(sources, Screen::Center()));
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
                    engine.time().time()};
        return;
    }
    attempt_.flips = std::max(attempt_.flips, FlipsOf(c));
    if (level->LevelPassed) {
        Finish(engine, true);
    } else if (!c || c->IsDead) {
        Finish(engine, false);
    }
}

void Autoplay::Finish(Engine& engine, bool passed) {
    attempt_.running = false;
    ++attempts_;
    passed_ += passed;
    auto& band = bands_[BandOf(attempt_.complexity)];
    band.first += passed;
    ++band.second;
    char line[200];
    std::snprintf(line, sizeof line,
                  "level %d complexity %d %s tries %d coins %d flips %d time %.1f s",
                  attempt_.level, attempt_.complexity, passed ? "passed" : "failed", attempt_.tries,
                  PlayerProfile::Coins() - attempt_.coins, attempt_.flips,
                  engine.time().time() - attempt_.startedAt);
    out_ << line << std::endl;
    if ((options_.levels > 0 && passed_ >= options_.levels) ||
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
        return hold(false);
    }
    // In the lobby a person looks for a moment, then touches to start.
    if (!rope->controlByPlayer) {
        if (manager->levelStartHandled) return hold(false);  // past the finish line
        if (lobbyAt_ < 0) lobbyAt_ = now;
        return hold(now - lobbyAt_ > 0.4);
    }
    lobbyAt_ = -1;
    auto* body = rope->GetComponent<Rigidbody2D>();
    auto* spring = rope->GetComponent<SpringJoint2D>();
    if (!body || !spring) return hold(false);
    Vec3 p3 = rope->transform().position();
    Vec2 p{p3.x, p3.y}, v = body->velocity();
    double since = now - changedAt_;
    if (holding_) {
        Vec2 a = spring->ConnectedAnchorWorld();
        // Let go on the upswing, ahead of the anchor, moving forward.
        bool upswing = p.x > a.x + 0.5f && v.y > 0.5f && v.x > 3.0f;
        if (since > 0.15 && (upswing || since > 1.5)) return hold(false);
        return hold(true);
    }
    // Free: shoot again once falling, or when low.
    bool falling = v.y < -0.5f;
    if (since > 0.15 && (falling || p.y < -2.5f || since > 1.2)) return hold(true);
    return hold(false);
}

void Autoplay::PrintSummary(Engine& engine) {
    double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
    double simulated = engine.time().time();
    out_ << "levels passed: " << passed_ << ", attempts: " << attempts_ << std::endl;
    for (auto& [band, counts] : bands_) {
        auto [p, a] = counts;
        out_ << "complexity " << BandName(band) << ": passed " << p << " of " << a << " ("
             << (a ? 100 * p / a : 0) << "%)" << std::endl;
    }
    long rate = attempts_ ? std::lround(100.0 * passed_ / attempts_) : 0;
    long speed = wall > 0 ? std::lround(simulated / wall) : 0;
    out_ << "summary: passed " << passed_ << " of " << attempts_ << " attempts (" << rate << "%), "
         << speed << " simulated s per wall s" << std::endl;
}

}  // namespace tw
