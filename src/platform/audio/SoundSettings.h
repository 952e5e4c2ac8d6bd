#pragma once

namespace tw {

// The player's sound choices, kept in the preference store as "SoundVolume" (a whole
// percentage, 0 to 100) and "SoundMuted" (0 or 1).
struct SoundSettings {
    static constexpr const char* kVolumeKey = "SoundVolume";
    static constexpr const char* kMutedKey = "SoundMuted";

    int volumePercent = 100;
    bool muted = false;

    // A missing key reads as its default; a stored value that does not read (text, or out of
    // range) is one log line and the default, and stays stored as it was until a change.
    static SoundSettings Load();
    // The run's own copy, loaded on first use: the window and the settings panel share it,
    // so a bad stored value is one line a run.
    static SoundSettings& Current();
    // Tests: the next Current() loads again.
    static void Forget();
    // Each writes its own key only, so a change to one leaves the other as stored.
    void SaveVolume() const;
    void SaveMuted() const;
    float Volume() const { return static_cast<float>(volumePercent) / 100.0f; }
};

}  // namespace tw
