#pragma once

#include "platform/device/SystemShell.h"
#include "platform/device/VibrationDevice.h"

namespace tw {

// The page's vibrator: navigator.vibrate where the browser has it (phones' Chrome and
// Firefox; not Safari), else none. Patterns are the browser's own form, less the loop. A
// browser refuses (with a console error) to vibrate before the player's first tap, so until
// then requests are dropped (the page's Module.twMayVibrate says).
class BrowserVibrationDevice final : public VibrationDevice {
public:
    static BrowserVibrationDevice& Page();

    void Vibrate(int64_t milliseconds) override;
    void Vibrate(const std::vector<int64_t>& pattern, int repeat) override;
    void Cancel() override;
    bool HasVibrator() override;
};

// The page's shell: a new tab for a URL, the browser's clipboard for the share text. Both
// are allowed only inside a tap's handling, which is where the game asks for them.
class BrowserSystemShell final : public SystemShell {
public:
    static BrowserSystemShell& Page();

    bool OpenURL(const std::string& url) override;
    bool SetClipboardText(const std::string& text) override;
};

}  // namespace tw
