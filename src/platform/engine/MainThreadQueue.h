#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tw {

// Work handed back to the main thread by background services (store writer, fetches).
// Post from any thread; the engine drains the queue once a frame, before the per-frame steps.
class MainThreadQueue {
public:
    void Post(std::function<void()> work);
    // Runs what was queued before the call; work posted meanwhile waits for the next drain.
    int Drain();
    bool Empty() const;

    // The thread that runs the frames; an engine claims it when it is made.
    void BindToCurrentThread() { owner_ = std::this_thread::get_id(); }
    // On the frame thread (or before any engine claimed one).
    bool OnMainThread() const {
        std::thread::id owner = owner_;
        return owner == std::thread::id() || owner == std::this_thread::get_id();
    }
    // Runs `work` now when called on the main thread, else queues it for the next frame.
    void RunOrPost(std::function<void()> work);

    static MainThreadQueue& Global();

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    std::atomic<std::thread::id> owner_{};
};

}  // namespace tw
