#pragma once

namespace tw {

// The player's choices from the settings panel, kept in the preference store beside the
// sound's "SoundVolume" and "SoundMuted" (SoundSettings):
//   "VibrationOn"    1 (the default) or 0
//   "ReduceMotion"   0 (the default) or 1: no camera shake, no full-screen flashes
//   "FirstSwingMade" 0 until the player has let go of a first rope, then 1
//   "AdsConsent"     the consent answer for the ad SDK, 1 or 0, beside "result_gdpr", which
//                    the consent scene sets non-zero for any answer (an answer from before
//                    this key existed could only be yes)
// Read once a launch; a stored value that does not read is one log line and the default,
// left stored as it was until a change. Every change is stored at once. Main thread only.
class PlayerSettings {
public:
    static constexpr const char* kVibrationKey = "VibrationOn";
    static constexpr const char* kReduceMotionKey = "ReduceMotion";
    static constexpr const char* kFirstSwingKey = "FirstSwingMade";
    static constexpr const char* kAdsConsentKey = "AdsConsent";
    static constexpr const char* kConsentAnsweredKey = "result_gdpr";
    // The volume buttons' step, in percent.
    static constexpr int kVolumeStep = 10;

    static bool VibrationOn();
    static void SetVibrationOn(bool on);
    static bool ReduceMotion();
    static void SetReduceMotion(bool on);
    static bool FirstSwingMade();
    static void SetFirstSwingMade();

    static bool ConsentAnswered();
    // Yes only once answered yes.
    static bool AdsConsent();
    // Stores the answer as the consent scene stores any answer, and tells the ad SDK.
    static void AnswerConsent(bool accepted);

    // The sound's two settings, shared with the window (SoundSettings::Current), applied to
    // the sound device at once.
    static int SoundVolume();
    static void SetSoundVolume(int percent);
    static bool SoundMuted();
    static void SetSoundMuted(bool muted);

    // Tests: the next read loads the store again.
    static void ResetForNewLaunch();
};

}  // namespace tw
