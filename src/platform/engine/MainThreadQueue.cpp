/*
 * Hands work from any thread to the frame thread through one locked vector that Post fills and
 * Drain empties.
 */
#include "platform/engine/MainThreadQueue.h"

namespace tw {

void MainThreadQueue::Post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(work));
}

int MainThreadQueue::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        // Swapping under the lock lets the work run unlocked, so it can call Post without
        // deadlocking.
        batch.swap(pending_);
    }
    for (auto& work : batch) work();
    return static_cast<int>(batch.size());
}

void MainThreadQueue::RunOrPost(std::function<void()> work) {
    if (OnMainThread())
        work();
    else
        Post(std::move(work));
}

bool MainThreadQueue::Empty() const {
    std::lock_guard lock(mutex_);
    return pending_.empty();
}

MainThreadQueue& MainThreadQueue::Global() {
    static MainThreadQueue queue;
    return queue;
}

}  // namespace tw
