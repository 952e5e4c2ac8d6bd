#include "services/Sounds.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioDevice.h"

namespace tw {

namespace {

// A coin within this long of the last one continues the streak.
constexpr double kStreakGap = 0.7;
// Semitones above the coin's own pitch, a major scale up to the octave, then held there.
constexpr std::array<int, 8> kStreakSteps = {0, 2, 4, 5, 7, 9, 11, 12};
// Below this speed the swing is silent; at the top one the whoosh is full.
constexpr float kQuietSpeed = 4;
constexpr float kFullSpeed = 16;

struct Streak {
    double lastAt = -1;
    int length = 0;
};

Streak& CoinStreak() {
    static Streak streak;
    return streak;
}

}  // namespace

void Sounds::RopeShot() {
    AudioDevice::Current().Play("rope_shot", {0.8f});
}

void Sounds::RopeRelease() {
    AudioDevice::Current().Play("rope_release", {0.7f});
}

void Sounds::Swing(float speed) {
    const float x = std::clamp((speed - kQuietSpeed) / (kFullSpeed - kQuietSpeed), 0.0f, 1.0f);
    AudioDevice::Current().Loop("whoosh", 0.6f * x * x, 0.8f + 0.6f * x);
}

float Sounds::CoinPitch(double gameTime) {
    Streak& s = CoinStreak();
    // A clock that went back is a new run or level: a new streak.
    const bool continues =
        s.lastAt >= 0 && gameTime >= s.lastAt && gameTime - s.lastAt <= kStreakGap;
    s.length = continues ? s.length + 1 : 0;
    s.lastAt = gameTime;
    const int step =
        kStreakSteps[std::min<size_t>(static_cast<size_t>(s.length), kStreakSteps.size() - 1)];
    return static_cast<float>(std::exp2(step / 12.0));
}

void Sounds::Coin(double gameTime) {
    AudioDevice::Current().Play("coin", {0.8f, CoinPitch(gameTime)});
}

void Sounds::Flip() {
    AudioDevice::Current().Play("flip", {0.8f});
}

void Sounds::SawCut() {
    AudioDevice::Current().Play("saw_cut", {0.9f});
}

void Sounds::Death() {
    AudioDevice::Current().Play("death");
}

void Sounds::LevelPassed() {
    AudioDevice::Current().Play("level_passed", {0.9f});
}

void Sounds::ResetForTesting() {
    CoinStreak() = {};
}

}  // namespace tw
