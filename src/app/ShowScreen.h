#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

class Engine;
struct AdSettings;

// `--show SCREEN`: the Main scene opened straight on one of its screens, over a player a few
// levels in (coins, quests under way, a ladder), so a change to a screen can be looked at
// without playing to it. The screen is opened the way the game opens it, and held where the
// flow would take it down after its delay. The state lives only in the run's own store.
class ShowScreen {
public:
    enum class Screen {
        Reward,
        LadderResult,
        Shop,
        RateUs,
        Ads,
        Failed,
        Passed,
        Lobby,
        FirstLobby,
        Playing,
        Pause,
        Settings,
        HowToPlay,
        Consent,
        Share,
        Video,
    };

    static constexpr const char* kScene = "Main";
    // The consent screen is a scene of its own; every other screen is the Main scene's.
    const char* Scene() const;

    // The command line's names, in the order of Screen.
    static const std::vector<std::string>& Names();
    static std::optional<ShowScreen> Named(std::string_view name);

    explicit ShowScreen(Screen screen) : screen_(screen) {}

    // The house ads ready from the first frame: the reward screen offers its video, and the
    // ad break need not wait for a load.
    static void PrepareAds(AdSettings& settings);
    // Before every frame of the Main scene, from its first.
    void Apply(Engine& engine);

    Screen screen() const { return screen_; }

private:
    // Before any start step: what the scene builds from the profile sees the player's state.
    void SeedPlayer() const;
    void Open(Engine& engine) const;
    void Hold() const;

    Screen screen_;
    long frame_ = 0;
};

}  // namespace tw
