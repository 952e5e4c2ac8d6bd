#pragma once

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
    void Remove(Component* renderer);
    // Live renderers in the order they were enabled.
    std::vector<Component*> Live();

private:
    std::vector<Ref<Component>> renderers_;
};

}  // namespace tw
