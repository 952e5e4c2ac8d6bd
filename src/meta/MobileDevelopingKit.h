#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

struct StoreSettings;
class Toast;

// A store-page button and sharing, and the camera's aspect at start. On the desktop sharing
// copies the text to the clipboard and says so with a toast.
class MobileDevelopingKit : public Component {
public:
    static constexpr const char* kShareText = "I got Score 123 in game xyz";
    static constexpr const char* kShareSubject = "This is Title";
    static constexpr const char* kCopiedText = "Copied to clipboard";

    float DesignWidth = 1280;
    float DesignHeight = 720;
    // The id this component's rate button opens: its own, not the configuration's.
    std::string PlayStoreID;
    // Not used by code.
    std::string AppStoreID;
    AssetRef<tw::StoreSettings> StoreSettings;
    Ref<tw::Toast> CopiedToast;

    static void Reflect(TypeBuilder<MobileDevelopingKit>& b);
    void Start() override;

    void RateUs();
    void Share();
    void ShareConfig(const std::string& TextToShare, const std::string& SubjectOfTheMessage);
};

}  // namespace tw
