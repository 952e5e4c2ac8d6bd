#include "game/ConsentScreen.h"

#include "game/loading.h"
#include "platform/engine/Engine.h"
#include "platform/prefs/PrefStore.h"

namespace tw {

void ConsentScreen::Reflect(TypeBuilder<ConsentScreen>& b) {
    b.Action("Accept", &ConsentScreen::Accept);
}

void ConsentScreen::Accept() {
    PlayerPrefs::SetInt("result_gdpr", 1);
    // The answer must survive a crash right after the tap.
    PlayerPrefs::Save();
    engine().LoadScene(loading::kMainScene);
}

}  // namespace tw
