#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/render/Screen.h"

namespace tw {

// Screen-space layout of a UI element, in design pixels: anchors are fractions of the
// parent rectangle (0,0 bottom left; the screen for a top-level element), the pivot a
// fraction of the element itself. The object's scale scales the element about its pivot.
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};
    // Top-level elements (screens, popups) draw in this order, lowest first.
    int sortingOrder = 0;

    static void Reflect(TypeBuilder<RectTransform>& b) {
        b.Field("anchorMin", &RectTransform::anchorMin)
            .Field("anchorMax", &RectTransform::anchorMax)
            .Field("pivot", &RectTransform::pivot)
            .Field("anchoredPosition", &RectTransform::anchoredPosition)
            .Field("sizeDelta", &RectTransform::sizeDelta)
            .Field("sortingOrder", &RectTransform::sortingOrder);
    }

    // The element's rectangle inside `parent`, scaled about its pivot.
    Rect Layout(const Rect& parent) const;
    // The element's rectangle on a screen of `screen` (the design bounds by default), through
    // every RectTransform above it: a scaled element scales all it holds about its pivot.
    Rect ScreenRect(const Rect& screen = Screen::Bounds()) const;
    // Where the pivot sits on the design screen, and moving it there: what moves a UI
    // element across screens (flying icons) without caring which parent holds it.
    Vec2 ScreenPoint() const;
    void MoveTo(Vec2 screenPoint);
    // The nearest RectTransform above this one, if any.
    RectTransform* ParentRect() const;

private:
    // The element's rectangle before its own scale, in the space of its parent's rectangle
    // before the parent's scale, and how that space maps to the screen (p * scale + offset).
    struct Placement {
        Rect rect;
        Vec2 scale{1, 1};
        Vec2 offset{0, 0};
    };
    Placement Place(const Rect& screen) const;
    Rect Unscaled(const Rect& parent) const;
};

}  // namespace tw
