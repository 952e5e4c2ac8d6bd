/*
 * Swaps two screens in one action, From off before To on; either may be unset, and its half is
 * then skipped.
 */
#include "meta/ScreenSwitch.h"

namespace tw {

void ScreenSwitch::Reflect(TypeBuilder<ScreenSwitch>& b) {
    b.Field("From", &ScreenSwitch::From)
        .Field("To", &ScreenSwitch::To)
        .Action("Switch", &ScreenSwitch::Switch);
}

void ScreenSwitch::Switch() {
    if (GameObject* from = From.get()) from->SetActive(false);
    if (GameObject* to = To.get()) to->SetActive(true);
}

}  // namespace tw
