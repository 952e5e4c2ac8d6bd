#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// Screen-space layout of a UI element, in design pixels: anchors are fractions of the
// parent rectangle (0,0 bottom left), the pivot a fraction of the element itself.
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};

    static void Reflect(TypeBuilder<RectTransform>& b) {
        b.Field("anchorMin", &RectTransform::anchorMin)
            .Field("anchorMax", &RectTransform::anchorMax)
            .Field("pivot", &RectTransform::pivot)
            .Field("anchoredPosition", &RectTransform::anchoredPosition)
            .Field("sizeDelta", &RectTransform::sizeDelta);
    }
};

}  // namespace tw
