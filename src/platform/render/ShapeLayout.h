#pragma once

#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// Where a UI element sits on screens up to some shape: its RectTransform's values and the
// scale of its object (which scales everything inside it, type included).
struct ShapePose {
    // Width over height of the screen, at most: 1 or less is a portrait screen.
    float maxAspect = 1;
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};
    float scale = 1;
};

// Lays its element out for the screen's shape: the first pose (narrowest first) whose
// maxAspect the screen does not exceed, else the element's own layout as the scene wrote it.
// Looked at each frame, so a window turned or resized re-lays it out at once.
class ShapeLayout : public Component {
public:
    std::vector<ShapePose> poses;

    static void Reflect(TypeBuilder<ShapeLayout>& b);
    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;

    // Index of the pose in use; -1 for the element's own layout.
    int Current() const { return current_; }
    void Apply();

private:
    ShapePose own_;
    bool kept_ = false;
    int current_ = -2;  // nothing applied yet
};

// Written as an object of the pose's fields; a missing one keeps its default.
template <>
struct FieldTraits<ShapePose> {
    static bool Load(const nlohmann::json& j, ShapePose& out, LoadContext& ctx);
    static void Copy(const ShapePose& src, ShapePose& dst, const CloneMap&) { dst = src; }
};

}  // namespace tw
