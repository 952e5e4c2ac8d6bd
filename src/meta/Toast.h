#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class Text;

// Shows a short message on its label, then hides its object again. Unscaled time, so it
// goes while the game is paused as well.
class Toast : public Component {
public:
    // On this object when not set.
    Ref<Text> Label;
    float ShowTime = 1.5f;

    static void Reflect(TypeBuilder<Toast>& b);
    void Update() override;
    // Shows `text` for ShowTime seconds from now, replacing one still showing.
    void Show(const std::string& text);
    float remaining() const { return remaining_; }

private:
    float remaining_ = 0;
};

}  // namespace tw
