#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include "platform/engine/Service.h"

namespace tw {

// The social SDK as the game calls it: an initialisation with two callbacks (it is done; the
// game is hidden or shown again, for the SDK's own screens or the window losing focus), an
// is-initialised query and the app-activation report. Callbacks may come from any thread;
// the caller brings them where it needs them.
class SocialService : public Service<SocialService> {
public:
    using InitCompleteCallback = std::function<void()>;
    using HideGameCallback = std::function<void(bool isGameShown)>;

    // A service that goes away while installed uninstalls itself, so Instance() never dangles.
    virtual ~SocialService();

    virtual bool IsInitialized() const = 0;
    // `onInitComplete` runs once the attempt is over, whether it worked or not.
    virtual void Init(InitCompleteCallback onInitComplete, HideGameCallback onHideGame) = 0;
    virtual void ActivateApp() = 0;

    // While none is installed: one that never initialises (and never calls back).
    static SocialService& Fallback();
};

// The desktop stand-in. It initialises once (a second Init only calls back), when the
// data folder takes its file; it counts app activations in that file (held at the int
// ceiling) and logs every call.
// The window reports focus through OnWindowFocusChanged, which reaches the game as the
// hide callback. Safe from any thread; callbacks run on the calling thread.
class DesktopSocialService final : public SocialService {
public:
    static constexpr const char* kActivationsFile = "social-activations.txt";

    explicit DesktopSocialService(std::filesystem::path dataFolder);

    bool IsInitialized() const override;
    void Init(InitCompleteCallback onInitComplete, HideGameCallback onHideGame) override;
    void ActivateApp() override;

    // Focus lost: the game is hidden (false); focus back: shown again (true). A repeat of the
    // same state, or a report before initialisation, changes nothing.
    void OnWindowFocusChanged(bool focused);

    // Activations recorded in the file, this run's and earlier ones.
    int Activations() const;
    std::filesystem::path activationsFile() const { return dataFolder_ / kActivationsFile; }

private:
    bool WriteCount(int count, std::string& why) const;

    const std::filesystem::path dataFolder_;
    mutable std::mutex mutex_;
    bool initialized_ = false;
    bool shown_ = true;
    int activations_ = 0;
    HideGameCallback onHideGame_;
};

}  // namespace tw
