/*
 * Picks the first scene from the saved consent answer, as soon as the store has been read or the
 * tries have run out.
 */
#include "game/loading.h"

#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/prefs/PrefStore.h"

namespace tw {

void loading::Start() {
    if (PrefStore::Current().Loaded()) Route();
}

void loading::Update() {
    if (routed_) return;
    if (PrefStore::Current().RetryRead()) return Route();
    // The eighth failed try routes in the same frame.
    if (++tries_ < kReadTries) return;
    Debug::LogError("The save file still cannot be read; asking for consent again.");
    Route();
}

void loading::Route() {
    routed_ = true;
    // A missing answer reads as 0 and leads to the consent scene.
    if (PlayerPrefs::GetInt("result_gdpr", 0) == 0)
        engine().LoadScene(kConsentScene);
    else
        engine().LoadScene(kMainScene);
}

}  // namespace tw
