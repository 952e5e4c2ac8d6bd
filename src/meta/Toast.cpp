/*
 * Show sets the label and restarts a countdown; Update, which runs while the object is active,
 * takes frame time off it and switches the object off at zero.
 */
#include "meta/Toast.h"

#include "platform/engine/Engine.h"
#include "platform/render/Text.h"

namespace tw {

void Toast::Reflect(TypeBuilder<Toast>& b) {
    b.Field("Label", &Toast::Label).Field("ShowTime", &Toast::ShowTime);
}

void Toast::Show(const std::string& text) {
    if (!Label) Label = GetComponent<Text>();
    if (Text* label = Label.get()) label->text = text;
    remaining_ = ShowTime;
    gameObject().SetActive(true);
}

void Toast::Update() {
    remaining_ -= time().unscaledDeltaTime();
    if (remaining_ <= 0) gameObject().SetActive(false);
}

}  // namespace tw
