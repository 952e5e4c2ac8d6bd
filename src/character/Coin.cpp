#include "character/Coin.h"

#include "character/BreakablePart.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/engine/Template.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Renderers.h"
#include "profile/PlayerProfile.h"
#include "services/Sounds.h"
#include "services/Vibrator.h"

namespace tw {

void Coin::Reflect(TypeBuilder<Coin>& b) {
    b.Field("VFXPrefab", &Coin::VFXPrefab);
}

void Coin::OnTriggerEnter2D(Collider2D& other) {
    // The shape's own object only: a rope or a prop under the character does not collect.
    if (!other.gameObject().GetComponent<BreakablePart>() || collected) return;
    collected = true;
    Sounds::Coin(time().time());
    if (VFXPrefab) engine().Instantiate(*VFXPrefab, transform().position(), 0);
    PlayerProfile::SetCoins(SaturatingAdd(PlayerProfile::Coins(), 1));
    PlayerProfile::SetCoinsCollectedToday(SaturatingAdd(PlayerProfile::CoinsCollectedToday(), 1));
    // Inner disc and shine too: the whole coin goes at once.
    SetRenderersEnabled(gameObject(), false);
    Vibrator::MakeVibrationLight();
    engine().Destroy(&gameObject(), 1.0f);
}

}  // namespace tw
