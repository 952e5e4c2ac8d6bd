/*
 * Resolves UI rectangles from the outermost ancestor inwards, each laid out within its parent's
 * result, and moves an element by correcting its offset.
 */
#include "platform/render/RectTransform.h"

namespace tw {

Rect RectTransform::Layout(const Rect& parent) const {
    Vec2 pmin{parent.x, parent.y};
    Vec2 psize{parent.width, parent.height};
    Vec2 amin = pmin + Vec2{anchorMin.x * psize.x, anchorMin.y * psize.y};
    Vec2 amax = pmin + Vec2{anchorMax.x * psize.x, anchorMax.y * psize.y};
    Vec2 size = (amax - amin) + sizeDelta;
    Vec3 scale = transform().localScale();
    size = {size.x * scale.x, size.y * scale.y};
    // Scale is left out here, so it grows the element about a fixed pivot: parent 200 wide from 0,
    // both anchors 0.5, no offset, sizeDelta 100, scale 2, pivot 0 gives x from 100 to 300.
    Vec2 pivotAt =
        amin + Vec2{(amax.x - amin.x) * pivot.x, (amax.y - amin.y) * pivot.y} + anchoredPosition;
    return {pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * pivot.y, size.x, size.y};
}

RectTransform* RectTransform::ParentRect() const {
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (auto* r = t->gameObject().GetComponent<RectTransform>()) return r;
    return nullptr;
}

Rect RectTransform::ScreenRect(const Rect& screen) const {
    RectTransform* parent = ParentRect();
    return Layout(parent ? parent->ScreenRect(screen) : screen);
}

Vec2 RectTransform::ScreenPoint() const {
    Rect r = ScreenRect();
    return {r.x + r.width * pivot.x, r.y + r.height * pivot.y};
}

void RectTransform::MoveTo(Vec2 screenPoint) {
    // An offset shifts the pivot one for one, even under scaled parents.
    anchoredPosition = anchoredPosition + (screenPoint - ScreenPoint());
}

}  // namespace tw
