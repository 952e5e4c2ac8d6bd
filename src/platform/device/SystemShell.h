#pragma once

#include <string>
#include <vector>
#include "platform/engine/Service.h"

namespace tw {

// The system services behind the store-page and share buttons: the URL handler and the
// clipboard. On a phone they are the platform's open-URL service and share sheet; on the
// desktop the window installs SDL's. With none installed (headless) each request is one log
// line and nothing else. Main thread only.
class SystemShell : public Service<SystemShell> {
public:
    virtual ~SystemShell() = default;

    // True when the request was handed to the system (which may still show nothing).
    virtual bool OpenURL(const std::string& url) = 0;
    virtual bool SetClipboardText(const std::string& text) = 0;

    // While none is installed: one that only logs.
    static SystemShell& Fallback();
};

// The desktop's: SDL_OpenURL and SDL_SetClipboardText, which need SDL's video subsystem, so
// only the window installs it. It holds no SDL state and outlives every SDL session.
class SdlSystemShell final : public SystemShell {
public:
    static SdlSystemShell& Desktop();

    bool OpenURL(const std::string& url) override;
    bool SetClipboardText(const std::string& text) override;
};

// For tests: remembers every request and reports each as handed over.
class RecordingSystemShell final : public SystemShell {
public:
    std::vector<std::string> urls;
    std::vector<std::string> clipboard;

    bool OpenURL(const std::string& url) override {
        urls.push_back(url);
        return true;
    }
    bool SetClipboardText(const std::string& text) override {
        clipboard.push_back(text);
        return true;
    }
};

}  // namespace tw
