/*
 * Mirrors the store's save problem on a panel. Start looks at once, Update counts down to the next
 * look, and Refresh does the comparing and restarts the countdown.
 */
#include "game/SaveNotice.h"

#include "platform/engine/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Text.h"

namespace tw {

void SaveNotice::Reflect(TypeBuilder<SaveNotice>& b) {
    b.Field("panel", &SaveNotice::panel).Field("label", &SaveNotice::label);
}

void SaveNotice::Start() {
    Refresh();
}

void SaveNotice::Update() {
    // Unscaled: a paused game still tells.
    untilNextLook_ -= time().unscaledDeltaTime();
    if (untilNextLook_ > 0) return;
    Refresh();
}

void SaveNotice::Refresh() {
    untilNextLook_ = 0.5f;
    std::string problem = PrefStore::Current().SaveProblem();
    if (Text* t = label.get()) {
        std::string wanted = "Progress can't be saved: " + problem;
        if (!problem.empty() && t->text != wanted) t->text = wanted;
    }
    // The two sides are equal just when the panel is in the wrong state: shown without a problem,
    // or hidden with one.
    if (GameObject* p = panel.get())
        if (p->activeSelf() == problem.empty()) p->SetActive(!problem.empty());
}

}  // namespace tw
