#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "platform/audio/AudioDevice.h"

namespace tw {

// Passes every request on to another device and writes it as one JSON line to a file: the
// game time it was asked at, the seconds of sound the device had put out by then (what
// lines it up with a recording of the output), and the request. A fed loop is written at
// most every 0.1 s of game time. For checking by ear and by script what plays when.
class AudioRequestLog final : public AudioDevice {
public:
    AudioRequestLog(AudioDevice& inner, const std::string& path, std::function<double()> gameTime);
    ~AudioRequestLog() override;
    AudioRequestLog(const AudioRequestLog&) = delete;
    AudioRequestLog& operator=(const AudioRequestLog&) = delete;

    // False once the file could not be opened or a line could not be written.
    bool ok() const { return file_ != nullptr && error_ == 0; }
    // Writes out what is buffered and closes the file. False, after one log line saying why,
    // when the log is not whole on disk. The destructor closes it too, silently.
    bool Close();

    void Play(std::string_view effect, const PlayParams& params) override;
    void Loop(std::string_view effect, float volume, float pitch) override;
    void SetVolume(float volume) override;
    void SetMuted(bool muted) override;
    double OutputSeconds() const override { return inner_.OutputSeconds(); }

private:
    void Write(const char* kind, std::string_view effect, const PlayParams& params);

    AudioDevice& inner_;
    std::string path_;
    std::FILE* file_ = nullptr;
    int error_ = 0;  // the first errno a write or the open met
    bool closed_ = false;
    std::function<double()> gameTime_;
    double lastLoopLine_ = -1;
};

}  // namespace tw
