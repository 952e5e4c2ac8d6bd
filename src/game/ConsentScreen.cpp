/*
 * Answers the buttons of the consent scene, which reach the methods through the reflected actions.
 * Both answers lead to the same scene and differ only in the value stored first.
 */
#include "game/ConsentScreen.h"

#include "game/loading.h"
#include "meta/PrivacyPolicy.h"
#include "platform/engine/Engine.h"
#include "services/PlayerSettings.h"

namespace tw {

void ConsentScreen::Reflect(TypeBuilder<ConsentScreen>& b) {
    b.Field("PrivacySettings", &ConsentScreen::PrivacySettings)
        .Action("Accept", &ConsentScreen::Accept)
        .Action("Decline", &ConsentScreen::Decline)
        .Action("OpenPrivacyPolicy", &ConsentScreen::OpenPrivacyPolicy);
}

void ConsentScreen::Accept() {
    PlayerSettings::AnswerConsent(true);
    engine().LoadScene(loading::kMainScene);
}

void ConsentScreen::Decline() {
    PlayerSettings::AnswerConsent(false);
    engine().LoadScene(loading::kMainScene);
}

void ConsentScreen::OpenPrivacyPolicy() {
    // Without the tw:: the call would find this method itself, which takes no argument.
    tw::OpenPrivacyPolicy(PrivacySettings.get());
}

}  // namespace tw
