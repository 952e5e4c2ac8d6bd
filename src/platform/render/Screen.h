#pragma once

#include "platform/engine/Math.h"

namespace tw {

// A rectangle in screen space: design pixels, origin at the bottom left, y up.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    bool Contains(Vec2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool operator==(const Rect&) const = default;
};

// The game is laid out for one landscape design resolution and letterboxed into any window,
// so it looks the same at every window size. Screen, touch and UI positions are design
// pixels with the origin at the bottom left.
class Screen {
public:
    static constexpr int kDesignWidth = 1280;
    static constexpr int kDesignHeight = 720;
    static constexpr Vec2 Size() { return {kDesignWidth, kDesignHeight}; }
    static constexpr Vec2 Center() { return {kDesignWidth * 0.5f, kDesignHeight * 0.5f}; }
    static constexpr Rect Bounds() { return {0, 0, kDesignWidth, kDesignHeight}; }
};

// Where the design area sits in a window of some size: scaled to fit, centred, bars on the
// long sides. Window coordinates are pixels from the top left, as windows give them.
struct Letterbox {
    float scale = 1;
    Vec2 offset;  // top-left corner of the design area in the window

    static Letterbox Fit(Vec2 windowSize);
    Vec2 WindowToDesign(Vec2 windowPixel) const;
    Vec2 DesignToWindow(Vec2 designPoint) const;
};

}  // namespace tw
