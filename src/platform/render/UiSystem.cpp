/*
 * Answers which interface elements are drawn and in what order, and turns presses into button
 * clicks using that same order backwards. DrawOrder caches its walk of the hierarchy; RaycastAll
 * filters it by hit acceptance and rectangle, and ButtonAt picks the button from the topmost hit.
 * A click needs a PointerDown and a PointerUp with the same pointer id that both find the same
 * button. Overlay separately keeps the labels of one frame.
 */
#include "platform/render/UiSystem.h"

#include <algorithm>

#include "platform/render/Button.h"
#include "platform/render/Image.h"
#include "platform/render/RectTransform.h"
#include "platform/render/Text.h"

namespace tw {

namespace {

// Stops at the first RectTransform on each branch: deeper ones belong to that root's subtree and
// are gathered by CollectTree, so no element is listed twice.
void CollectRoots(GameObject& o, std::vector<RectTransform*>& roots) {
    if (!o.activeInHierarchy()) return;
    if (auto* r = o.GetComponent<RectTransform>()) {
        roots.push_back(r);
        return;
    }
    for (Transform* child : o.transform().children()) CollectRoots(child->gameObject(), roots);
}

// An object without a RectTransform is left out itself, but its children are still visited; an
// inactive one cuts off its whole subtree.
void CollectTree(GameObject& o, std::vector<GameObject*>& out) {
    if (!o.activeInHierarchy()) return;
    if (o.GetComponent<RectTransform>()) out.push_back(&o);
    for (Transform* child : o.transform().children()) CollectTree(child->gameObject(), out);
}

bool AcceptsHits(const GameObject& o) {
    for (Image* image : o.GetComponents<Image>())
        if (image->enabled() && image->raycastTarget) return true;
    for (Text* text : o.GetComponents<Text>())
        if (text->enabled() && text->raycastTarget) return true;
    return false;
}

}  // namespace

// The version is compared before the roots' sorting orders because that second check reads through
// cached pointers, which may dangle once the version has moved.
const std::vector<GameObject*>& UiSystem::DrawOrder() const {
    // Anything that could change the walk (an object made, destroyed, switched on or off, or
    // given another parent) moves the version; the elements stay alive until it moves.
    if (order_.valid && order_.version == engine_.hierarchyVersion() &&
        std::all_of(order_.roots.begin(), order_.roots.end(),
                    [](const auto& r) { return r.first->sortingOrder == r.second; }))
        return order_.objects;
    std::vector<RectTransform*> roots;
    for (GameObject* root : engine_.RootObjects()) CollectRoots(*root, roots);
    // Stable, so roots with equal sorting orders keep hierarchy order: orders 0, 5, 0 come out as
    // first, third, second.
    std::stable_sort(roots.begin(), roots.end(), [](RectTransform* a, RectTransform* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    order_.objects.clear();
    order_.roots.clear();
    for (RectTransform* r : roots) {
        CollectTree(r->gameObject(), order_.objects);
        order_.roots.emplace_back(r, r->sortingOrder);
    }
    order_.version = engine_.hierarchyVersion();
    order_.valid = true;
    return order_.objects;
}

std::vector<GameObject*> UiSystem::RaycastAll(Vec2 screenPoint) const {
    // A copy: a hit test must not hold the cache while buttons react.
    const std::vector<GameObject*> order = DrawOrder();
    std::vector<GameObject*> hits;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject* o = *it;
        if (!AcceptsHits(*o)) continue;
        if (o->GetComponent<RectTransform>()->ScreenRect().Contains(screenPoint)) hits.push_back(o);
    }
    return hits;
}

// A button that is not active and enabled is passed over for one further up the parents. One that
// is merely not interactable is still returned, so PointerDown stops there and no parent button
// gets the press.
Button* UiSystem::ButtonAt(Vec2 screenPoint) const {
    std::vector<GameObject*> hits = RaycastAll(screenPoint);
    if (hits.empty()) return nullptr;
    // The topmost element takes the touch; the nearest button above it handles it.
    for (Transform* t = &hits.front()->transform(); t; t = t->parent())
        if (Button* b = t->gameObject().GetComponent<Button>(); b && b->isActiveAndEnabled())
            return b;
    return nullptr;
}

void UiSystem::PointerDown(int pointerId, Vec2 screenPoint) {
    if (observer_) observer_(pointerId, screenPoint, true);
    Button* b = ButtonAt(screenPoint);
    if (!b || !b->interactable) return;
    b->pressed_ = true;
    pressed_[pointerId] = b;
}

void UiSystem::PointerUp(int pointerId, Vec2 screenPoint) {
    if (observer_) observer_(pointerId, screenPoint, false);
    auto it = pressed_.find(pointerId);
    if (it == pressed_.end()) return;
    Ref<Button> pressed = it->second;
    // The entry is gone before Click runs, so whatever the click sets off finds this pointer
    // already released. The Ref copied above keeps the button reachable, and a null one ends the
    // release quietly.
    pressed_.erase(it);
    Button* b = pressed.get();
    if (!b) return;
    b->pressed_ = false;
    // Sliding off the button before lifting cancels the tap.
    if (ButtonAt(screenPoint) == b) b->Click();
}

// The first label of a new frame drops those of the frame before, so no separate clearing step is
// needed.
void Overlay::Add(long frame, GuiLabel label) {
    if (frame != frame_) {
        labels_.clear();
        frame_ = frame;
    }
    labels_.push_back(std::move(label));
}

// Asking for another frame than the stored one gives the static empty list, so the returned
// reference is valid either way.
const std::vector<GuiLabel>& Overlay::Labels(long frame) const {
    static const std::vector<GuiLabel> none;
    return frame == frame_ ? labels_ : none;
}

void GUI::Label(Engine& engine, Rect pixelRect, std::string text, const GuiStyle& style) {
    Overlay::Of(engine).Add(engine.time().frameCount(),
                            GuiLabel{pixelRect, std::move(text), style});
}

}  // namespace tw
