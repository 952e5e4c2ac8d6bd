/*
 * Keeps a character's hit points and breaks all its parts when they run out. Start fills them from
 * MaxHP, PassDamage takes them down, and FindTemplate picks a character's template by its name.
 */
#include "character/BreakableCharacter.h"

#include "character/BreakablePart.h"
#include "character/CameraControl.h"
#include "character/RopeController.h"
#include "character/TimeScaler.h"
#include "effects/BlinkPanel.h"
#include "platform/engine/Template.h"
#include "services/Sounds.h"

namespace tw {

// Returns the first match in list order, or null; empty references and templates without this
// component on their root are passed over.
const Template* BreakableCharacter::FindTemplate(const std::vector<TemplateRef>& list,
                                                 const std::string& name) {
    for (const TemplateRef& t : list) {
        if (!t) continue;
        auto* c = t->root().GetComponent<BreakableCharacter>();
        if (c && c->Name == name) return t.get();
    }
    return nullptr;
}

// IsDead and currentHP are not registered here, since Start sets both.
void BreakableCharacter::Reflect(TypeBuilder<BreakableCharacter>& b) {
    b.Field("Name", &BreakableCharacter::Name)
        .Field("Parts", &BreakableCharacter::Parts)
        .Field("Rope", &BreakableCharacter::Rope)
        .Field("objectToCameraFollow", &BreakableCharacter::objectToCameraFollow)
        .Field("MaxHP", &BreakableCharacter::MaxHP)
        .Field("cameraControl", &BreakableCharacter::cameraControl)
        .Field("blinkPanel", &BreakableCharacter::blinkPanel)
        .Field("timeScaler", &BreakableCharacter::timeScaler)
        .Field("IsBurning", &BreakableCharacter::IsBurning)
        .Field("LevelDesign", &BreakableCharacter::LevelDesign);
}

void BreakableCharacter::Start() {
    IsDead = false;
    currentHP = MaxHP;
}

// Reaching exactly zero is death: with MaxHP 100, hits of 60 and 40 break the parts on the second.
void BreakableCharacter::PassDamage(float damage) {
    currentHP -= damage;
    if (currentHP > 0) return;
    // A copy: breaking a part may reach back into this list through its own hits.
    std::vector<Ref<BreakablePart>> parts = Parts;
    for (Ref<BreakablePart>& part : parts) {
        if (!part) continue;
        part->Break();
        part->CutOff();
    }
    // The flag is set only after this test, so the sound is not repeated by later hits, though
    // they run the loop above again.
    if (!IsDead) Sounds::Death();
    IsDead = true;
}

}  // namespace tw
