#include "platform/render/Screen.h"

#include <algorithm>

namespace tw {

Letterbox Letterbox::Fit(Vec2 windowSize) {
    Letterbox box;
    if (windowSize.x <= 0 || windowSize.y <= 0) return box;
    box.scale = std::min(windowSize.x / Screen::kDesignWidth, windowSize.y / Screen::kDesignHeight);
    box.offset = {(windowSize.x - Screen::kDesignWidth * box.scale) * 0.5f,
                  (windowSize.y - Screen::kDesignHeight * box.scale) * 0.5f};
    return box;
}

Vec2 Letterbox::WindowToDesign(Vec2 p) const {
    Vec2 d = (p - offset) / scale;
    return {d.x, Screen::kDesignHeight - d.y};
}

Vec2 Letterbox::DesignToWindow(Vec2 d) const {
    return offset + Vec2{d.x, Screen::kDesignHeight - d.y} * scale;
}

}  // namespace tw
