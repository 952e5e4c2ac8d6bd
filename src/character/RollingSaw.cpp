#include "character/RollingSaw.h"

#include "character/BreakableCharacter.h"
#include "character/CameraControl.h"
#include "character/LevelDesignConfig.h"
#include "character/PlayedLevel.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Template.h"
#include "platform/render/Renderers.h"
#include "services/Sounds.h"
#include "services/Vibrator.h"

namespace tw {

namespace {

// No root, no manager or no character yet: nothing burns.
bool CharacterIsBurning() {
    BreakableCharacter* character = PlayedLevel::Current().Character();
    return character && character->IsBurning;
}

}  // namespace

void RollingSaw::Reflect(TypeBuilder<RollingSaw>& b) {
    b.Field("RollSpeed", &RollingSaw::RollSpeed)
        .Field("DestroyEffect", &RollingSaw::DestroyEffect)
        .Field("MoveVector", &RollingSaw::MoveVector)
        .Field("MoveTime", &RollingSaw::MoveTime)
        .Field("StopDelay", &RollingSaw::StopDelay);
}

void RollingSaw::Start() {
    originalPosition = transform().position().xy();
    // Without a level controller the saw keeps the tint of its template.
    const LevelDesignConfig* design = PlayedLevel::Current().Design();
    if (design) Paint(*design);
}

void RollingSaw::Paint(const LevelDesignConfig& design) {
    if (auto* sprite = GetComponent<SpriteRenderer>()) sprite->color = design.SawColor;
}

void RollingSaw::Update() {
    float dt = time().deltaTime();
    transform().Rotate(dt * 45 * RollSpeed);
    if (MoveTime <= 0) return;

    if (moveTimer > 0) {
        moveTimer -= dt;
        // Unclamped on purpose: the last step of a run may overshoot by one frame's travel,
        // and the next run starts from there.
        Vec2 p = originalPosition +
                 (MoveVector * static_cast<float>(direction)) * ((MoveTime - moveTimer) / MoveTime);
        transform().SetPosition({p.x, p.y, 0});
        stopTimer = StopDelay;
    }
    if (moveTimer <= 0 && stopTimer > 0) stopTimer -= dt;
    if (moveTimer <= 0 && stopTimer <= 0) {
        moveTimer = MoveTime;
        direction = -direction;
        originalPosition = transform().position().xy();
    }
}

void RollingSaw::OnCollisionEnter2D(const Collision2D& /*collision*/) {
    // Whatever touches it: a burning character in play is enough.
    if (!isDestroyed && CharacterIsBurning()) DestroyByAbility();
}

void RollingSaw::DestroyByAbility() {
    if (DestroyEffect) engine().Instantiate(*DestroyEffect, transform().position(), 0);
    Vibrator::MakeVibrationLight();
    Sounds::SawCut();
    if (CameraControl* camera = CameraControl::OnMainCamera(engine())) camera->Shake();
    // Ring, hub and sparks too: nothing of the blade keeps spinning in the air.
    SetRenderersEnabled(gameObject(), false);
    isDestroyed = true;
}

}  // namespace tw
