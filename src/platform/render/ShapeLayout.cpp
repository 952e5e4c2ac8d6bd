/*
 * Loads screen-shape poses from JSON and writes the fitting one into an element's RectTransform
 * and scale. Awake saves the layout the element has at that moment, as the fallback; Apply, run
 * from Awake, OnEnable and LateUpdate, picks a pose by the screen's aspect and writes only when
 * the choice changes. Without a RectTransform in Awake nothing is saved, and Apply then leaves the
 * element alone.
 */
#include "platform/render/ShapeLayout.h"

#include <nlohmann/json.hpp>

#include "platform/engine/GameObject.h"
#include "platform/render/RectTransform.h"
#include "platform/render/Screen.h"

namespace tw {

bool FieldTraits<ShapePose>::Load(const nlohmann::json& j, ShapePose& out, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error(ctx.location, "expected an object with a pose's fields");
        return false;
    }
    // Each Load below stands before `&& ok`, so a failed field does not stop later ones from
    // loading and reporting their own errors.
    bool ok = true;
    const std::string base = ctx.location;
    for (auto& [key, value] : j.items()) {
        ctx.location = base + "." + key;
        if (key == "maxAspect")
            ok = FieldTraits<float>::Load(value, out.maxAspect, ctx) && ok;
        else if (key == "scale")
            ok = FieldTraits<float>::Load(value, out.scale, ctx) && ok;
        else if (key == "anchorMin")
            ok = FieldTraits<Vec2>::Load(value, out.anchorMin, ctx) && ok;
        else if (key == "anchorMax")
            ok = FieldTraits<Vec2>::Load(value, out.anchorMax, ctx) && ok;
        else if (key == "pivot")
            ok = FieldTraits<Vec2>::Load(value, out.pivot, ctx) && ok;
        else if (key == "anchoredPosition")
            ok = FieldTraits<Vec2>::Load(value, out.anchoredPosition, ctx) && ok;
        else if (key == "sizeDelta")
            ok = FieldTraits<Vec2>::Load(value, out.sizeDelta, ctx) && ok;
        else {
            ctx.Error(ctx.location, "unknown field");
            ok = false;
        }
    }
    ctx.location = base;
    return ok;
}

void ShapeLayout::Reflect(TypeBuilder<ShapeLayout>& b) {
    b.Field("poses", &ShapeLayout::poses);
}

void ShapeLayout::Awake() {
    if (auto* r = GetComponent<RectTransform>()) {
        // Values follow ShapePose's member order; the leading 0 is maxAspect, which Apply does not
        // read for the fallback.
        own_ = {0,
                r->anchorMin,
                r->anchorMax,
                r->pivot,
                r->anchoredPosition,
                r->sizeDelta,
                transform().localScale().x};
        kept_ = true;
    }
    Apply();
}

void ShapeLayout::OnEnable() {
    Apply();
}

void ShapeLayout::LateUpdate() {
    Apply();
}

void ShapeLayout::Apply() {
    auto* r = GetComponent<RectTransform>();
    if (!r || !kept_) return;
    const Vec2 size = Screen::Size();
    const float aspect = size.y > 0 ? size.x / size.y : 1;
    int chosen = -1;
    // The first match wins, so list order matters. With maxAspect 0.6 then 1, a 720x1280 screen
    // (0.5625) takes pose 0, 768x1024 (0.75) takes pose 1, and 1920x1080 (1.78) stays at -1, the
    // saved layout.
    for (size_t i = 0; i < poses.size() && chosen < 0; ++i)
        if (aspect <= poses[i].maxAspect) chosen = static_cast<int>(i);
    if (chosen == current_) return;
    current_ = chosen;
    const ShapePose& p = chosen < 0 ? own_ : poses[static_cast<size_t>(chosen)];
    r->anchorMin = p.anchorMin;
    r->anchorMax = p.anchorMax;
    r->pivot = p.pivot;
    r->anchoredPosition = p.anchoredPosition;
    r->sizeDelta = p.sizeDelta;
    transform().SetLocalScale({p.scale, p.scale, 1});
}

}  // namespace tw
