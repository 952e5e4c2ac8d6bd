#include "platform/ads/AdService.h"

namespace tw {

namespace {

// No SDK: nothing is ever loaded, so every ad break goes on at once.
class NoAdService final : public AdService {
public:
    void Initialize(const std::string&, int, bool) override {}
    void SetBannerCallbacks(BannerCallbacks*) override {}
    void SetNonSkippableVideoCallbacks(NonSkippableVideoCallbacks*) override {}
    void SetInterstitialCallbacks(InterstitialCallbacks*) override {}
    bool CanShow(int, const std::string&) override { return false; }
    bool IsLoaded(int) override { return false; }
    bool Show(int, const std::string&) override { return false; }
    void Hide(int) override {}
};

AdService* gInstalled = nullptr;

}  // namespace

AdService::~AdService() {
    // A service that goes away while installed uninstalls itself, so Current() never dangles.
    if (gInstalled == this) gInstalled = nullptr;
}

AdService& AdService::Current() {
    static NoAdService none;
    return gInstalled ? *gInstalled : none;
}

void AdService::Install(AdService* service) {
    gInstalled = service;
}

}  // namespace tw
