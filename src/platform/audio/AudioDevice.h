#pragma once

#include <string>
#include <string_view>
#include <vector>
#include "platform/engine/Service.h"

namespace tw {

// How one effect plays: volume 0..1, pitch as a speed factor (2 is an octave up), pan from
// -1 (left) to 1 (right).
struct PlayParams {
    float volume = 1;
    float pitch = 1;
    float pan = 0;
    bool operator==(const PlayParams&) const = default;
};

// The sound card as the game reaches it. Effects are named by their file under
// assets/sounds/ without the extension ("coin"). Main thread only; a device never calls back
// into the game, so what it plays cannot change what happens in play.
class AudioDevice : public Service<AudioDevice> {
public:
    virtual ~AudioDevice() = default;

    // Starts a one-shot effect; an unknown name plays nothing.
    virtual void Play(std::string_view effect, const PlayParams& params = {}) = 0;
    // Feeds a looping effect: it plays at this volume and pitch for as long as it is fed
    // (every step or frame). Left unfed, it fades out by itself, so a character that is gone
    // or a paused game leaves no sound hanging.
    virtual void Loop(std::string_view effect, float volume, float pitch) = 0;
    // Master volume 0..1 and mute, over every effect.
    virtual void SetVolume(float volume) = 0;
    virtual void SetMuted(bool muted) = 0;
    // Seconds of sound the device has put out since it opened; negative when it plays none.
    virtual double OutputSeconds() const { return -1; }

    // While none is installed (headless runs, tests): the silent one.
    static AudioDevice& Fallback();
};

// Plays nothing and never opens the sound card.
class NullAudioDevice final : public AudioDevice {
public:
    static NullAudioDevice& Silent();

    void Play(std::string_view, const PlayParams&) override {}
    void Loop(std::string_view, float, float) override {}
    void SetVolume(float) override {}
    void SetMuted(bool) override {}
};

// For tests: remembers every request in order and plays nothing.
class RecordingAudioDevice final : public AudioDevice {
public:
    enum class Kind { Play, Loop, Volume, Mute };
    struct Request {
        Kind kind;
        std::string effect;  // Play and Loop only
        PlayParams params;   // Loop: volume and pitch; Volume: volume; Mute: volume 1 if muted
        bool operator==(const Request&) const = default;
    };

    void Play(std::string_view effect, const PlayParams& params) override {
        requests.push_back({Kind::Play, std::string(effect), params});
    }
    void Loop(std::string_view effect, float volume, float pitch) override {
        requests.push_back({Kind::Loop, std::string(effect), {volume, pitch, 0}});
    }
    void SetVolume(float volume) override { requests.push_back({Kind::Volume, {}, {volume}}); }
    void SetMuted(bool muted) override {
        requests.push_back({Kind::Mute, {}, {muted ? 1.0f : 0.0f}});
    }

    // The one-shot effects asked for, in order.
    std::vector<std::string> Played() const {
        std::vector<std::string> names;
        for (const Request& r : requests)
            if (r.kind == Kind::Play) names.push_back(r.effect);
        return names;
    }

    std::vector<Request> requests;
};

}  // namespace tw
