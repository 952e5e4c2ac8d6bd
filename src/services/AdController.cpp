/*
 * Carries an ad break from the request to the moment play goes on. TryShowInterstitial applies the
 * pacing limits, TryShowVideo stores the continuation and asks the SDK to show, and Closed resumes
 * the caller once the SDK reports the closing, Show fails or Update runs the watchdog out. These
 * paths share onScreen_, which is set before Show and cleared by Closed. SDK callbacks pass
 * through OnMainThread before they touch that state.
 */
#include "services/AdController.h"

#include "platform/ads/AdSettings.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Debug.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Math.h"
#include "platform/prefs/PrefStore.h"
#include "profile/PlayerProfile.h"
#include "services/AnalyticSystem.h"
#include "services/PlayerSettings.h"
#include "settings/GameConfiguration.h"
#include "settings/SceneRoot.h"

namespace tw {

AdController::AdController(std::shared_ptr<GameConfiguration> gameConfiguration_,
                           std::shared_ptr<const AdSettings> settings)
    : gameConfiguration(std::move(gameConfiguration_)),
      settings_(settings ? std::move(settings) : std::make_shared<AdSettings>()) {
    AdService& sdk = AdService::Current();
    // Registered before Initialize, so that a callback raised during the SDK's start already finds
    // its receiver.
    sdk.SetBannerCallbacks(this);
    sdk.SetNonSkippableVideoCallbacks(this);
    sdk.SetInterstitialCallbacks(this);
    // The consent scene's answer: no until the player has said yes.
    sdk.Initialize(settings_->appKey, kInitialisedAdTypes, PlayerSettings::AdsConsent());
    PlayerProfile::SetShortVideoAdDisplaysCount(
        PlayerPrefs::GetInt(SHORT_VIDEO_AD_PLACEMENT_ID, 0));
}

// The SDK was given plain pointers to this object, so they are taken back here. Work already
// queued is stopped separately, by life_ expiring with the members.
AdController::~AdController() {
    AdService& sdk = AdService::Current();
    sdk.SetBannerCallbacks(nullptr);
    sdk.SetNonSkippableVideoCallbacks(nullptr);
    sdk.SetInterstitialCallbacks(nullptr);
}

// The controller's own configuration stands in only while the scene root has no settings; once the
// root has them, they win.
const GameConfiguration& AdController::RootConfiguration() const {
    if (!SceneRoot::Current().Settings() && gameConfiguration) return *gameConfiguration;
    return SceneRoot::Configuration();
}

// The checks run from the general switch to the pacing limits, and a false from any of them means
// the callback will not run, so the caller must go on by itself. The switch and the minimum delay
// come from the root configuration, both cycle periods from the controller's own when it has one.
bool AdController::TryShowInterstitial(int levelsPlayedInOneSession, Continuation callback) {
    const GameConfiguration& root = RootConfiguration();
    if (!root.VideoAdsEnabled()) return false;
    interstitialCallback = nullptr;
    const GameConfiguration& own = gameConfiguration ? *gameConfiguration : root;
    if (levelsPlayedInOneSession < own.VideoAdCyclePeriod()) return false;
    // Negative when the clock was set back past the last ad: no ad then.
    double seconds = (DateTime::Now() - PlayerProfile::LastVideoAdShow()).TotalSeconds();
    // Strictly more than the delay: with a minimum of 60 seconds, exactly 60 is still refused.
    if (!(seconds > root.VideoAd_minDelaySecs())) return false;
    // With a period of 2 the count goes 0, 1, 2 over two short videos, then the long one is due
    // and sets it back to 0. When the video due cannot be shown, the count and the last ad time
    // stay as they were, so the next break tries the same kind again.
    if (PlayerProfile::ShortVideoAdDisplaysCount() < own.RewardedVideoCyclePeriod()) {
        if (!TryShowShortVideoAd(std::move(callback))) return false;
        PlayerProfile::SetShortVideoAdDisplaysCount(
            SaturatingAdd(PlayerProfile::ShortVideoAdDisplaysCount(), 1));
    } else {
        if (!TryShowLongVideoAd(std::move(callback))) return false;
        PlayerProfile::SetShortVideoAdDisplaysCount(0);
    }
    PlayerProfile::SetLastVideoAdShow(DateTime::Now());
    return true;
}

bool AdController::TryShowShortVideoAd(Continuation callback) {
    return TryShowVideo(AdType::Interstitial, SHORT_VIDEO_AD_PLACEMENT_ID, std::move(callback));
}

bool AdController::TryShowLongVideoAd(Continuation callback) {
    return TryShowVideo(AdType::NonSkippableVideo, LONG_VIDEO_AD_PLACEMENT_ID, std::move(callback));
}

bool AdController::TryShowVideo(int adType, const char* placement, Continuation callback) {
    AdService& sdk = AdService::Current();
    // Checked before any state changes or anything is reported, so a refusal leaves no ad marked
    // as on screen and no start event without a finish.
    if (!sdk.CanShow(adType, placement) || !sdk.IsLoaded(adType)) return false;
    AnalyticSystem::ReportLevelAdStartEvent(PlayerProfile::CurrentLevel());
    // Stored before the show: an SDK that reports the closing from inside Show must still
    // find the continuation.
    interstitialCallback = [callback = std::move(callback)] {
        // The level is read when the ad closes, not captured when it starts.
        AnalyticSystem::ReportLevelAdFinishEvent(PlayerProfile::CurrentLevel());
        if (callback) callback();
    };
    // The rest of the on-screen state is also set before Show, because Closed ignores a closing
    // that arrives while onScreen_ is false.
    onScreen_ = true;
    onScreenPlacement_ = placement;
    watchdog_ = settings_->DurationOf(adType) + settings_->watchdogMarginSeconds;
    // An ad that fails to open will never close: the break goes on at once instead of
    // waiting out the watchdog.
    if (!sdk.Show(adType, placement)) {
        Debug::LogError(std::string("Ads: the ") + placement + " ad did not open.");
        Closed();
    }
    // True even when the ad failed to open: the callback has already run through Closed, and a
    // false would make the caller go on a second time.
    return true;
}

// Asks the same two questions as TryShowVideo does for the long video, without starting anything.
bool AdController::RewardedVideoLoaded() {
    AdService& sdk = AdService::Current();
    if (!sdk.CanShow(AdType::NonSkippableVideo, LONG_VIDEO_AD_PLACEMENT_ID)) return false;
    return sdk.IsLoaded(AdType::NonSkippableVideo);
}

void AdController::ShowBanner(BannerType bannerType) {
    AdService& sdk = AdService::Current();
    // Hidden first, so the previous screen's banner goes away even when the new placement has
    // nothing to show.
    sdk.Hide(AdType::Banner);
    const char* placement = bannerType == BannerType::LevelScreen   ? LEVEL_AD_UNIT_ID
                            : bannerType == BannerType::StartScreen ? START_SCREEN_AD_UNIT_ID
                                                                    : "";
    if (sdk.CanShow(AdType::Banner, placement) && sdk.IsLoaded(AdType::Banner))
        sdk.Show(AdType::BannerTop, placement);
}

void AdController::HideBanner() {
    AdService::Current().Hide(AdType::Banner);
}

void AdController::Update(float unscaledDeltaTime) {
    if (!onScreen_) return;
    // Counts down only while an ad is up: a 30 second length with a 10 second margin gives up
    // after 40 seconds of frames.
    watchdog_ -= unscaledDeltaTime;
    if (watchdog_ > 0) return;
    Debug::LogError("Ads: the " + onScreenPlacement_ +
                    " ad never reported its closing; going on as if it had closed.");
    Closed();
}

void AdController::Closed() {
    // One closing per shown ad: a second report, or one after the watchdog, runs nothing.
    if (!onScreen_) return;
    // Cleared before the continuation runs, since that may start another ad; clearing it
    // afterwards would wipe out the new ad's mark.
    onScreen_ = false;
    // Kept after it runs: the next show request replaces it.
    if (interstitialCallback) {
        // Run from a copy: a continuation that requests another ad replaces interstitialCallback,
        // which would destroy the function while it is still executing.
        Continuation run = interstitialCallback;
        run();
    }
}

void AdController::OnMainThread(std::function<void()> work) {
    // A weak reference, so that queued work does not keep the token alive. Destruction and the
    // check both happen on the main thread, so the controller cannot go away between the check and
    // the work.
    std::weak_ptr<char> life = life_;
    MainThreadQueue::Global().RunOrPost([life, work = std::move(work)] {
        if (!life.expired()) work();
    });
}

// Only the pointer is captured and it may be read a frame later, so the text must outlive the
// call; the callers pass string literals.
void AdController::Log(const char* text) {
    OnMainThread([text] { Debug::Log(text); });
}

void AdController::onBannerLoaded(bool) {
    Log("banner loaded");
}
void AdController::onBannerFailedToLoad() {
    Log("banner failed");
}
void AdController::onBannerShown() {
    Log("banner opened");
}
void AdController::onBannerClicked() {
    Log("banner clicked");
}
void AdController::onBannerExpired() {
    Log("banner expired");
}
void AdController::onNonSkippableVideoLoaded(bool) {
    Log("NonSkippable Video loaded");
}
void AdController::onNonSkippableVideoFailedToLoad() {
    Log("NonSkippable Video failed to load");
}
void AdController::onNonSkippableVideoShown() {
    Log("NonSkippable Video opened");
}
void AdController::onNonSkippableVideoClosed(bool isFinished) {
    // Watched to the end or not, the break goes on.
    OnMainThread([this, isFinished] {
        Debug::Log(std::string("NonSkippable Video, finished:") + (isFinished ? "True" : "False"));
        Closed();
    });
}
// Only logged: the break goes on from the closed callback, not from this one.
void AdController::onNonSkippableVideoFinished() {
    Log("NonSkippable Video finished");
}
void AdController::onNonSkippableVideoExpired() {
    Log("NonSkippable Video expired");
}
void AdController::onInterstitialLoaded(bool) {
    Log("Interstitial loaded");
}
void AdController::onInterstitialFailedToLoad() {
    Log("Interstitial failed");
}
void AdController::onInterstitialShown() {
    Log("Interstitial opened");
}
// Closed runs inside the posted work, so onScreen_ and the continuation are touched on the main
// thread alone.
void AdController::onInterstitialClosed() {
    OnMainThread([this] {
        Debug::Log("Interstitial closed");
        Closed();
    });
}
void AdController::onInterstitialClicked() {
    Log("Interstitial clicked");
}
void AdController::onInterstitialExpired() {
    Log("Interstitial expired");
}

}  // namespace tw
