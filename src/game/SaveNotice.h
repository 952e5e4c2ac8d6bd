#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class Text;

// A small notice that stays up while the player's progress cannot be saved ("Progress can't
// be saved: the save file is locked"), so a player learns of it before losing play, not only
// the log. It looks at the store twice a second.
class SaveNotice : public Component {
public:
    // The notice shown and hidden as a whole, and its label.
    Ref<GameObject> panel;
    Ref<Text> label;

    static void Reflect(TypeBuilder<SaveNotice>& b);
    void Start() override;
    void Update() override;

private:
    void Refresh();
    float untilNextLook_ = 0;
};

}  // namespace tw
