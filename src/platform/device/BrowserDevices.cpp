#include "platform/device/BrowserDevices.h"

#include <emscripten.h>

#include <vector>

#include "platform/engine/Debug.h"

namespace tw {

BrowserVibrationDevice& BrowserVibrationDevice::Page() {
    static BrowserVibrationDevice device;
    return device;
}

void BrowserVibrationDevice::Vibrate(int64_t milliseconds) {
    if (milliseconds <= 0) return;
    EM_ASM(
        {
            if (Module.twMayVibrate()) navigator.vibrate($0);
        },
        static_cast<double>(milliseconds));
}

void BrowserVibrationDevice::Vibrate(const std::vector<int64_t>& pattern, int) {
    // The browser's pattern starts with a vibration, the platform's with a delay: a leading
    // 0 lines them up.
    std::vector<double> durations{0};
    for (int64_t d : pattern) durations.push_back(d < 0 ? 0.0 : static_cast<double>(d));
    EM_ASM(
        {
            if (!Module.twMayVibrate()) return;
            var p = [];
            for (var i = 0; i < $1; ++i) p.push(HEAPF64[($0 >> 3) + i]);
            navigator.vibrate(p);
        },
        durations.data(), static_cast<int>(durations.size()));
}

void BrowserVibrationDevice::Cancel() {
    EM_ASM({
        if (Module.twMayVibrate()) navigator.vibrate(0);
    });
}

bool BrowserVibrationDevice::HasVibrator() {
    return EM_ASM_INT({ return navigator.vibrate ? 1 : 0; }) != 0;
}

BrowserSystemShell& BrowserSystemShell::Page() {
    static BrowserSystemShell shell;
    return shell;
}

bool BrowserSystemShell::OpenURL(const std::string& url) {
    // No "noopener" feature: with it window.open answers null even when the tab opened. The
    // new tab loses its way back to the game by hand instead. (Plain JavaScript only in these
    // blocks: the C++ formatter splits operators such as ===.)
    const bool opened = EM_ASM_INT(
                            {
                                var w = window.open(UTF8ToString($0), '_blank');
                                if (!w) return 0;
                                w.opener = null;
                                return 1;
                            },
                            url.c_str()) != 0;
    if (!opened) Debug::LogError("The browser did not open " + url + " (a pop-up blocker?).");
    return opened;
}

bool BrowserSystemShell::SetClipboardText(const std::string& text) {
    const bool handed = EM_ASM_INT(
                            {
                                if (!navigator.clipboard || !navigator.clipboard.writeText)
                                    return 0;
                                navigator.clipboard.writeText(UTF8ToString($0)).catch(function(e) {
                                    console.warn('Copying to the clipboard failed: ' + e);
                                });
                                return 1;
                            },
                            text.c_str()) != 0;
    if (!handed) Debug::LogError("This browser gives the page no clipboard; nothing was copied.");
    return handed;
}

}  // namespace tw
