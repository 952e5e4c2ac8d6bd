#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/render/Text.h"

namespace tw {

// One row of the ladder: the ladder writes a participant's name and rating into these
// labels (and may recolour the name); the row itself does nothing.
class PlayerUIElement : public Component {
public:
    Ref<Text> NameText;
    Ref<Text> RatingText;

    static void Reflect(TypeBuilder<PlayerUIElement>& b) {
        b.Field("NameText", &PlayerUIElement::NameText)
            .Field("RatingText", &PlayerUIElement::RatingText);
    }
};

}  // namespace tw
