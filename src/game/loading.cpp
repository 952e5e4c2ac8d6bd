/*
 * At start, a result_gdpr of 0 or a missing one loads the consent scene, otherwise the main scene.
 */
#include "game/loading.h"

#include "platform/engine/Engine.h"
#include "platform/prefs/PrefStore.h"

namespace tw {

void loading::Start() {
    if (PlayerPrefs::GetInt("result_gdpr", 0) == 0)
        engine().LoadScene(kConsentScene);
    else
        engine().LoadScene(kMainScene);
}

}  // namespace tw
