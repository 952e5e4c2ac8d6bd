#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/render/Screen.h"

namespace tw {

enum class FillMethod { None, Horizontal };

// A UI rectangle of one colour (rounded when cornerRadius > 0). With a horizontal fill only
// the left `fillAmount` of it is drawn: progress bars and timers.
class Image : public Component {
public:
    Color color = Color::White();
    float cornerRadius = 0;  // design pixels
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;
    // Whether a touch on it counts as a touch on the interface.
    bool raycastTarget = true;

    static void Reflect(TypeBuilder<Image>& b) {
        b.Field("color", &Image::color)
            .Field("cornerRadius", &Image::cornerRadius)
            .Enum("fillMethod", &Image::fillMethod,
                  {{"None", FillMethod::None}, {"Horizontal", FillMethod::Horizontal}})
            .Field("fillAmount", &Image::fillAmount)
            .Field("raycastTarget", &Image::raycastTarget);
    }

    // The part of `rect` that is drawn.
    Rect FilledRect(const Rect& rect) const;
};

}  // namespace tw
