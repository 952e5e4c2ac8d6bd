#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class LineRenderer;

// The hook mark at the far end of the rope: placed on the line's last point, pointing along
// the rope, shown only while the rope is drawn. It flies out with the rope's tip as it
// shoots. Lives on an object that does not turn (the character's root), so only its own
// pose matters.
class RopeHook : public Component {
public:
    Ref<LineRenderer> line;

    static void Reflect(TypeBuilder<RopeHook>& b);
    void Start() override;
    void LateUpdate() override;

private:
    void Show(bool on);
    bool shown_ = true;
};

}  // namespace tw
