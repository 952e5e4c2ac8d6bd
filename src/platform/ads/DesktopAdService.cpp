/*
 * Simulates an ad service on the desktop, loading, showing and closing house ads by a clock of its
 * own. Initialize has to come first, since it sets the type mask and creates the AdHost whose
 * Update drives Tick. Show takes a loaded slot and puts a view up; Tick then moves loads along,
 * animates the views and ends a full-screen ad. Events are queued in pending_ and reach the
 * listeners at the end of a Tick, so Show never calls back into its caller. When the host is
 * destroyed the clock stops until Initialize makes another.
 */
#include "platform/ads/DesktopAdService.h"

#include "platform/ads/HouseAds.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/Button.h"

namespace tw {

// The ad's close button finds this action by the names "AdHost" and "Close", so a rename has to be
// made there too.
void AdHost::Reflect(TypeBuilder<AdHost>& b) {
    // Before the game's own steps, so they see this frame's callbacks in the same frame.
    b.Action("Close", &AdHost::Close).ExecutionOrder(-500);
}

void AdHost::Update() {
    if (service_) service_->Tick(time().unscaledDeltaTime());
}

void AdHost::OnDestroy() {
    if (service_) service_->HostGone();
    service_ = nullptr;
}

void AdHost::Close() {
    // Taken at the next frame step, so the closed callback comes from there like every other.
    if (service_) service_->closeRequested_ = true;
}

DesktopAdService::DesktopAdService(Engine& engine, AdSettings settings, uint64_t seed)
    : engine_(engine), settings_(std::move(settings)), random_(seed) {
    TypeRegistry::Get().Register<AdHost>("AdHost");
}

DesktopAdService::~DesktopAdService() {
    // The host can live on in the scene; without this its next Update would tick a deleted
    // service.
    if (AdHost* host = host_.get()) host->service_ = nullptr;
    if (onScreen_) Input::Of(engine_).SetTouchesBlocked(false);
}

void DesktopAdService::Initialize(const std::string&, int adTypes, bool) {
    mask_ = adTypes;
    if (!host_) {
        GameObject* o = engine_.CreateGameObject("Ads");
        AdHost* host = o->AddComponent<AdHost>();
        host->service_ = this;
        host_ = host;
    }
    // A slot that is loaded or already counting down is left alone, so a repeated Initialize
    // doesn't restart its wait. With now_ at 10 and loadSeconds 3, a fresh slot loads at 13.
    for (Slot& s : slots_)
        if (InMask(s.type) && !s.loaded && s.loadAt < 0) s.loadAt = now_ + settings_.loadSeconds;
    Debug::Log("Ads: desktop house ads, types " + std::to_string(adTypes) + ".");
}

bool DesktopAdService::InMask(int adType) const {
    switch (adType) {
        case AdType::Interstitial:
            return (mask_ & AdType::Interstitial) == AdType::Interstitial;
        case AdType::Banner:
        case AdType::BannerTop:
            // Either banner code in the mask admits both, as they share one slot.
            return (mask_ & (AdType::Banner | AdType::BannerTop)) != 0;
        case AdType::NonSkippableVideo:
            return (mask_ & AdType::NonSkippableVideo) != 0;
        default:
            return false;
    }
}

DesktopAdService::Slot* DesktopAdService::SlotOf(int adType) {
    // Both banner codes show the one banner.
    if (adType == AdType::BannerTop) adType = AdType::Banner;
    for (Slot& s : slots_)
        if (s.type == adType) return &s;
    return nullptr;
}

bool DesktopAdService::CanShow(int adType, const std::string& placement) {
    if (!InMask(adType) || onScreen_) return false;
    // SlotOf can't be null here: the codes InMask accepts each have a slot.
    if (SlotOf(adType)->type == AdType::Banner && bannerView_) return false;
    auto last = lastShown_.find(placement);
    // The gap counts per placement: with a gap of 30, one shown at 100 is refused at 129 and
    // allowed again at 130.
    return last == lastShown_.end() || now_ - last->second >= settings_.placementGapSeconds;
}

bool DesktopAdService::IsLoaded(int adType) {
    Slot* s = SlotOf(adType);
    return s && InMask(adType) && s->loaded;
}

bool DesktopAdService::Show(int adType, const std::string& placement) {
    // Without a host there is no scene to draw in and no clock to end the ad.
    AdHost* host = host_.get();
    if (!host || !CanShow(adType, placement) || !IsLoaded(adType)) return false;
    Slot& slot = *SlotOf(adType);
    slot.loaded = false;
    slot.loadAt = now_ + settings_.loadSeconds;
    lastShown_[placement] = now_;
    pending_.push_back({slot.type, Event::Shown});
    if (slot.type == AdType::Banner) {
        bannerView_ = HouseAd::Banner(host->gameObject());
        bannerShownAt_ = now_;
        return true;
    }
    onScreen_ = slot.type;
    shownAt_ = now_;
    // Drops a close request left from before, which would otherwise count against the new ad.
    closeRequested_ = false;
    fullScreen_ = slot.type == AdType::Interstitial
                      ? HouseAd::Interstitial(host->gameObject(), host->gameObject(),
                                              settings_.interstitialCloseAfter)
                      : HouseAd::Video(host->gameObject(), settings_.videoSeconds);
    Input::Of(engine_).SetTouchesBlocked(true);
    return true;
}

// No closed event is queued for a banner, and its slot's next load goes on as before.
void DesktopAdService::Hide(int adType) {
    if (adType == AdType::Banner || adType == AdType::BannerTop) bannerView_.reset();
}

Button* DesktopAdService::CloseButton() const {
    return fullScreen_ ? fullScreen_->CloseButton() : nullptr;
}

void DesktopAdService::Tick(float unscaledDt) {
    now_ += unscaledDt;
    // Slots are visited in array order and each tries at most once a Tick. A miss waits from now_,
    // so a long frame doesn't make up for skipped tries.
    for (Slot& s : slots_) {
        if (s.loaded || s.loadAt < 0 || now_ < s.loadAt || !InMask(s.type)) continue;
        // Drawn whatever the rate, so one seed gives one sequence of fills.
        float draw = random_.Value();
        // At a fillRate of 0.25 a draw of 0.2 fills and one of 0.3 misses; a rate of 1 fills
        // whatever the draw.
        if (settings_.fillRate >= 1 || draw < settings_.fillRate) {
            s.loaded = true;
            s.loadAt = -1;
            pending_.push_back({s.type, Event::Loaded});
        } else {
            s.loadAt = now_ + settings_.loadSeconds;
            pending_.push_back({s.type, Event::FailedToLoad});
        }
    }
    if (onScreen_) {
        auto shown = static_cast<float>(now_ - shownAt_);
        // Runs before the close check, because Animate is what switches the close button on for
        // this time.
        fullScreen_->Animate(shown);
        if (onScreen_ == AdType::Interstitial) {
            // A request made while the button is off is ignored, and cleared below so that it
            // can't close the ad later.
            bool closed = closeRequested_ && fullScreen_->CloseButton();
            if (closed || shown >= settings_.interstitialSeconds) CloseFullScreen();
        } else if (shown >= settings_.videoSeconds) {
            CloseFullScreen();
        }
        closeRequested_ = false;
    }
    if (bannerView_) bannerView_->Animate(static_cast<float>(now_ - bannerShownAt_));

    // A callback may show or hide an ad, or change listeners: the queue is taken first.
    std::vector<Pending> events = std::move(pending_);
    // A moved-from vector has no promised contents. Events that callbacks add from here on wait
    // for the next Tick.
    pending_.clear();
    for (const Pending& p : events) Deliver(p);
}

void DesktopAdService::CloseFullScreen() {
    // The ad is cleared away before its events are queued, and Tick delivers them in the same
    // step, so a listener already finds the screen free and touches working. For a video, Finished
    // goes ahead of Closed.
    int type = onScreen_;
    onScreen_ = 0;
    fullScreen_.reset();
    Input::Of(engine_).SetTouchesBlocked(false);
    // A video closes only at its end.
    if (type == AdType::NonSkippableVideo) pending_.push_back({type, Event::Finished});
    pending_.push_back({type, Event::Closed});
}

// The slots keep their state: a loaded ad stays loaded, and a load under way stands still with
// now_.
void DesktopAdService::HostGone() {
    // The scene went with the ad on screen, and with the listeners of that scene: nothing is
    // reported, the game gets its touches back, and loading waits for the next host.
    host_ = nullptr;
    if (onScreen_) Input::Of(engine_).SetTouchesBlocked(false);
    onScreen_ = 0;
    fullScreen_.reset();
    bannerView_.reset();
    pending_.clear();
}

// The listener is read at delivery, so an event goes to whoever is set by then and is dropped if
// there is none.
void DesktopAdService::Deliver(const Pending& p) {
    switch (p.type) {
        case AdType::Interstitial:
            if (!interstitial_) return;
            switch (p.event) {
                case Event::Loaded:
                    interstitial_->onInterstitialLoaded(false);
                    break;
                case Event::FailedToLoad:
                    interstitial_->onInterstitialFailedToLoad();
                    break;
                case Event::Shown:
                    interstitial_->onInterstitialShown();
                    break;
                case Event::Closed:
                    interstitial_->onInterstitialClosed();
                    break;
                case Event::Finished:
                    break;
            }
            break;
        case AdType::Banner:
            if (!banner_) return;
            switch (p.event) {
                case Event::Loaded:
                    banner_->onBannerLoaded(false);
                    break;
                case Event::FailedToLoad:
                    banner_->onBannerFailedToLoad();
                    break;
                case Event::Shown:
                    banner_->onBannerShown();
                    break;
                case Event::Closed:
                case Event::Finished:
                    break;
            }
            break;
        case AdType::NonSkippableVideo:
            if (!video_) return;
            switch (p.event) {
                case Event::Loaded:
                    video_->onNonSkippableVideoLoaded(false);
                    break;
                case Event::FailedToLoad:
                    video_->onNonSkippableVideoFailedToLoad();
                    break;
                case Event::Shown:
                    video_->onNonSkippableVideoShown();
                    break;
                case Event::Finished:
                    video_->onNonSkippableVideoFinished();
                    break;
                case Event::Closed:
                    video_->onNonSkippableVideoClosed(true);
                    break;
            }
            break;
        default:
            break;
    }
}

}  // namespace tw
