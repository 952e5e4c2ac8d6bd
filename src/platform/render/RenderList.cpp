/*
 * Keeps renderers in the order they were added and sheds null references whenever the list is
 * edited or read.
 */
#include "platform/render/RenderList.h"

#include <algorithm>

#include "platform/engine/Component.h"

namespace tw {

void RenderList::Add(Component* renderer) {
    renderers_.emplace_back(renderer);
}

void RenderList::Remove(Component* renderer) {
    // Add does not check for duplicates, so this erases every entry for the renderer.
    std::erase_if(renderers_, [&](const Ref<Component>& r) { return !r || r.get() == renderer; });
}

std::vector<Component*> RenderList::Live() {
    std::vector<Component*> out;
    out.reserve(renderers_.size());
    bool stale = false;
    for (auto& r : renderers_) {
        if (Component* c = r.get())
            out.push_back(c);
        else
            stale = true;
    }
    // Erasing keeps the survivors' order.
    if (stale) std::erase_if(renderers_, [](const Ref<Component>& r) { return !r; });
    return out;
}

}  // namespace tw
