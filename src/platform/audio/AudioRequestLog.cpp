/*
 * Requests reach the inner device unchanged, whether or not a line is written for them. Where one
 * is, Write runs before the forwarding, so the output time in it is read before the device acts. A
 * file that did not open stops only the writing.
 */
#include "platform/audio/AudioRequestLog.h"

#include "platform/engine/Debug.h"

namespace tw {

AudioRequestLog::AudioRequestLog(AudioDevice& inner, const std::string& path,
                                 std::function<double()> gameTime)
    : inner_(inner), file_(std::fopen(path.c_str(), "w")), gameTime_(std::move(gameTime)) {
    if (!file_) Debug::LogError("Cannot write the sound log " + path + ".");
}

AudioRequestLog::~AudioRequestLog() {
    if (file_) std::fclose(file_);
}

void AudioRequestLog::Write(const char* kind, std::string_view effect, const PlayParams& p) {
    if (!file_) return;
    // A string_view need not end in a null, so the effect is printed by its length.
    std::fprintf(file_,
                 "{\"time\": %.4f, \"output\": %.4f, \"kind\": \"%s\", \"effect\": \"%.*s\", "
                 "\"volume\": %.3f, \"pitch\": %.3f, \"pan\": %.3f}\n",
                 gameTime_ ? gameTime_() : 0.0, inner_.OutputSeconds(), kind,
                 static_cast<int>(effect.size()), effect.data(), p.volume, p.pitch, p.pan);
}

void AudioRequestLog::Play(std::string_view effect, const PlayParams& params) {
    Write("play", effect, params);
    inner_.Play(effect, params);
}

void AudioRequestLog::Loop(std::string_view effect, float volume, float pitch) {
    double now = gameTime_ ? gameTime_() : 0.0;
    // One timer serves every loop: after a line at 2.00, the next comes at 2.10 or later. A clock
    // that has jumped back writes at once instead of waiting to catch up.
    if (lastLoopLine_ < 0 || now - lastLoopLine_ >= 0.1 || now < lastLoopLine_) {
        Write("loop", effect, {volume, pitch, 0});
        lastLoopLine_ = now;
    }
    inner_.Loop(effect, volume, pitch);
}

void AudioRequestLog::SetVolume(float volume) {
    Write("volume", "", {volume});
    inner_.SetVolume(volume);
}

void AudioRequestLog::SetMuted(bool muted) {
    Write("mute", "", {muted ? 1.0f : 0.0f});
    inner_.SetMuted(muted);
}

}  // namespace tw
