#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class GameManager;
class SettingsPanel;

// The pause screen, opened by the playing screen's pause button: the game stands still
// (time scale 0, held every frame while the screen shows, since the character's slow motion
// and a window regaining focus set it back) until Resume, Restart or a tap on its settings.
class PausePanel : public Component {
public:
    Ref<GameManager> gameManager;
    Ref<SettingsPanel> settings;

    static void Reflect(TypeBuilder<PausePanel>& b);
    void LateUpdate() override;
    void OnDisable() override;

    void Pause();
    void Resume();
    // The level again from its lobby, with a fresh character; the try is not counted until
    // the next first touch, as after a reward's restart.
    void Restart();
    void OpenSettings();

    bool paused() const { return gameObject().activeSelf(); }
};

}  // namespace tw
