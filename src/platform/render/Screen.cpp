#include "platform/render/Screen.h"

#include <algorithm>

namespace tw {

Viewport Viewport::Fit(Vec2 windowSize) {
    Viewport v;
    if (windowSize.x <= 0 || windowSize.y <= 0) return v;
    v.window = windowSize;
    const float world = std::min(windowSize.x, windowSize.y) / Screen::kDesignHeight;
    v.scale = std::min(world, windowSize.x / Screen::kMinUiWidth);
    v.size = windowSize / v.scale;
    v.worldZoom = world / v.scale;
    return v;
}

Vec2 Viewport::WindowToDesign(Vec2 p) const {
    Vec2 d = p / scale;
    return {d.x, size.y - d.y};
}

Vec2 Viewport::DesignToWindow(Vec2 d) const {
    return Vec2{d.x, size.y - d.y} * scale;
}

namespace {
// The design screen until a window says otherwise; written by the window's thread only.
Viewport current;
}  // namespace

const Viewport& Screen::Current() {
    return current;
}

void Screen::SetWindow(Vec2 windowPixels) {
    current = Viewport::Fit(windowPixels);
}

}  // namespace tw
