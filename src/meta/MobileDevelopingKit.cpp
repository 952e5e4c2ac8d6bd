#include "meta/MobileDevelopingKit.h"

#include <cmath>

#include "meta/StorePage.h"
#include "meta/Toast.h"
#include "platform/device/SystemShell.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"

namespace tw {

void MobileDevelopingKit::Reflect(TypeBuilder<MobileDevelopingKit>& b) {
    b.Field("DesignWidth", &MobileDevelopingKit::DesignWidth)
        .Field("DesignHeight", &MobileDevelopingKit::DesignHeight)
        .Field("PlayStoreID", &MobileDevelopingKit::PlayStoreID)
        .Field("AppStoreID", &MobileDevelopingKit::AppStoreID)
        .Field("StoreSettings", &MobileDevelopingKit::StoreSettings)
        .Field("CopiedToast", &MobileDevelopingKit::CopiedToast)
        .Action("RateUs", &MobileDevelopingKit::RateUs)
        .Action("Share", &MobileDevelopingKit::Share);
}

void MobileDevelopingKit::Start() {
    // The camera's framing and the layout are designed for one aspect, and other windows
    // see more world around it rather than a stretched one; a kit that asks for another
    // design aspect is a scene error, not a camera to bend.
    if (!(DesignWidth > 0 && DesignHeight > 0)) {
        Debug::LogError("MobileDevelopingKit: the design size must be positive.");
        return;
    }
    if (!Camera::main(engine())) return;
    const float asked = DesignWidth / DesignHeight;
    if (std::fabs(asked - Camera::designAspect()) > 1e-4f)
        Debug::LogError("MobileDevelopingKit: the main camera keeps the design aspect " +
                        std::to_string(Camera::designAspect()) + ", not " + std::to_string(asked) +
                        ".");
}

void MobileDevelopingKit::RateUs() {
    OpenStorePage(StoreSettings.get(), PlayStoreID);
}

void MobileDevelopingKit::Share() {
    ShareConfig(kShareText, kShareSubject);
}

void MobileDevelopingKit::ShareConfig(const std::string& TextToShare,
                                      const std::string& SubjectOfTheMessage) {
    // No share sheet on the desktop: the text goes to the clipboard, and the subject, which
    // only titles a sheet, has nowhere to go.
    (void)SubjectOfTheMessage;
    if (!SystemShell::Current().SetClipboardText(TextToShare)) return;
    if (Toast* toast = CopiedToast.get()) toast->Show(kCopiedText);
}

}  // namespace tw
