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

}  // namespace

AdService::~AdService() = default;

AdService& AdService::Fallback() {
    static NoAdService none;
    return none;
}

}  // namespace tw
