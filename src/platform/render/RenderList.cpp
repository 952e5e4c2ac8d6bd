#include "platform/render/RenderList.h"

#include <algorithm>

#include "platform/engine/Component.h"

namespace tw {

void RenderList::Add(Component* renderer) {
    at_[renderer] = renderers_.size();
    renderers_.emplace_back(renderer);
}

void RenderList::Remove(Component* renderer) {
    auto it = at_.find(renderer);
    if (it == at_.end() || it->second >= renderers_.size() ||
        renderers_[it->second].get() != renderer) {
        // Not where it was added (gone already): the long way, as a safety net.
        std::erase_if(renderers_,
                      [&](const Ref<Component>& r) { return !r || r.get() == renderer; });
        if (it != at_.end()) at_.erase(it);
        Compact();
        return;
    }
    renderers_[it->second].Reset();
    at_.erase(it);
    // Emptied places are dropped in one pass once they are many; the order of the rest stays.
    if (++stale_ > 64 && stale_ * 2 > renderers_.size()) Compact();
}

void RenderList::Compact() {
    std::erase_if(renderers_, [](const Ref<Component>& r) { return !r; });
    at_.clear();
    for (size_t i = 0; i < renderers_.size(); ++i) at_[renderers_[i].get()] = i;
    stale_ = 0;
}

std::vector<Component*> RenderList::Live() {
    std::vector<Component*> out;
    out.reserve(renderers_.size());
    for (auto& r : renderers_)
        if (Component* c = r.get()) out.push_back(c);
    if (out.size() != renderers_.size()) Compact();
    return out;
}

}  // namespace tw
