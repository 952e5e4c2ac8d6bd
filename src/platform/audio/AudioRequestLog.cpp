/*
 * Turns audio requests into JSON lines, then hands them to the wrapped device, so sound plays
 * whether or not the log can be written. The first error stays in error_ and ends the logging,
 * while requests still pass through. Loop requests all reach the device, but are thinned out in
 * the log. Close tells whether the buffered lines could be written out.
 */
#include "platform/audio/AudioRequestLog.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/engine/Debug.h"

namespace tw {

// The inner device is held by reference and must outlive this object. A file already at the path
// is emptied.
AudioRequestLog::AudioRequestLog(AudioDevice& inner, const std::string& path,
                                 std::function<double()> gameTime)
    : inner_(inner),
      path_(path),
      file_(std::fopen(path.c_str(), "w")),
      gameTime_(std::move(gameTime)) {
    if (!file_) {
        error_ = errno;
        Debug::LogError("Cannot write the sound log " + path + ": " + std::strerror(error_) + ".");
    }
}

AudioRequestLog::~AudioRequestLog() {
    if (file_) std::fclose(file_);
}

bool AudioRequestLog::Close() {
    if (closed_) return ok();
    closed_ = true;
    if (!file_) return false;
    // A full disk shows only here: the lines sat in the buffer until now.
    if (std::fflush(file_) != 0 && error_ == 0) error_ = errno;
    if (std::fclose(file_) != 0 && error_ == 0) error_ = errno;
    // Null keeps the destructor from closing the file twice and makes Write drop later requests.
    file_ = nullptr;
    if (error_ == 0) return true;
    Debug::LogError("The sound log " + path_ + " is not complete: " + std::strerror(error_) + ".");
    return false;
}

namespace {

// The log's figures at the precision it has always had.
double Rounded(double x, double scale) {
    // At scale 1e4, 1.23456 becomes 12345.6, then 12346, then 1.2346.
    return std::round(x * scale) / scale;
}

}  // namespace

void AudioRequestLog::Write(const char* kind, std::string_view effect, const PlayParams& p) {
    if (!file_ || error_ != 0) return;
    nlohmann::ordered_json line;
    line["time"] = Rounded(gameTime_ ? gameTime_() : 0.0, 1e4);
    line["output"] = Rounded(inner_.OutputSeconds(), 1e4);
    line["kind"] = kind;
    // An effect's name is the scene's text: the library escapes what it holds, and replaces
    // bytes that are not UTF-8 rather than throw.
    line["effect"] = std::string(effect);
    line["volume"] = Rounded(p.volume, 1e3);
    line["pitch"] = Rounded(p.pitch, 1e3);
    line["pan"] = Rounded(p.pan, 1e3);
    const std::string text =
        line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size())
        error_ = errno ? errno : EIO;
}

void AudioRequestLog::Play(std::string_view effect, const PlayParams& params) {
    Write("play", effect, params);
    inner_.Play(effect, params);
}

void AudioRequestLog::Loop(std::string_view effect, float volume, float pitch) {
    double now = gameTime_ ? gameTime_() : 0.0;
    // The last test catches a clock that went back: from 30 to 0, loops would otherwise go
    // unwritten until 30.1. Without a clock the time stays 0, so only the first loop is written.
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
    // The volume field carries the flag here: 1 is muted, 0 is not.
    Write("mute", "", {muted ? 1.0f : 0.0f});
    inner_.SetMuted(muted);
}

}  // namespace tw
