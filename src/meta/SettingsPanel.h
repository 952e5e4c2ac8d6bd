#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace tw {

class Image;
struct PrivacySettings;
class Text;

// The settings panel, opened from the lobby's gear and the pause screen: sound on or off and
// its volume, vibration, reduce motion, the consent answer with the privacy policy, and how
// to play. Each button changes one setting at once (PlayerSettings stores it) and the labels
// show what is stored each time the panel opens.
class SettingsPanel : public Component {
public:
    static constexpr const char* kOn = "On";
    static constexpr const char* kOff = "Off";
    static constexpr const char* kShared = "Yes";
    static constexpr const char* kNotShared = "No";

    Ref<Text> SoundText;
    Ref<Text> VolumeText;
    Ref<Image> VolumeFill;
    Ref<Text> VibrationText;
    Ref<Text> MotionText;
    Ref<Text> PrivacyText;
    // Shown over the rows by "How to play", until its own button closes it.
    Ref<GameObject> HowToPlay;
    AssetRef<tw::PrivacySettings> PrivacySettings;

    static void Reflect(TypeBuilder<SettingsPanel>& b);
    void OnEnable() override;

    void Open();
    void Close();
    void ToggleSound();
    void VolumeDown();
    void VolumeUp();
    void ToggleVibration();
    void ToggleMotion();
    // Yes to no and back: the same answer the consent screen gives.
    void TogglePrivacy();
    void OpenPrivacyPolicy();
    void OpenHowToPlay();
    void CloseHowToPlay();

    // The labels from the stored settings.
    void Refresh();
};

}  // namespace tw
