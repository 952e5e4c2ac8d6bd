/*
 * Fills the type registry that the rest of the program looks types up in. The two asset types go
 * in first, then the components of the game, services and ads side, and finally the character and
 * meta groups through their own functions.
 */
#include "game/GameTypes.h"

#include "character/CharacterTypes.h"
#include "game/ConsentScreen.h"
#include "game/FirstSwingHint.h"
#include "game/FrameReadoutToggle.h"
#include "game/Game.h"
#include "game/GameManager.h"
#include "game/LevelController.h"
#include "game/LevelTile.h"
#include "game/PausePanel.h"
#include "game/RockPainter.h"
#include "game/Sandbox.h"
#include "game/SaveNotice.h"
#include "game/loading.h"
#include "meta/MetaTypes.h"
#include "platform/ads/AdSettings.h"
#include "platform/engine/Reflection.h"
#include "services/RemoteConfigManager.h"
#include "services/SocialInitController.h"
#include "settings/GameConfiguration.h"

namespace tw {

// A component type that is added to the game needs its line here or in one of the two group
// functions. Singleton::SetInstance shows one use of the registry: it looks its type up to name it
// in the error about a second instance, and prints "unknown" for a type it does not find.
void RegisterGameTypes() {
    GameConfiguration::RegisterAsset();
    AdSettings::RegisterAsset();
    auto& r = TypeRegistry::Get();
    r.Register<Game>("Game");
    r.Register<GameManager>("GameManager");
    r.Register<LevelController>("LevelController");
    r.Register<LevelTile>("LevelTile");
    r.Register<RockPainter>("RockPainter");
    r.Register<loading>("loading");
    r.Register<ConsentScreen>("ConsentScreen");
    r.Register<Sandbox>("Sandbox");
    r.Register<FrameReadoutToggle>("FrameReadoutToggle");
    r.Register<SaveNotice>("SaveNotice");
    r.Register<PausePanel>("PausePanel");
    r.Register<FirstSwingHint>("FirstSwingHint");
    r.Register<RemoteConfigManager>("RemoteConfigManager");
    r.Register<SocialInitController>("SocialInitController");
    RegisterCharacterTypes();
    RegisterMetaTypes();
}

}  // namespace tw
