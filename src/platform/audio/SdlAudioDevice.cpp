#include "platform/audio/SdlAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/engine/Debug.h"

namespace tw {

namespace {

constexpr int kChannels = 16;
constexpr int kLoopChannel = 0;
// Half a dozen parts cut in one step are one cut to the ear, and a pile of copies clips;
// the same effect at another pitch (a coin streak) is another sound.
constexpr uint64_t kRepeatMs = 40;
// A loop not fed for this long is taken as stopped: a few frames of a slow or stalled game.
constexpr uint64_t kUnfedMs = 200;
// The loop's volume and pitch glide toward what is fed over about this long, so a jump in
// speed never clicks.
constexpr double kGlideSeconds = 0.05;
constexpr int kStepsPerOctave = 48;
// The effects peak near -3 dBFS each; the mixer clips, not limits, where they overlap (a
// cut, the death and the rope's release in one step), so the bus keeps this much room.
constexpr float kMixHeadroom = 0.55f;

// ALSA reports a machine without a sound card on stderr itself, eight lines for what the one
// line of ours says; the log file is not stderr and still gets everything.
class QuietStderr {
public:
    QuietStderr() {
        // The game's own lines wait meanwhile: the card may be opened beside the first frames.
        Debug::HoldStderr();
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        int null = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
        Debug::ReleaseStderr();
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

int16_t ToSample(float v) {
    return static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
}

}  // namespace

SdlAudioDevice::~SdlAudioDevice() {
    Close();
}

void SdlAudioDevice::OpenInBackground(const std::filesystem::path& soundsFolder) {
    if (opener_.joinable() || open_) return;
#ifdef __EMSCRIPTEN__
    // The page has no threads (a thread aborts it), and its audio context opens at once.
    Open(soundsFolder);
#else
    opener_ = std::thread([this, soundsFolder] { Open(soundsFolder); });
#endif
}

bool SdlAudioDevice::Open(const std::filesystem::path& soundsFolder) {
    if (open_) return true;
    std::string problem;
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            problem = std::string("SDL has no audio driver here (") + SDL_GetError() + ")";
        } else if (Mix_OpenAudioDevice(
                       44100, AUDIO_S16SYS, 2, 1024, nullptr,
                       SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
            problem = std::string("cannot open an audio device (") + Mix_GetError() + ")";
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (!problem.empty()) {
        Debug::Log("No sound: " + problem + "; playing silently.");
        return false;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    if (format != AUDIO_S16SYS || rate <= 0 || channels < 1) {
        Debug::Log("No sound: the audio device offers no 16-bit output; playing silently.");
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    rate_ = rate;
    channels_ = channels;
    bank_ = SoundBank::Load(soundsFolder);
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(1);

    // The loop channel plays silence for ever; its effect writes the loop over it.
    loopSilence_.assign(static_cast<size_t>(1024 * channels_), 0);
    loopChunk_ = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(loopSilence_.data()),
                                   static_cast<Uint32>(loopSilence_.size() * sizeof(int16_t)));
    if (loopChunk_ && Mix_PlayChannel(kLoopChannel, loopChunk_, -1) == kLoopChannel)
        Mix_RegisterEffect(kLoopChannel, &SdlAudioDevice::LoopEffect, nullptr, this);
    Mix_SetPostMix(&SdlAudioDevice::CountOutput, this);
    {
        std::lock_guard lock(settings_);
        open_.store(true, std::memory_order_release);
        ApplyVolume();
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    Debug::Log("Sound on the " + std::string(driver ? driver : "unknown") + " audio driver, " +
               std::to_string(rate_) + " Hz, " + std::to_string(channels_) + " channel(s), " +
               std::to_string(bank_.effects().size()) + " effects.");
    return true;
}

void SdlAudioDevice::FinishOpening() {
    if (opener_.joinable()) opener_.join();
}

void SdlAudioDevice::Close() {
    FinishOpening();
    if (!open_) return;
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    for (auto& [key, c] : converted_) Mix_FreeChunk(c.chunk);
    converted_.clear();
    if (loopChunk_) Mix_FreeChunk(loopChunk_);
    loopChunk_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

void SdlAudioDevice::Play(std::string_view effect, const PlayParams& params) {
    if (!open_) return;
    std::string name(effect);
    const Pcm* pcm = bank_.Find(name);
    if (!pcm) return;
    const float pitch = std::clamp(params.pitch, 0.5f, 2.0f);
    const int step = static_cast<int>(std::lround(kStepsPerOctave * std::log2(pitch)));
    const std::pair<std::string, int> key{name, step};
    const uint64_t now = SDL_GetTicks64();
    if (auto last = lastStartMs_.find(key);
        last != lastStartMs_.end() && now - last->second < kRepeatMs)
        return;
    lastStartMs_[key] = now;

    auto [it, fresh] = converted_.try_emplace(key);
    Converted& c = it->second;
    if (fresh) {
        // Linear interpolation is plenty for short effects a few semitones away.
        const double advance = pcm->rate * std::exp2(static_cast<double>(step) / kStepsPerOctave) /
                               static_cast<double>(rate_);
        const size_t n = pcm->samples.size();
        const size_t frames = static_cast<size_t>(static_cast<double>(n - 1) / advance) + 1;
        c.samples.reserve(frames * static_cast<size_t>(channels_));
        for (size_t f = 0; f < frames; ++f) {
            const double pos = static_cast<double>(f) * advance;
            const size_t i = std::min(static_cast<size_t>(pos), n - 1);
            const double frac = pos - static_cast<double>(i);
            const double a = pcm->samples[i], b = pcm->samples[std::min(i + 1, n - 1)];
            const int16_t v = ToSample(static_cast<float>(a + (b - a) * frac));
            for (int ch = 0; ch < channels_; ++ch) c.samples.push_back(v);
        }
        c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.samples.data()),
                                    static_cast<Uint32>(c.samples.size() * sizeof(int16_t)));
    }
    if (!c.chunk) return;
    const int channel = Mix_PlayChannel(-1, c.chunk, 0);
    if (channel < 0) return;  // every channel busy: this one is not missed
    Mix_Volume(channel, static_cast<int>(
                            std::lround(std::clamp(params.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    if (channels_ >= 2) {
        const float pan = std::clamp(params.pan, -1.0f, 1.0f);
        Mix_SetPanning(channel, static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 - pan))),
                       static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 + pan))));
    }
}

void SdlAudioDevice::Loop(std::string_view effect, float volume, float pitch) {
    if (!open_) return;
    loop_.pcm.store(bank_.Find(std::string(effect)));
    loop_.volume.store(std::clamp(volume, 0.0f, 1.0f));
    loop_.pitch.store(std::clamp(pitch, 0.5f, 2.0f));
    loop_.fedAtMs.store(SDL_GetTicks64());
}

void SdlAudioDevice::SetVolume(float volume) {
    std::lock_guard lock(settings_);
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    ApplyVolume();
}

void SdlAudioDevice::SetMuted(bool muted) {
    std::lock_guard lock(settings_);
    muted_ = muted;
    ApplyVolume();
}

void SdlAudioDevice::ApplyVolume() {
    if (open_)
        Mix_MasterVolume(
            muted_ ? 0 : static_cast<int>(std::lround(volume_ * kMixHeadroom * MIX_MAX_VOLUME)));
}

double SdlAudioDevice::OutputSeconds() const {
    return open_ ? static_cast<double>(framesOut_.load()) / rate_ : -1;
}

// The mixer's thread: reads the loop's samples (left alone while the device is open) and
// the atomics the main thread feeds.
void SdlAudioDevice::LoopEffect(int, void* stream, int len, void* self) {
    auto* d = static_cast<SdlAudioDevice*>(self);
    LoopState& s = d->loop_;
    auto* out = static_cast<int16_t*>(stream);
    const int frames = len / static_cast<int>(sizeof(int16_t)) / d->channels_;
    const Pcm* pcm = s.pcm.load();
    if (pcm != s.playing) {
        s.playing = pcm;
        s.position = 0;
    }
    const bool fed = SDL_GetTicks64() - s.fedAtMs.load() <= kUnfedMs;
    const float targetGain = fed ? s.volume.load() : 0.0f;
    const float targetRate = s.pitch.load();
    const float glide = static_cast<float>(1 - std::exp(-1.0 / (kGlideSeconds * d->rate_)));
    const size_t n = pcm ? pcm->samples.size() : 0;
    for (int f = 0; f < frames; ++f) {
        s.gain += (targetGain - s.gain) * glide;
        s.rate += (targetRate - s.rate) * glide;
        float v = 0;
        if (n > 1) {
            const size_t i = static_cast<size_t>(s.position);
            const float frac = static_cast<float>(s.position - static_cast<double>(i));
            const float a = pcm->samples[i], b = pcm->samples[(i + 1) % n];
            v = (a + (b - a) * frac) * s.gain;
            s.position += static_cast<double>(s.rate) * pcm->rate / d->rate_;
            while (s.position >= static_cast<double>(n)) s.position -= static_cast<double>(n);
        }
        const int16_t sample = ToSample(v);
        for (int ch = 0; ch < d->channels_; ++ch) out[f * d->channels_ + ch] = sample;
    }
}

void SdlAudioDevice::CountOutput(void* self, uint8_t* /*stream*/, int len) {
    auto* d = static_cast<SdlAudioDevice*>(self);
    d->framesOut_ +=
        static_cast<uint64_t>(len) / sizeof(int16_t) / static_cast<uint64_t>(d->channels_);
}

}  // namespace tw
