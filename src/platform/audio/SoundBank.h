#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tw {

// One effect's samples as the file holds them, mixed down to mono.
struct Pcm {
    int rate = 0;
    std::vector<int16_t> samples;
    double Seconds() const { return rate > 0 ? static_cast<double>(samples.size()) / rate : 0; }
};

// Reads a 16-bit PCM WAV file (mono or stereo, 8 to 96 kHz); on failure says why in `why`.
std::optional<Pcm> ReadWav(const std::filesystem::path& path, std::string* why = nullptr);

// Every effect of a sounds folder (assets/sounds/NAME.wav), read once and then left alone,
// so the mixer's thread may read the samples while the main thread plays on.
class SoundBank {
public:
    // A file that does not read is one error line naming it; the rest still load.
    static SoundBank Load(const std::filesystem::path& folder);

    const Pcm* Find(const std::string& name) const;
    const std::map<std::string, Pcm>& effects() const { return effects_; }

private:
    std::map<std::string, Pcm> effects_;
};

}  // namespace tw
