#pragma once

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/AutoplayReport.h"
#include "platform/engine/GameObject.h"

#include "platform/input/Input.h"

namespace tw {

class Engine;

// `--autoplay`: a player made of code. It only presses and lifts one finger, as a person
// would, from what a person sees: where the character is and how it moves, the rope, the
// saws and the level. An ad on screen it waits out, tapping an interstitial's close button as
// soon as it shows; a quest reward it collects with the main button, after a look at it (so it
// watches the video for the doubled reward when one is ready), and a ladder prize likewise;
// a rate-us popup it answers with three stars. The shop it leaves alone. It prints a line per
// attempt and a summary, and asks the game to quit once it has passed `levels` levels or made
// `attempts` attempts (0: no limit).
class Autoplay {
public:
    // Normal plays to pass; Stunts lets go where the swing turns into a flip, and still
    // tries to pass.
    enum class Style { Normal, Stunts };
    struct Options {
        int levels = 0;
        int attempts = 0;
        // 0..100 pins every level's complexity; below 0 leaves it to the game.
        int complexity = -1;
        Style style = Style::Normal;
    };

    Autoplay(Options options, std::ostream& out);
    // The worker and seed the attempts are recorded as coming from (0 and the run's seed in
    // a run of one process).
    void SetOrigin(int worker, uint64_t seed) {
        worker_ = worker;
        seed_ = seed;
    }
    // Before every frame: watch the level, decide the finger.
    void Apply(Engine& engine);
    // The per-band pass rates and the last line, `summary: passed P of A attempts (R%), S
    // simulated s per wall s`.
    void PrintSummary(Engine& engine);
    // Every attempt so far, with the game time and wall time since the bot was made.
    AutoplayResult Result(Engine& engine) const;

    int passed() const { return passed_; }
    int attempts() const { return attempts_; }
    // Why the bot ended the run early, when the game stopped moving; empty otherwise.
    const std::string& stalled() const { return stalled_; }

    // The game has stalled when fewer than kStallGameSeconds of game time pass in
    // kStallFrames frames (166 s in a sound game), or no attempt ends for kLongestWait s of
    // game time (a level, its ads and rewards take well under a minute).
    static constexpr long kStallFrames = 10000;
    static constexpr double kStallGameSeconds = 1;
    static constexpr double kLongestWait = 600;

private:
    struct Attempt {
        bool running = false;
        int level = 0, complexity = 0, tries = 0, coins = 0, flips = 0;
        double startedAt = 0;
        int flipsBefore = 0;  // made in the lobby
    };
    struct Saw {
        Ref<GameObject> blade;
        Vec2 at, velocity;
    };
    // True once the game has stalled: the run is ending, and the reason logged.
    bool Stalled(Engine& engine);
    void Watch(Engine& engine);
    // True while an ad covers the game: the finger is the ad's, in `sources`.
    bool WatchAd(Engine& engine, PointerSources& sources);
    // True while a reward screen is up; taps its button after a look.
    bool WatchReward(Engine& engine);
    bool Decide(Engine& engine);
    void LookAtSaws(Engine& engine);
    // The closest a path comes to a saw within the look-ahead: free flight, or pulled by a
    // rope to `anchor` with the spring's stiffness: of rest length `length` shortening at
    // `rise` per second, or pulling to the anchor itself when `length` is below 0.
    float Clearance(Vec2 p, Vec2 v, const Vec2* anchor, float omega, float damping,
                    float length = -1, float rise = 0) const;
    void Finish(Engine& engine, bool passed);

    Options options_;
    std::ostream& out_;
    TouchTracker tracker_;
    Attempt attempt_;
    int passed_ = 0, attempts_ = 0;
    std::vector<AttemptRecord> records_;
    int worker_ = 0;
    uint64_t seed_ = 0;
    std::vector<Saw> saws_;
    const GameObject* sawsOf_ = nullptr;  // the first tile of the level they belong to
    bool holding_ = false;
    bool consentPressed_ = false;
    std::optional<Vec2> adPressedAt_;  // where the finger went down on an ad's button
    double rewardSeenAt_ = -1;         // when the open reward screen was first seen
    int rewardsCollected_ = 0;
    double changedAt_ = -1;
    double lobbyAt_ = -1;
    float bestX_ = 0;
    double bestAt_ = -1;  // when the character last got further; -1 for a new life
    std::string stalled_;
    long frames_ = 0;
    long windowFrame_ = 0;    // the frame the game-time watch started at
    double windowTime_ = 0;   // the game time then
    double lastEndedAt_ = 0;  // the game time the last attempt ended, or the bot started
    std::chrono::steady_clock::time_point wallStart_ = std::chrono::steady_clock::now();
};

}  // namespace tw
