#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/Input.h"
#include "platform/prefs/PrefStore.h"

namespace tw {

class Engine;

// A press or release of a button, a finger, the mouse or a key, as the interface saw it.
struct PointerEvent {
    int id = 0;
    Vec2 at;
    bool down = false;
    bool operator==(const PointerEvent&) const = default;
};

// What one frame got from the player: its real time, the presses before it, its touches
// and its keys.
struct FrameInput {
    float dt = 0;
    std::vector<PointerEvent> pointers;
    std::vector<Touch> touches;
    std::vector<std::string> keys;
};

// Frames in a row with the same input: a held touch costs one entry.
struct FrameRun {
    long count = 0;
    FrameInput input;
};

// A play-through as a bug report carries it: everything a headless run needs to play the same
// frames again (the seed, the clock, the saved state it started from, each frame's input) and
// the state it ended in, to tell whether the replay matched.
struct Recording {
    uint64_t seed = 0;
    std::string clock;  // the local clock at the first frame, "MM/dd/yyyy HH:mm:ss"
    int64_t utcOffsetSeconds = 0;
    std::string scene = "Loading";
    int complexity = -1;  // the bot's pinned level complexity, or -1
    std::vector<std::pair<std::string, PrefStore::Value>> prefs;
    nlohmann::json remoteState;  // the remote settings kept in the data folder, or null
    std::vector<FrameRun> frames;
    nlohmann::ordered_json endState;

    // The work a replay may ask for: a frame costs one, and each press, touch and key it
    // applies one more (each took about as long as an empty frame). A file of a few bytes
    // can ask for a run of millions of frames, or thousands of presses in every one; this
    // is about 4.6 hours of play at 60 frames per second, well past any bug report, and
    // under a minute of replay here.
    static constexpr long kMaxWork = 1'000'000;
    // A recording of kMaxWork frames, each different, is about 60 MB.
    static constexpr size_t kMaxFileBytes = 256u << 20;
    long FrameCount() const;
    // Adds one frame, merged into the last run when it is the same.
    void Append(FrameInput input);

    nlohmann::ordered_json ToJson() const;
    // Nullopt, with the reason in `why`, for anything that is not a sound recording.
    static std::optional<Recording> FromJson(const nlohmann::json& j, std::string* why);

    bool Save(const std::filesystem::path& path) const;
    static std::optional<Recording> Load(const std::filesystem::path& path, std::string* why);
};

// Watches a run and keeps its input frame by frame. Call Capture right before each frame;
// the frame's time is read back at the next Capture or at Finish.
class Recorder {
public:
    explicit Recorder(Engine& engine, Recording start);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void Capture();
    // Closes the last frame and takes the end state.
    Recording Finish(nlohmann::ordered_json endState);

private:
    void CloseOpenFrame();

    Engine& engine_;
    Recording recording_;
    std::vector<PointerEvent> pending_;
    std::optional<FrameInput> open_;  // captured, its time not yet known
};

// Gives a recording's frames back to a headless run, one per frame.
// Frames are asked for in order, from 0.
class ReplayPlayer {
public:
    explicit ReplayPlayer(const Recording& recording) : recording_(recording) {}
    // Before frame `frame`: its presses, touches and keys.
    void Apply(Engine& engine, long frame);
    float FrameTime(long frame);

private:
    const FrameInput& At(long frame);

    const Recording& recording_;
    size_t run_ = 0;
    long runStart_ = 0;
};

}  // namespace tw
