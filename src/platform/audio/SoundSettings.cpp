#include "platform/audio/SoundSettings.h"

#include <climits>
#include <optional>
#include <string>

#include "platform/engine/Debug.h"
#include "platform/prefs/PrefStore.h"

namespace tw {

namespace {

// The stored whole number within [lo, hi], or the fallback with a line saying why.
int ReadInt(const char* key, int lo, int hi, int fallback) {
    if (!PlayerPrefs::HasKey(key)) return fallback;
    // The store answers its default for a value of the other kind: two defaults tell.
    int low = PlayerPrefs::GetInt(key, INT_MIN), high = PlayerPrefs::GetInt(key, INT_MAX);
    if (low == INT_MIN && high == INT_MAX) {
        Debug::LogError(std::string("The stored ") + key + " \"" + PlayerPrefs::GetString(key) +
                        "\" is not a number; using " + std::to_string(fallback) + ".");
        return fallback;
    }
    if (low < lo || low > hi) {
        Debug::LogError(std::string("The stored ") + key + " " + std::to_string(low) +
                        " is outside " + std::to_string(lo) + " to " + std::to_string(hi) +
                        "; using " + std::to_string(fallback) + ".");
        return fallback;
    }
    return low;
}

}  // namespace

SoundSettings SoundSettings::Load() {
    SoundSettings s;
    s.volumePercent = ReadInt(kVolumeKey, 0, 100, s.volumePercent);
    s.muted = ReadInt(kMutedKey, 0, 1, s.muted ? 1 : 0) != 0;
    return s;
}

namespace {
std::optional<SoundSettings> current;
}  // namespace

SoundSettings& SoundSettings::Current() {
    if (!current) current = Load();
    return *current;
}

void SoundSettings::Forget() {
    current.reset();
}

void SoundSettings::SaveVolume() const {
    PlayerPrefs::SetInt(kVolumeKey, volumePercent);
    PlayerPrefs::Save();
}

void SoundSettings::SaveMuted() const {
    PlayerPrefs::SetInt(kMutedKey, muted ? 1 : 0);
    PlayerPrefs::Save();
}

}  // namespace tw
