#pragma once

#include <functional>
#include <mutex>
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

    static MainThreadQueue& Global();

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace tw
