/*
 * Fills the shared TypeRegistry with the component types of this directory, pairing each class
 * with a name, then hands over to the effects' own registration. Only the pairing is done here:
 * the fields, and an execution order such as the 20 of SawSparks, are declared in each class's
 * static Reflect.
 */
#include "character/CharacterTypes.h"

#include "character/BloodEmitter.h"
#include "character/BreakableCharacter.h"
#include "character/BreakablePart.h"
#include "character/CameraControl.h"
#include "character/CameraFollower.h"
#include "character/Coin.h"
#include "character/DestructibleCharacter.h"
#include "character/FlipCounter.h"
#include "character/HurtingObstacle.h"
#include "character/RollingSaw.h"
#include "character/RopeController.h"
#include "character/RopeHook.h"
#include "character/SawSparks.h"
#include "character/StickToRock.h"
#include "character/TimeScaler.h"
#include "character/VelocityLimiter.h"
#include "effects/EffectTypes.h"
#include "platform/engine/Reflection.h"

namespace tw {

void RegisterCharacterTypes() {
    auto& r = TypeRegistry::Get();
    // The name is a separate string, not derived from the class: renaming a class leaves its
    // registered name as it was until the string is changed too.
    r.Register<BreakableCharacter>("BreakableCharacter");
    r.Register<BreakablePart>("BreakablePart");
    r.Register<BloodEmitter>("BloodEmitter");
    r.Register<TimeScaler>("TimeScaler");
    r.Register<DestructibleCharacter>("DestructibleCharacter");
    r.Register<HurtingObstacle>("HurtingObstacle");
    r.Register<RopeController>("RopeController");
    r.Register<RollingSaw>("RollingSaw");
    r.Register<SawSparks>("SawSparks");
    r.Register<RopeHook>("RopeHook");
    r.Register<StickToRock>("StickToRock");
    r.Register<Coin>("Coin");
    r.Register<VelocityLimiter>("VelocityLimiter");
    r.Register<FlipCounter>("FlipCounter");
    r.Register<CameraControl>("CameraControl");
    r.Register<CameraFollower>("CameraFollower");
    RegisterEffectTypes();
}

}  // namespace tw
