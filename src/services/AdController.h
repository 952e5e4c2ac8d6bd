#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ads/AdService.h"

namespace tw {

class GameConfiguration;
struct AdSettings;

// The game's single owner of the ad SDK. It starts the SDK, receives its callbacks, and
// answers the one pacing question of an ad break: show a video now, and which one. Short
// interstitials alternate with a long non-skippable video, never before enough levels and
// seconds since the last ad. A shown ad runs the caller's continuation once when it closes,
// or when its closed callback never comes (the watchdog). Main thread only; the SDK's
// callbacks are brought there.
class AdController final : public BannerCallbacks,
                           public NonSkippableVideoCallbacks,
                           public InterstitialCallbacks {
public:
    using Continuation = std::function<void()>;
    enum class BannerType { StartScreen = 0, LevelScreen = 1, LevelResultScreen = 2 };

    static constexpr const char* SHORT_VIDEO_AD_PLACEMENT_ID = "LevelInterstitial";
    static constexpr const char* LONG_VIDEO_AD_PLACEMENT_ID = "LevelNonSkippable";
    static constexpr const char* START_SCREEN_AD_UNIT_ID = "LobbyBanner";
    static constexpr const char* LEVEL_AD_UNIT_ID = "LevelBanner";
    // Interstitial, banner and non-skippable video.
    static constexpr int kInitialisedAdTypes =
        AdType::Interstitial | AdType::Banner | AdType::NonSkippableVideo;

    // `settings` holds the account key and the watchdog's times; without it the SDK starts
    // with no key and the watchdog uses the defaults.
    explicit AdController(std::shared_ptr<GameConfiguration> gameConfiguration,
                          std::shared_ptr<const AdSettings> settings = nullptr);
    ~AdController() override;
    AdController(const AdController&) = delete;
    AdController& operator=(const AdController&) = delete;

    // True when an ad was started and `callback` will run when it closes.
    bool TryShowInterstitial(int levelsPlayedInOneSession, Continuation callback);
    bool TryShowLongVideoAd(Continuation callback);
    bool RewardedVideoLoaded();
    void ShowBanner(BannerType bannerType);
    void HideBanner();

    // Once a frame, with unscaled time: a shown ad that never reports its closing counts as
    // closed after its own length plus a margin.
    void Update(float unscaledDeltaTime);
    bool AdOnScreen() const { return onScreen_; }

    GameConfiguration* configuration() const { return gameConfiguration.get(); }

    void onBannerLoaded(bool precache) override;
    void onBannerFailedToLoad() override;
    void onBannerShown() override;
    void onBannerClicked() override;
    void onBannerExpired() override;
    void onNonSkippableVideoLoaded(bool isPrecache) override;
    void onNonSkippableVideoFailedToLoad() override;
    void onNonSkippableVideoShown() override;
    void onNonSkippableVideoClosed(bool isFinished) override;
    void onNonSkippableVideoFinished() override;
    void onNonSkippableVideoExpired() override;
    void onInterstitialLoaded(bool isPrecache) override;
    void onInterstitialFailedToLoad() override;
    void onInterstitialShown() override;
    void onInterstitialClosed() override;
    void onInterstitialClicked() override;
    void onInterstitialExpired() override;

private:
    bool TryShowShortVideoAd(Continuation callback);
    bool TryShowVideo(int adType, const char* placement, Continuation callback);
    // Runs on the main thread: now when called there, else at the next frame.
    void OnMainThread(std::function<void()> work);
    void Log(const char* text);
    // The ad on screen has closed (or is taken as closed): its continuation runs once.
    void Closed();
    const GameConfiguration& RootConfiguration() const;

    std::shared_ptr<GameConfiguration> gameConfiguration;
    Continuation interstitialCallback;
    std::shared_ptr<const AdSettings> settings_;
    bool onScreen_ = false;
    std::string onScreenPlacement_;
    float watchdog_ = 0;
    // Work posted from another thread checks it, so it never reaches a destroyed controller.
    std::shared_ptr<char> life_ = std::make_shared<char>(0);
};

}  // namespace tw
