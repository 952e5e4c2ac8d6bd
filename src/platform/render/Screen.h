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

// How a window of some size shows the game. The world keeps the design screen's height on
// the window's short side, so a wide window sees more world sideways and a tall one more
// above and below, never a smaller character. The interface uses the same scale unless the
// window is too narrow for the design layout, then shrinks to keep kMinUiWidth design pixels
// across. Window coordinates are pixels from the top left, as windows give them.
struct Viewport {
    Vec2 window{1280, 720};
    Vec2 size{1280, 720};  // the screen in design pixels: what UI anchors are fractions of
    float scale = 1;       // window pixels per design pixel
    float worldZoom = 1;   // design pixels per design-screen pixel of the world (1 or more)

    static Viewport Fit(Vec2 windowSize);
    Vec2 WindowToDesign(Vec2 windowPixel) const;
    Vec2 DesignToWindow(Vec2 designPoint) const;
};

// The screen the game draws on, in design pixels with the origin at the bottom left: the
// window's shape, set by the window backend every frame. Headless it stays the 1280x720 the
// layout is designed for.
class Screen {
public:
    static constexpr int kDesignWidth = 1280;
    static constexpr int kDesignHeight = 720;
    // Wide enough for the widest panel (the shop's) with a margin on each side.
    static constexpr int kMinUiWidth = 1120;

    static const Viewport& Current();
    static void SetWindow(Vec2 windowPixels);
    static void Reset() { SetWindow({kDesignWidth, kDesignHeight}); }

    static Vec2 Size() { return Current().size; }
    static float Width() { return Current().size.x; }
    static float Height() { return Current().size.y; }
    static Vec2 Center() { return Current().size * 0.5f; }
    static Rect Bounds() { return {0, 0, Width(), Height()}; }
    static float WorldZoom() { return Current().worldZoom; }
};

}  // namespace tw
