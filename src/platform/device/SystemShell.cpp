#include "platform/device/SystemShell.h"

#include <SDL.h>

#include <atomic>

#include "platform/engine/Debug.h"

namespace tw {

namespace {

// No window: nothing to open a page or hold a clipboard for, so the log is the record.
class LoggingSystemShell final : public SystemShell {
public:
    bool OpenURL(const std::string& url) override {
        Debug::Log("No window: not opening " + url);
        return false;
    }
    bool SetClipboardText(const std::string& text) override {
        Debug::Log("No window: not copying to the clipboard: " + text);
        return false;
    }
};

}  // namespace

SystemShell& SystemShell::Fallback() {
    static LoggingSystemShell logging;
    return logging;
}

SdlSystemShell& SdlSystemShell::Desktop() {
    static SdlSystemShell shell;
    return shell;
}

bool SdlSystemShell::OpenURL(const std::string& url) {
#if SDL_VERSION_ATLEAST(2, 0, 14)
    if (SDL_OpenURL(url.c_str()) != 0) {
        Debug::LogError("Cannot open " + url + ": " + SDL_GetError());
        return false;
    }
    Debug::Log("Opened " + url);
    return true;
#else
    // SDL learnt to open URLs in 2.0.14: older ones can only say where the page is.
    Debug::Log("This SDL cannot open pages; the address is " + url);
    return false;
#endif
}

bool SdlSystemShell::SetClipboardText(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        Debug::LogError(std::string("Cannot copy to the clipboard: ") + SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace tw
