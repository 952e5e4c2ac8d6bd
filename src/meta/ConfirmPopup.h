/*
 * Carries references to one image and one text label, both exposed by name through reflection.
 */
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class Image;
class Text;

class ConfirmPopup : public Component {
public:
    Ref<Image> Avatar;
    Ref<Text> ConfirmPrice;

    static void Reflect(TypeBuilder<ConfirmPopup>& b);
    void Confirm() {}
};

}  // namespace tw
