#include "services/SocialInitController.h"

#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/social/SocialService.h"

namespace tw {

namespace {

// The hide callback is registered once per process, but scenes come and go: it reaches the
// controller of the current scene. Main thread only.
Ref<SocialInitController> gCurrent;

}  // namespace

void SocialInitController::Awake() {
    gCurrent = this;
    SocialService& sdk = SocialService::Current();
    if (sdk.IsInitialized()) {
        // A scene reload: the SDK is up already.
        sdk.ActivateApp();
        return;
    }
    Ref<SocialInitController> self = this;
    sdk.Init(
        [self] {
            MainThreadQueue::Global().RunOrPost([self] {
                if (self) self->InitCallback();
            });
        },
        [](bool isGameShown) {
            MainThreadQueue::Global().RunOrPost([isGameShown] {
                if (gCurrent) gCurrent->OnHideGame(isGameShown);
            });
        });
}

void SocialInitController::InitCallback() {
    SocialService& sdk = SocialService::Current();
    if (sdk.IsInitialized())
        sdk.ActivateApp();
    else
        Debug::Log("Failed to initialise the social SDK");
}

void SocialInitController::OnHideGame(bool isGameShown) {
    engine().time().SetTimeScale(isGameShown ? 1.0f : 0.0f);
}

}  // namespace tw
