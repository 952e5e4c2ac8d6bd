/*
 * Keeps the Text on the same object equal to one of two reflected strings, checking the stored
 * first-swing flag every frame.
 */
#include "game/FirstSwingHint.h"

#include "platform/render/Text.h"
#include "services/PlayerSettings.h"

namespace tw {

void FirstSwingHint::Reflect(TypeBuilder<FirstSwingHint>& b) {
    b.Field("FirstText", &FirstSwingHint::FirstText).Field("LaterText", &FirstSwingHint::LaterText);
}

void FirstSwingHint::OnEnable() {
    Update();
}

void FirstSwingHint::Update() {
    Text* text = GetComponent<Text>();
    const std::string& want = PlayerSettings::FirstSwingMade() ? LaterText : FirstText;
    // Written only on a difference.
    if (text && text->text != want) text->text = want;
}

}  // namespace tw
