/*
 * Freezes the game through the engine's time scale for as long as the panel is active. Pause shows
 * the panel and LateUpdate holds the scale at 0; Resume merely hides it, and OnDisable sets the
 * scale back to 1.
 */
#include "game/PausePanel.h"

#include "game/GameManager.h"
#include "meta/SettingsPanel.h"
#include "platform/engine/Engine.h"

namespace tw {

void PausePanel::Reflect(TypeBuilder<PausePanel>& b) {
    b.Field("gameManager", &PausePanel::gameManager)
        .Field("settings", &PausePanel::settings)
        .Action("Pause", &PausePanel::Pause)
        .Action("Resume", &PausePanel::Resume)
        .Action("Restart", &PausePanel::Restart)
        .Action("OpenSettings", &PausePanel::OpenSettings);
}

void PausePanel::LateUpdate() {
    // After every Update that may have set it: the next frame's physics sees 0.
    engine().time().SetTimeScale(0);
}

void PausePanel::OnDisable() {
    engine().time().SetTimeScale(1);
}

// Sets the scale here as well, without waiting for the panel's first LateUpdate.
void PausePanel::Pause() {
    gameObject().SetActive(true);
    engine().time().SetTimeScale(0);
}

void PausePanel::Resume() {
    if (SettingsPanel* s = settings.get()) s->Close();
    gameObject().SetActive(false);
}

// Leaves the pause first, so that the level is not reset behind an open panel.
void PausePanel::Restart() {
    Resume();
    if (GameManager* manager = gameManager.get()) manager->ResetLevel();
}

void PausePanel::OpenSettings() {
    if (SettingsPanel* s = settings.get()) s->Open();
}

}  // namespace tw
