/*
 * Flattens the enabled sprites under a root object into polygons relative to the root's position,
 * sorted so that painting them in sequence layers them correctly. One pass builds the points and
 * grows the box around them; the outline width is not part of that box.
 */
#include "platform/render/TemplatePreview.h"

#include <algorithm>
#include <limits>

#include "platform/engine/GameObject.h"
#include "platform/engine/Template.h"
#include "platform/render/Renderers.h"

namespace tw {

void TemplatePreview::Reflect(TypeBuilder<TemplatePreview>& b) {
    b.Field("source", &TemplatePreview::source)
        .Field("padding", &TemplatePreview::padding)
        .Field("tint", &TemplatePreview::tint);
}

std::vector<TemplatePreview::Shape> TemplatePreview::Shapes(const GameObject& root, Vec2* min,
                                                            Vec2* max) {
    std::vector<Shape> out;
    const Vec3 origin = root.transform().position();
    // The box starts inverted, so the first point sets both corners. With no points it stays
    // inverted, min above max.
    Vec2 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vec2 hi{-lo.x, -lo.y};
    for (SpriteRenderer* s : root.GetComponentsInChildren<SpriteRenderer>()) {
        if (!s->enabled() || !s->gameObject().activeSelf()) continue;
        const Transform& t = s->transform();
        const Vec3 pos = t.position() - origin;
        const Vec3 scale = t.lossyScale();
        const float rot = t.rotation();
        Shape shape;
        for (const Vec2& p : s->LocalOutline(24)) {
            // Scale comes before rotation: with scale (2, 1), point (1, 0) lands 2 units from the
            // sprite's position at any angle.
            Vec2 w = pos.xy() + math::Rotate({p.x * scale.x, p.y * scale.y}, rot);
            shape.points.push_back(w);
            lo = {std::min(lo.x, w.x), std::min(lo.y, w.y)};
            hi = {std::max(hi.x, w.x), std::max(hi.y, w.y)};
        }
        shape.color = s->color;
        shape.outlineColor = s->outlineColor;
        // One width must serve both axes, so the larger scale wins; scale (-3, 2) turns 0.1 into
        // 0.3.
        shape.outlineWidth = s->outlineWidth * std::max(std::abs(scale.x), std::abs(scale.y));
        shape.sortingOrder = s->sortingOrder;
        out.push_back(std::move(shape));
    }
    // Stable, so sprites of equal order keep the order the search found them in.
    std::stable_sort(out.begin(), out.end(), [](const Shape& a, const Shape& b) {
        return a.sortingOrder < b.sortingOrder;
    });
    if (min) *min = lo;
    if (max) *max = hi;
    return out;
}

}  // namespace tw
