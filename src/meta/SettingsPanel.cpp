/*
 * Connects the settings buttons to PlayerSettings and its values back to the labels. Each toggle
 * or volume action writes the new value and then calls Refresh, which reads everything again from
 * PlayerSettings, so the panel holds no copy of its own that could drift. Opening the panel takes
 * the same path through OnEnable. The how-to-play page is only shown and hidden over it.
 */
#include "meta/SettingsPanel.h"

#include <string>

#include "meta/PrivacyPolicy.h"
#include "platform/render/Image.h"
#include "platform/render/Text.h"
#include "services/PlayerSettings.h"

namespace tw {

namespace {

// Labels are optional: one that is not set is passed over, so a layout may leave rows out.
void Show(const Ref<Text>& label, const std::string& text) {
    if (Text* t = label.get()) t->text = text;
}

void SetShown(const Ref<GameObject>& object, bool on) {
    if (GameObject* o = object.get()) o->SetActive(on);
}

}  // namespace

void SettingsPanel::Reflect(TypeBuilder<SettingsPanel>& b) {
    b.Field("SoundText", &SettingsPanel::SoundText)
        .Field("VolumeText", &SettingsPanel::VolumeText)
        .Field("VolumeFill", &SettingsPanel::VolumeFill)
        .Field("VibrationText", &SettingsPanel::VibrationText)
        .Field("MotionText", &SettingsPanel::MotionText)
        .Field("PrivacyText", &SettingsPanel::PrivacyText)
        .Field("HowToPlay", &SettingsPanel::HowToPlay)
        .Field("PrivacySettings", &SettingsPanel::PrivacySettings)
        .Action("Open", &SettingsPanel::Open)
        .Action("Close", &SettingsPanel::Close)
        .Action("ToggleSound", &SettingsPanel::ToggleSound)
        .Action("VolumeDown", &SettingsPanel::VolumeDown)
        .Action("VolumeUp", &SettingsPanel::VolumeUp)
        .Action("ToggleVibration", &SettingsPanel::ToggleVibration)
        .Action("ToggleMotion", &SettingsPanel::ToggleMotion)
        .Action("TogglePrivacy", &SettingsPanel::TogglePrivacy)
        .Action("OpenPrivacyPolicy", &SettingsPanel::OpenPrivacyPolicy)
        .Action("OpenHowToPlay", &SettingsPanel::OpenHowToPlay)
        .Action("CloseHowToPlay", &SettingsPanel::CloseHowToPlay);
}

// Hides the how-to-play page first, so a panel closed with that page up opens on its rows the next
// time.
void SettingsPanel::OnEnable() {
    SetShown(HowToPlay, false);
    Refresh();
}

void SettingsPanel::Open() {
    gameObject().SetActive(true);
}

void SettingsPanel::Close() {
    gameObject().SetActive(false);
}

void SettingsPanel::ToggleSound() {
    PlayerSettings::SetSoundMuted(!PlayerSettings::SoundMuted());
    Refresh();
}

// No limit is applied here. Refresh reads the volume back after the write, so the label shows what
// PlayerSettings kept and not what was asked for.
void SettingsPanel::VolumeDown() {
    PlayerSettings::SetSoundVolume(PlayerSettings::SoundVolume() - PlayerSettings::kVolumeStep);
    Refresh();
}

void SettingsPanel::VolumeUp() {
    PlayerSettings::SetSoundVolume(PlayerSettings::SoundVolume() + PlayerSettings::kVolumeStep);
    Refresh();
}

void SettingsPanel::ToggleVibration() {
    PlayerSettings::SetVibrationOn(!PlayerSettings::VibrationOn());
    Refresh();
}

void SettingsPanel::ToggleMotion() {
    PlayerSettings::SetReduceMotion(!PlayerSettings::ReduceMotion());
    Refresh();
}

void SettingsPanel::TogglePrivacy() {
    PlayerSettings::AnswerConsent(!PlayerSettings::AdsConsent());
    Refresh();
}

void SettingsPanel::OpenPrivacyPolicy() {
    // The tw:: is needed: inside the class the plain name finds this member, which takes no
    // argument, and hides the free function.
    tw::OpenPrivacyPolicy(PrivacySettings.get());
}

void SettingsPanel::OpenHowToPlay() {
    SetShown(HowToPlay, true);
}

void SettingsPanel::CloseHowToPlay() {
    SetShown(HowToPlay, false);
}

void SettingsPanel::Refresh() {
    // The stored value is "muted" while the row reads as sound, so the words are the other way
    // round from the rows below.
    Show(SoundText, PlayerSettings::SoundMuted() ? kOff : kOn);
    const int volume = PlayerSettings::SoundVolume();
    Show(VolumeText, std::to_string(volume) + "%");
    // The volume is a percentage and the fill a fraction: 45 shows "45%" and fills 0.45 of the
    // bar.
    if (Image* fill = VolumeFill.get()) fill->fillAmount = static_cast<float>(volume) / 100.0f;
    Show(VibrationText, PlayerSettings::VibrationOn() ? kOn : kOff);
    // On here means that motion is reduced, not that motion is on.
    Show(MotionText, PlayerSettings::ReduceMotion() ? kOn : kOff);
    Show(PrivacyText, PlayerSettings::AdsConsent() ? kShared : kNotShared);
}

}  // namespace tw
