#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/SoundBank.h"

struct Mix_Chunk;

namespace tw {

// The desktop's sound card through SDL_mixer; only the window opens one. Effects are read
// from a sounds folder and resampled to the card's rate at each pitch asked for (kept per
// quarter semitone). One channel is kept for the loop, which the mixer's thread writes
// itself from the loop's samples at the fed volume and pitch; that thread reads only those
// samples and a few atomics, never anything of the game.
class SdlAudioDevice final : public AudioDevice {
public:
    SdlAudioDevice() = default;
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    // Opens the card and reads the effects. Without a card (no driver, no device) it is one
    // log line and false, and the device stays silent.
    bool Open(const std::filesystem::path& soundsFolder);
    // The same on a thread of its own: opening a card that is not there can stall some
    // 100 ms, the length of a start. Until it is open the device is silent. In the page,
    // which has no threads, it opens at once.
    void OpenInBackground(const std::filesystem::path& soundsFolder);
    // Waits for a background open to end, opened or not.
    void FinishOpening();
    bool open() const { return open_; }

    void Play(std::string_view effect, const PlayParams& params) override;
    void Loop(std::string_view effect, float volume, float pitch) override;
    void SetVolume(float volume) override;
    void SetMuted(bool muted) override;
    double OutputSeconds() const override;

private:
    struct Converted {
        std::vector<int16_t> samples;  // interleaved, at the card's rate and channels
        Mix_Chunk* chunk = nullptr;
    };
    // What the mixer's thread reads for the loop; the main thread only stores into it.
    struct LoopState {
        std::atomic<const Pcm*> pcm{nullptr};
        std::atomic<float> volume{0};
        std::atomic<float> pitch{1};
        std::atomic<uint64_t> fedAtMs{0};
        // The mixer thread's own.
        const Pcm* playing = nullptr;
        double position = 0;
        float gain = 0;
        float rate = 1;
    };

    static void LoopEffect(int channel, void* stream, int len, void* self);
    static void CountOutput(void* self, uint8_t* stream, int len);
    void ApplyVolume();
    void Close();

    std::atomic<bool> open_{false};  // set last, once everything below is ready
    std::thread opener_;
    std::mutex settings_;  // the volume and mute, set by the game while the card opens
    int rate_ = 0;
    int channels_ = 0;
    SoundBank bank_;
    std::map<std::pair<std::string, int>, Converted> converted_;
    std::map<std::pair<std::string, int>, uint64_t> lastStartMs_;
    std::vector<int16_t> loopSilence_;
    Mix_Chunk* loopChunk_ = nullptr;
    LoopState loop_;
    std::atomic<uint64_t> framesOut_{0};
    float volume_ = 1;
    bool muted_ = false;
};

}  // namespace tw
