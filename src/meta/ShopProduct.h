#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

// What using a shop item applies.
class ShopProduct : public Component {
public:
    virtual void EnableProduct() = 0;
    virtual void DisableProduct() = 0;
    virtual void ToggleProduct() = 0;
    // Whether it is what the game uses now: the shop marks that item as selected.
    virtual bool IsApplied() const { return false; }
};

// A playable character: using it makes it the default character and brings it in at once.
class CharacterProduct : public ShopProduct {
public:
    // What DisableProduct falls back to.
    static constexpr const char* kFallbackCharacter = "Stickman";

    // The character template's name as the flow looks it up.
    std::string CharacterName;

    static void Reflect(TypeBuilder<CharacterProduct>& b);

    void EnableProduct() override;
    void DisableProduct() override;
    // Despite its name it always selects this character, and rebuilds the current level.
    void ToggleProduct() override;
    bool IsApplied() const override;

    // The name of the character the flow plays with: the stored choice when a template has
    // that name, else the first template's, as the flow falls back.
    static std::string CharacterInPlay();
};

}  // namespace tw
