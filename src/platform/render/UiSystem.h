#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Screen.h"

namespace tw {

class Button;
class RectTransform;

// The interface as the player touches it: draw order, the hit test at a screen point, and
// presses and clicks of buttons.
class UiSystem final : public EngineService {
public:
    static UiSystem& Of(Engine& engine) { return engine.GetOrAddService<UiSystem>(engine); }
    explicit UiSystem(Engine& engine) : engine_(engine) {}

    // Active UI elements (objects with a RectTransform) in drawing order: top-level elements
    // by sorting order, then each subtree parent first. Walked again only after the hierarchy
    // or a top-level element's sorting order changed.
    const std::vector<GameObject*>& DrawOrder() const;
    // The active elements under a screen point that accept hits (an enabled Image or Text
    // that is a raycast target), topmost first.
    std::vector<GameObject*> RaycastAll(Vec2 screenPoint) const;
    bool IsPointerOverUI(Vec2 screenPoint) const { return !RaycastAll(screenPoint).empty(); }

    // A finger, the mouse or a key came down or went up at a screen point.
    void PointerDown(int pointerId, Vec2 screenPoint);
    void PointerUp(int pointerId, Vec2 screenPoint);
    // Sees every press and release, whoever made it: a recording of a play-through.
    void SetPointerObserver(std::function<void(int pointerId, Vec2 screenPoint, bool down)> f) {
        observer_ = std::move(f);
    }

private:
    Button* ButtonAt(Vec2 screenPoint) const;

    Engine& engine_;
    struct Order {
        bool valid = false;
        uint64_t version = 0;
        std::vector<std::pair<RectTransform*, int>> roots;  // with their sorting orders
        std::vector<GameObject*> objects;
    };
    mutable Order order_;
    std::map<int, Ref<Button>> pressed_;
    std::function<void(int, Vec2, bool)> observer_;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct GuiStyle {
    float fontSize = 24;  // design pixels
    TextAnchor alignment = TextAnchor::UpperLeft;
    Color color = Color::White();
    bool bold = false;
};

// One immediate-mode label: `rect` is in design pixels from the top-left corner.
struct GuiLabel {
    Rect rect;
    std::string text;
    GuiStyle style;
};

// The immediate-mode overlay: labels drawn on top of everything for the frame in which a
// component's OnGUI asked for them.
class Overlay final : public EngineService {
public:
    static Overlay& Of(Engine& engine) { return engine.GetOrAddService<Overlay>(); }
    void Add(long frame, GuiLabel label);
    // The labels asked for in `frame`.
    const std::vector<GuiLabel>& Labels(long frame) const;

private:
    long frame_ = -1;
    std::vector<GuiLabel> labels_;
};

class GUI {
public:
    // Only from OnGUI.
    static void Label(Engine& engine, Rect pixelRect, std::string text, const GuiStyle& style = {});
};

}  // namespace tw
