#pragma once

#include <string>
#include "platform/engine/Service.h"

namespace tw {

// Ad-type codes as the ad SDK knows them; they combine as a mask.
namespace AdType {
constexpr int Interstitial = 3;
constexpr int Banner = 4;
constexpr int BannerTop = 16;
constexpr int NonSkippableVideo = 128;
}  // namespace AdType

// The SDK's three listener interfaces. A service may call them from any thread; the
// listener is the one that brings them to the main thread.
class InterstitialCallbacks {
public:
    virtual ~InterstitialCallbacks() = default;
    virtual void onInterstitialLoaded(bool isPrecache) = 0;
    virtual void onInterstitialFailedToLoad() = 0;
    virtual void onInterstitialShown() = 0;
    virtual void onInterstitialClosed() = 0;
    virtual void onInterstitialClicked() = 0;
    virtual void onInterstitialExpired() = 0;
};

class BannerCallbacks {
public:
    virtual ~BannerCallbacks() = default;
    virtual void onBannerLoaded(bool isPrecache) = 0;
    virtual void onBannerFailedToLoad() = 0;
    virtual void onBannerShown() = 0;
    virtual void onBannerClicked() = 0;
    virtual void onBannerExpired() = 0;
};

class NonSkippableVideoCallbacks {
public:
    virtual ~NonSkippableVideoCallbacks() = default;
    virtual void onNonSkippableVideoLoaded(bool isPrecache) = 0;
    virtual void onNonSkippableVideoFailedToLoad() = 0;
    virtual void onNonSkippableVideoShown() = 0;
    virtual void onNonSkippableVideoClosed(bool isFinished) = 0;
    virtual void onNonSkippableVideoFinished() = 0;
    virtual void onNonSkippableVideoExpired() = 0;
};

// The ad SDK as the game calls it: initialise, register listeners, ask whether an ad may be
// shown for a placement and whether one is loaded, show, hide. Loading is the service's own
// business after initialisation. Main thread only, except the callbacks.
class AdService : public Service<AdService> {
public:
    virtual ~AdService();

    virtual void Initialize(const std::string& appKey, int adTypes, bool consent) = 0;
    // The player's new consent answer, given after start-up. A service that collects nothing
    // has nothing to change.
    virtual void UpdateConsent(bool /*consent*/) {}
    // Null unregisters.
    virtual void SetBannerCallbacks(BannerCallbacks* listener) = 0;
    virtual void SetNonSkippableVideoCallbacks(NonSkippableVideoCallbacks* listener) = 0;
    virtual void SetInterstitialCallbacks(InterstitialCallbacks* listener) = 0;
    // The placement's rules allow an ad of this type now.
    virtual bool CanShow(int adType, const std::string& placement) = 0;
    // An ad of this type is cached and ready.
    virtual bool IsLoaded(int adType) = 0;
    virtual bool Show(int adType, const std::string& placement) = 0;
    virtual void Hide(int adType) = 0;

    // While none is installed: one that never has an ad.
    static AdService& Fallback();
};

}  // namespace tw
