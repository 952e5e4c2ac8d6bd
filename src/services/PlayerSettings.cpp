/*
 * Serves the player's choices from two places. The four flags are read from PlayerPrefs together
 * on first use and cached in this file; their setters change the cache and save the store in the
 * same call. Sound volume and mute live in SoundSettings instead, and their setters also pass the
 * new state to the audio device. The cache has no lock, so calls must stay on one thread.
 */
#include "services/PlayerSettings.h"

#include <algorithm>
#include <climits>
#include <string>

#include "platform/ads/AdService.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/SoundSettings.h"
#include "platform/engine/Debug.h"
#include "platform/prefs/PrefStore.h"

namespace tw {

namespace {

// These initial values are overwritten by Values() before anyone reads them; the fallbacks passed
// to ReadFlag there are the ones that count.
struct Loaded {
    bool vibration = true;
    bool reduceMotion = false;
    bool firstSwing = false;
    bool adsConsent = true;
};

bool loaded = false;
Loaded values;

// A stored 0 or 1, or the fallback with a line saying why.
bool ReadFlag(const char* key, bool fallback) {
    if (!PlayerPrefs::HasKey(key)) return fallback;
    // The store answers its default for a value of the other kind: two defaults tell.
    const int low = PlayerPrefs::GetInt(key, INT_MIN), high = PlayerPrefs::GetInt(key, INT_MAX);
    const std::string use = fallback ? "1" : "0";
    // One read could not separate unreadable text from a stored number equal to the default. A
    // stored INT_MIN answers INT_MIN to both reads, so it goes on to the 0-or-1 check.
    if (low == INT_MIN && high == INT_MAX) {
        Debug::LogError(std::string("The stored ") + key + " \"" + PlayerPrefs::GetString(key) +
                        "\" is not a number; using " + use + ".");
        return fallback;
    }
    if (low != 0 && low != 1) {
        Debug::LogError(std::string("The stored ") + key + " " + std::to_string(low) +
                        " is neither 0 nor 1; using " + use + ".");
        return fallback;
    }
    return low == 1;
}

// Setters go through here too, so a change made before any read is not replaced by a later first
// load.
Loaded& Values() {
    if (!loaded) {
        values.vibration = ReadFlag(PlayerSettings::kVibrationKey, true);
        values.reduceMotion = ReadFlag(PlayerSettings::kReduceMotionKey, false);
        values.firstSwing = ReadFlag(PlayerSettings::kFirstSwingKey, false);
        values.adsConsent = ReadFlag(PlayerSettings::kAdsConsentKey, true);
        loaded = true;
    }
    return values;
}

void Store(const char* key, bool on) {
    PlayerPrefs::SetInt(key, on ? 1 : 0);
    PlayerPrefs::Save();
}

}  // namespace

bool PlayerSettings::VibrationOn() {
    return Values().vibration;
}

void PlayerSettings::SetVibrationOn(bool on) {
    Values().vibration = on;
    Store(kVibrationKey, on);
}

bool PlayerSettings::ReduceMotion() {
    return Values().reduceMotion;
}

void PlayerSettings::SetReduceMotion(bool on) {
    Values().reduceMotion = on;
    Store(kReduceMotionKey, on);
}

bool PlayerSettings::FirstSwingMade() {
    return Values().firstSwing;
}

void PlayerSettings::SetFirstSwingMade() {
    // One-way flag: repeated calls return here without another write and save.
    if (Values().firstSwing) return;
    Values().firstSwing = true;
    Store(kFirstSwingKey, true);
}

bool PlayerSettings::ConsentAnswered() {
    // Read from the store each time, not from the cache; a missing key means not answered.
    return PlayerPrefs::GetInt(kConsentAnsweredKey, 0) != 0;
}

bool PlayerSettings::AdsConsent() {
    // The cached flag falls back to true, so without the first test a player who was never asked
    // would count as a yes.
    return ConsentAnswered() && Values().adsConsent;
}

void PlayerSettings::AnswerConsent(bool accepted) {
    Values().adsConsent = accepted;
    // Both keys are set before the single save. Saving this one alone first could leave a refusal
    // looking like a yes, since a missing "AdsConsent" reads as true.
    PlayerPrefs::SetInt(kConsentAnsweredKey, 1);
    PlayerPrefs::SetInt(kAdsConsentKey, accepted ? 1 : 0);
    // The answer must survive a crash right after the tap.
    PlayerPrefs::Save();
    AdService::Current().UpdateConsent(accepted);
}

int PlayerSettings::SoundVolume() {
    return SoundSettings::Current().volumePercent;
}

void PlayerSettings::SetSoundVolume(int percent) {
    SoundSettings& sound = SoundSettings::Current();
    // 130 becomes 100 and -5 becomes 0; the clamped value is what gets saved and sent to the
    // device.
    sound.volumePercent = std::clamp(percent, 0, 100);
    sound.SaveVolume();
    AudioDevice::Current().SetVolume(sound.Volume());
}

bool PlayerSettings::SoundMuted() {
    return SoundSettings::Current().muted;
}

void PlayerSettings::SetSoundMuted(bool muted) {
    SoundSettings& sound = SoundSettings::Current();
    // The volume percentage is left alone, so unmuting needs no stored copy of it.
    sound.muted = muted;
    sound.SaveMuted();
    AudioDevice::Current().SetMuted(muted);
}

void PlayerSettings::ResetForNewLaunch() {
    // Drops only the copies in memory; the stored preferences stay.
    loaded = false;
    values = {};
    SoundSettings::Forget();
}

}  // namespace tw
