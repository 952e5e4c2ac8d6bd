/*
 * Hides the popup object by making it inactive rather than destroying it; with no object
 * referenced, closing does nothing.
 */
#include "meta/ConfirmPopupCloser.h"

namespace tw {

void ConfirmPopupCloser::Reflect(TypeBuilder<ConfirmPopupCloser>& b) {
    b.Field("ConfirmPopup", &ConfirmPopupCloser::ConfirmPopup)
        .Action("ClosePopup", &ConfirmPopupCloser::ClosePopup);
}

void ConfirmPopupCloser::ClosePopup() {
    if (GameObject* popup = ConfirmPopup.get()) popup->SetActive(false);
}

}  // namespace tw
