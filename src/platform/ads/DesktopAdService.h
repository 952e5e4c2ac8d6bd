#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdService.h"
#include "platform/ads/AdSettings.h"
#include "platform/engine/Component.h"
#include "platform/engine/Random.h"
#include "platform/engine/Reflection.h"

namespace tw {

class Button;
class DesktopAdService;
class Engine;
class HouseAd;

// A desktop ad service's clock in the current scene, made by Initialize: its frame step moves
// the service on by unscaled time, and its Close action is what the ad's close button calls.
// A scene change destroys it with the ads on screen; the next Initialize makes a new one.
class AdHost final : public Component {
public:
    static void Reflect(TypeBuilder<AdHost>& b);
    void Update() override;
    void OnDestroy() override;
    void Close();

private:
    friend class DesktopAdService;
    // Not a Ref: the service is no engine object; it clears this when it goes first.
    DesktopAdService* service_ = nullptr;
};

// The ads a player of the desktop build sees: house ads for the game itself, drawn with the
// engine's UI above every screen. Loading is simulated on game time (an ad of each type is
// ready loadSeconds after Initialize and after each show, filled with the chance fillRate
// from its own random source), so a headless run with one seed repeats exactly. While a
// full-screen ad is up the game reads no touches; the frames go on underneath. Callbacks come
// from the host's frame step, on the main thread. The engine must outlive the service.
class DesktopAdService final : public AdService {
public:
    DesktopAdService(Engine& engine, AdSettings settings, uint64_t seed);
    ~DesktopAdService() override;
    DesktopAdService(const DesktopAdService&) = delete;
    DesktopAdService& operator=(const DesktopAdService&) = delete;

    // The consent flag changes nothing: house ads collect no data.
    void Initialize(const std::string& appKey, int adTypes, bool consent) override;
    void SetBannerCallbacks(BannerCallbacks* listener) override { banner_ = listener; }
    void SetNonSkippableVideoCallbacks(NonSkippableVideoCallbacks* listener) override {
        video_ = listener;
    }
    void SetInterstitialCallbacks(InterstitialCallbacks* listener) override {
        interstitial_ = listener;
    }
    // False for a type outside the initialised mask, while a full-screen ad is up (or, for a
    // banner, while one is up), and within placementGapSeconds of the placement's last show.
    bool CanShow(int adType, const std::string& placement) override;
    bool IsLoaded(int adType) override;
    bool Show(int adType, const std::string& placement) override;
    // Removes the banner (Banner or BannerTop); full-screen ads close only themselves.
    void Hide(int adType) override;

    // The full-screen ad up now (AdType::Interstitial or AdType::NonSkippableVideo), or 0.
    int OnScreen() const { return onScreen_; }
    // The interstitial's close button while it can be pressed, else null.
    Button* CloseButton() const;
    bool BannerShown() const { return bannerView_ != nullptr; }

private:
    friend class AdHost;
    struct Slot {
        int type = 0;
        bool loaded = false;
        double loadAt = -1;  // service time of the next load; below 0 none is under way
    };
    enum class Event { Loaded, FailedToLoad, Shown, Closed, Finished };
    struct Pending {
        int type;
        Event event;
    };

    void Tick(float unscaledDt);
    void HostGone();
    void CloseFullScreen();
    void Deliver(const Pending& p);
    bool InMask(int adType) const;
    Slot* SlotOf(int adType);

    Engine& engine_;
    AdSettings settings_;
    Random random_;
    Ref<AdHost> host_;
    int mask_ = 0;
    double now_ = 0;  // seconds of unscaled time the host has run
    Slot slots_[3] = {{AdType::Interstitial}, {AdType::Banner}, {AdType::NonSkippableVideo}};
    std::map<std::string, double> lastShown_;
    int onScreen_ = 0;
    double shownAt_ = 0;
    bool closeRequested_ = false;
    std::unique_ptr<HouseAd> fullScreen_, bannerView_;
    double bannerShownAt_ = 0;
    std::vector<Pending> pending_;
    BannerCallbacks* banner_ = nullptr;
    NonSkippableVideoCallbacks* video_ = nullptr;
    InterstitialCallbacks* interstitial_ = nullptr;
};

}  // namespace tw
