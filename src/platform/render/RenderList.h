#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"

namespace tw {

class Component;

// What is drawn in the world, kept by the renderers themselves as they are enabled and
// disabled, so a frame never searches the scene for them.
class RenderList final : public EngineService {
public:
    static RenderList& Of(Engine& engine) { return engine.GetOrAddService<RenderList>(); }

    void Add(Component* renderer);
    // A drop's end, of hundreds at a break-up: its place is looked up, not searched for.
    void Remove(Component* renderer);
    // Live renderers in the order they were enabled.
    std::vector<Component*> Live();

private:
    void Compact();

    std::vector<Ref<Component>> renderers_;
    std::unordered_map<const Component*, size_t> at_;  // where each was added
    size_t stale_ = 0;                                 // emptied places not yet compacted
};

}  // namespace tw
