/*
 * Cuts a rectangle's width to the clamped fill: 0.25 of 200 leaves the left 50.
 */
#include "platform/render/Image.h"

#include <algorithm>

#include "platform/render/Screen.h"

namespace tw {

Rect Image::FilledRect(const Rect& rect) const {
    if (fillMethod == FillMethod::None) return rect;
    float f = std::clamp(fillAmount, 0.0f, 1.0f);
    return {rect.x, rect.y, rect.width * f, rect.height};
}

}  // namespace tw
