#include "character/BreakablePart.h"

#include "character/BloodEmitter.h"
#include "character/BreakableCharacter.h"
#include "character/CameraControl.h"
#include "character/HurtingObstacle.h"
#include "effects/BlinkPanel.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Template.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/Joint2D.h"
#include "services/Sounds.h"
#include "services/Vibrator.h"

namespace tw {

void BreakablePart::Reflect(TypeBuilder<BreakablePart>& b) {
    b.Field("parent", &BreakablePart::parent)
        .Field("childs", &BreakablePart::childs)
        .Field("Fragile", &BreakablePart::Fragile)
        .Field("Fragility", &BreakablePart::Fragility)
        .Field("fragilityThreshold", &BreakablePart::fragilityThreshold)
        .Field("PassDamageToParent", &BreakablePart::PassDamageToParent)
        .Field("DamageVelocityFactor", &BreakablePart::DamageVelocityFactor)
        .Field("DamageHurtingFactor", &BreakablePart::DamageHurtingFactor)
        .Field("blastPrefab", &BreakablePart::blastPrefab);
}

void BreakablePart::Start() {
    Broken = false;
}

void BreakablePart::Update() {
    if (parent && parent->IsDead) SetEnabled(false);
}

void BreakablePart::OnCollisionEnter2D(const Collision2D& collision) {
    if (Broken || !collision.collider) return;
    // Only the object that carries the other shape, not its parents: plain contacts never hurt.
    auto* obstacle = collision.collider->gameObject().GetComponent<HurtingObstacle>();
    if (!obstacle) return;
    float damage = obstacle->VelocityDependent ? collision.relativeVelocity.Length() *
                                                     DamageVelocityFactor * obstacle->DamageFactor
                                               : obstacle->DamageFactor * DamageHurtingFactor;
    DealDamage(damage);
}

void BreakablePart::DealDamage(float damage) {
    if (PassDamageToParent && parent) parent->PassDamage(damage);
    if (!Fragile) return;
    Fragility -= damage;
    if (Fragility < 0) {
        CutOff();
        Break();
    } else if (Fragility < fragilityThreshold) {
        // Small hits wear a part down only to here: it takes one big hit to cut it off.
        Fragility = fragilityThreshold;
    }
}

void BreakablePart::Break() {
    Broken = true;
    for (Ref<BreakablePart>& child : childs)
        // A part broken before has broken its own children then; skipping it also keeps a
        // mistaken cycle in the template from recursing for ever.
        if (child && !child->Broken) child->Break();
}

void BreakablePart::CutOff() {
    HingeJoint2D* hinge = GetComponent<HingeJoint2D>();
    if (hinge) hinge->SetEnabled(false);
    if (BloodEmitter* blood = GetComponent<BloodEmitter>()) blood->StartBloodEmitting();
    if (hinge && blastPrefab) {
        Vec3 at = hinge->transform().position() + Vec3{0, 0, -5};
        engine().Instantiate(*blastPrefab, at, 0, parent ? &parent->gameObject() : nullptr);
    }
    if (parent && parent->cameraControl) parent->cameraControl->Shake();
    Vibrator::MakeVibrationHard();
    Sounds::SawCut();
    if (parent && parent->blinkPanel) parent->blinkPanel->Blink();
}

}  // namespace tw
