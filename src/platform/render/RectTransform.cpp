#include "platform/render/RectTransform.h"

namespace tw {

namespace {

// Where `r` lands when scaled by `scale` about the point `at`.
Rect ScaledAbout(const Rect& r, Vec2 at, Vec2 scale) {
    return {at.x + (r.x - at.x) * scale.x, at.y + (r.y - at.y) * scale.y, r.width * scale.x,
            r.height * scale.y};
}

}  // namespace

Rect RectTransform::Unscaled(const Rect& parent) const {
    Vec2 pmin{parent.x, parent.y};
    Vec2 psize{parent.width, parent.height};
    Vec2 amin = pmin + Vec2{anchorMin.x * psize.x, anchorMin.y * psize.y};
    Vec2 amax = pmin + Vec2{anchorMax.x * psize.x, anchorMax.y * psize.y};
    Vec2 size = (amax - amin) + sizeDelta;
    Vec2 pivotAt =
        amin + Vec2{(amax.x - amin.x) * pivot.x, (amax.y - amin.y) * pivot.y} + anchoredPosition;
    return {pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * pivot.y, size.x, size.y};
}

Rect RectTransform::Layout(const Rect& parent) const {
    Rect r = Unscaled(parent);
    Vec3 scale = transform().localScale();
    return ScaledAbout(r, {r.x + r.width * pivot.x, r.y + r.height * pivot.y}, {scale.x, scale.y});
}

RectTransform* RectTransform::ParentRect() const {
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (auto* r = t->gameObject().GetComponent<RectTransform>()) return r;
    return nullptr;
}

RectTransform::Placement RectTransform::Place(const Rect& screen) const {
    Placement p;
    Rect container = screen;
    if (RectTransform* parent = ParentRect()) {
        // Laid out in the parent's own rectangle, then scaled with it about its pivot, as
        // everything inside a scaled element is: its children, their offsets and their type.
        Placement up = parent->Place(screen);
        container = up.rect;
        Vec3 s = parent->transform().localScale();
        Vec2 at{container.x + container.width * parent->pivot.x,
                container.y + container.height * parent->pivot.y};
        p.scale = {up.scale.x * s.x, up.scale.y * s.y};
        p.offset = Vec2{up.offset.x + at.x * (1 - s.x) * up.scale.x,
                        up.offset.y + at.y * (1 - s.y) * up.scale.y};
    }
    p.rect = Unscaled(container);
    return p;
}

Rect RectTransform::ScreenRect(const Rect& screen) const {
    Placement p = Place(screen);
    Vec3 s = transform().localScale();
    Rect own =
        ScaledAbout(p.rect, {p.rect.x + p.rect.width * pivot.x, p.rect.y + p.rect.height * pivot.y},
                    {s.x, s.y});
    return {p.offset.x + own.x * p.scale.x, p.offset.y + own.y * p.scale.y, own.width * p.scale.x,
            own.height * p.scale.y};
}

Vec2 RectTransform::ScreenPoint() const {
    Rect r = ScreenRect();
    return {r.x + r.width * pivot.x, r.y + r.height * pivot.y};
}

void RectTransform::MoveTo(Vec2 screenPoint) {
    // A move on the screen is a smaller one inside an element scaled up.
    Vec2 scale = Place(Screen::Bounds()).scale;
    Vec2 d = screenPoint - ScreenPoint();
    anchoredPosition = anchoredPosition +
                       Vec2{scale.x != 0 ? d.x / scale.x : d.x, scale.y != 0 ? d.y / scale.y : d.y};
}

}  // namespace tw
