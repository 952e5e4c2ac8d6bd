/*
 * Publishes the popup's image, label and action under string names that don't change when a C++
 * member is renamed.
 */
#include "meta/ConfirmPopup.h"

#include "platform/render/Image.h"
#include "platform/render/Text.h"

namespace tw {

void ConfirmPopup::Reflect(TypeBuilder<ConfirmPopup>& b) {
    b.Field("Avatar", &ConfirmPopup::Avatar)
        .Field("ConfirmPrice", &ConfirmPopup::ConfirmPrice)
        .Action("Confirm", &ConfirmPopup::Confirm);
}

}  // namespace tw
