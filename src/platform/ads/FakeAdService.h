#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/ads/AdService.h"

namespace tw {

// An ad SDK for tests: the test says what is loaded and allowed, and fires the callbacks
// itself, from whichever thread and as often as it wants.
class FakeAdService final : public AdService {
public:
    struct Init {
        std::string appKey;
        int adTypes = 0;
        bool consent = true;
    };
    struct Shown {
        int adType;
        std::string placement;
    };

    // What the SDK answers.
    std::map<int, bool> loaded;
    std::map<std::string, bool> allowed;  // by placement; missing means allowed
    // Closes an interstitial inside Show itself, before Show returns.
    bool closeWhileShowing = false;
    // What Show answers.
    bool showSucceeds = true;

    // What the game asked.
    std::vector<Init> initialized;
    std::vector<bool> consentUpdates;
    std::vector<Shown> shown;
    std::vector<std::string> listenerOrder;
    std::vector<int> hidden;

    BannerCallbacks* banner = nullptr;
    NonSkippableVideoCallbacks* video = nullptr;
    InterstitialCallbacks* interstitial = nullptr;

    void Initialize(const std::string& appKey, int adTypes, bool consent) override {
        initialized.push_back({appKey, adTypes, consent});
    }
    void UpdateConsent(bool consent) override { consentUpdates.push_back(consent); }
    void SetBannerCallbacks(BannerCallbacks* listener) override {
        banner = listener;
        listenerOrder.push_back("banner");
    }
    void SetNonSkippableVideoCallbacks(NonSkippableVideoCallbacks* listener) override {
        video = listener;
        listenerOrder.push_back("video");
    }
    void SetInterstitialCallbacks(InterstitialCallbacks* listener) override {
        interstitial = listener;
        listenerOrder.push_back("interstitial");
    }
    bool CanShow(int, const std::string& placement) override {
        auto it = allowed.find(placement);
        return it == allowed.end() || it->second;
    }
    bool IsLoaded(int adType) override {
        auto it = loaded.find(adType);
        return it != loaded.end() && it->second;
    }
    bool Show(int adType, const std::string& placement) override {
        shown.push_back({adType, placement});
        loaded[adType] = false;
        if (closeWhileShowing && adType == AdType::Interstitial && interstitial)
            interstitial->onInterstitialClosed();
        return showSucceeds;
    }
    void Hide(int adType) override { hidden.push_back(adType); }

    // Fire the closed callbacks of what is on screen.
    void CloseInterstitial() {
        if (interstitial) interstitial->onInterstitialClosed();
    }
    void CloseVideo(bool finished) {
        if (video) video->onNonSkippableVideoClosed(finished);
    }
};

}  // namespace tw
