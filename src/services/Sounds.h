#pragma once

#include <array>
#include <string_view>

namespace tw {

// The game's sound cues, one call per event, played on the installed audio device (the
// silent one headless and in tests). Sound only listens: nothing here reads or changes game
// state beyond its arguments or draws from the game's random source, so a run plays the
// same with sound or without. Main thread only.
class Sounds {
public:
    // Every effect the game asks for, a file each under assets/sounds/ (the interface's
    // buttons play "button" themselves).
    static constexpr std::array<std::string_view, 9> kEffects = {
        "rope_shot", "rope_release", "whoosh", "coin",        "flip",
        "saw_cut",   "death",        "button", "level_passed"};

    static void RopeShot();
    static void RopeRelease();
    // The air past the torso, fed every step while the player swings: louder and higher
    // with speed (metres per second), silent when slow.
    static void Swing(float speed);
    // `gameTime` is the game's clock: coins taken close together climb a scale.
    static void Coin(double gameTime);
    static void Flip();
    static void SawCut();
    static void Death();
    static void LevelPassed();

    // The pitch of the coin taken at `gameTime`; each call counts as a coin taken.
    static float CoinPitch(double gameTime);
    // Tests: forgets the coin streak.
    static void ResetForTesting();
};

}  // namespace tw
