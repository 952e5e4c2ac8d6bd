/*
 * Keeps a count of app activations in a text file and turns window focus changes into the game's
 * hide callback. A successful Init reads the count back and opens the gate; before that,
 * activations and focus reports change nothing. One mutex guards the flags, the count and the
 * stored callback, and is released before either callback runs.
 */
#include "platform/social/SocialService.h"

#include <atomic>
#include <climits>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"
#include "platform/engine/Math.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

// No SDK: the attempt never ends, so the game neither activates nor logs a failure.
class NoSocialService final : public SocialService {
public:
    bool IsInitialized() const override { return false; }
    void Init(InitCompleteCallback, HideGameCallback) override {}
    void ActivateApp() override {}
};

constexpr const char* kLog = "Social (desktop): ";

}  // namespace

SocialService::~SocialService() = default;

SocialService& SocialService::Fallback() {
    static NoSocialService none;
    return none;
}

// ---- DesktopSocialService ----

DesktopSocialService::DesktopSocialService(fs::path dataFolder)
    : dataFolder_(std::move(dataFolder)) {}

bool DesktopSocialService::IsInitialized() const {
    std::lock_guard lock(mutex_);
    return initialized_;
}

// Reads the file afresh, not activations_, and takes no lock: Init calls it while holding mutex_,
// which is not recursive.
int DesktopSocialService::Activations() const {
    std::ifstream in(activationsFile());
    long long count = 0;
    // A missing file, text or a negative number reads as 0, while 3000000000 fits a long long and
    // is capped below.
    if (!(in >> count) || count < 0) return 0;
    // A count past the int range (hand-edited) keeps its ceiling rather than starting over.
    return count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

// Both callers hold mutex_, so two writes never overlap; `why` is set only on failure.
bool DesktopSocialService::WriteCount(int count, std::string& why) const {
    std::error_code ec;
    // An empty folder would leave a bare file name, which resolves against the working directory.
    if (dataFolder_.empty()) {
        why = "no data folder";
        return false;
    }
    fs::create_directories(dataFolder_, ec);
    FileResult written =
        WriteFileAtomically(activationsFile(), std::to_string(count) + "\n", Durability::Synced);
    if (written) return true;
    // A folder error comes first because it is the likelier cause of the failed write.
    why = ec ? ec.message() : written.error;
    return false;
}

void DesktopSocialService::Init(InitCompleteCallback onInitComplete, HideGameCallback onHideGame) {
    bool again = false;
    {
        std::lock_guard lock(mutex_);
        again = initialized_;
        // A failed attempt leaves initialized_ false, so a later Init tries again.
        if (!again) {
            // The count survives runs; rewriting it is also the check that the folder works.
            activations_ = Activations();
            std::string why;
            if (WriteCount(activations_, why)) {
                initialized_ = true;
                onHideGame_ = std::move(onHideGame);
                Debug::Log(std::string(kLog) + "Init: initialised; " +
                           std::to_string(activations_) + " earlier app activations.");
            } else {
                Debug::LogError(std::string(kLog) + "Init: cannot write " +
                                activationsFile().string() + " (" + why + "); not initialised.");
            }
        }
    }
    if (again) Debug::Log(std::string(kLog) + "Init: already initialised.");
    // Called unlocked, so the callback may itself call IsInitialized or ActivateApp without
    // deadlock.
    if (onInitComplete) onInitComplete();
}

void DesktopSocialService::ActivateApp() {
    std::lock_guard lock(mutex_);
    if (!initialized_) {
        Debug::LogError(std::string(kLog) + "ActivateApp before initialisation; ignored.");
        return;
    }
    std::string why;
    const int next = SaturatingAdd(activations_, 1);
    if (!WriteCount(next, why)) {
        Debug::LogError(std::string(kLog) + "ActivateApp: cannot write " +
                        activationsFile().string() + " (" + why + "); not counted.");
        return;
    }
    // Moves only after the write succeeded: from 4, a failed write of 5 leaves 4 here, and the
    // next call tries 5 again.
    activations_ = next;
    Debug::Log(std::string(kLog) + "ActivateApp: activation " + std::to_string(activations_) + ".");
}

void DesktopSocialService::OnWindowFocusChanged(bool focused) {
    HideGameCallback hide;
    {
        std::lock_guard lock(mutex_);
        // shown_ starts true, so a first report of focus gained is dropped as a repeat.
        if (!initialized_ || shown_ == focused) return;
        shown_ = focused;
        // Copied under the lock so that it can be called after release.
        hide = onHideGame_;
    }
    Debug::Log(std::string(kLog) +
               (focused ? "window focus back; game shown." : "window focus lost; game hidden."));
    if (hide) hide(focused);
}

}  // namespace tw
