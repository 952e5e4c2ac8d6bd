#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>
#include "platform/engine/Service.h"

namespace tw {

// The persistent key-value preference store: integer and string values under text keys.
// Reads and writes touch memory only; the writer commits the latest state to SQLite shortly
// after a change: on a thread of its own, so a save never blocks a frame, or where threads
// cannot be had (the browser) inline, in Pump. Main thread only, except where noted.
class PrefStore : public Service<PrefStore> {
public:
    enum class Writer {
        Background,  // a writer thread
        Inline,      // no thread: Pump, Flush, FlushAndWait and Close do the writer's work
    };
    using SteadyTime = std::chrono::steady_clock::time_point;
    // How a persist call reports, once, from any thread: ok, or why not in words for the player.
    using PersistDone = std::function<void(bool ok, std::string why)>;

    struct Options {
        std::string path;  // the database file; empty keeps the store in memory only
        // How long the writer gathers changes before it commits them.
        std::chrono::milliseconds commitDelay{100};
        // After a failed commit (read-only or full disk) the writer waits this long to retry.
        std::chrono::milliseconds retryDelay{2000};
        Writer writer = Writer::Background;
        // Where the delays' time comes from; empty reads std::chrono::steady_clock.
        std::function<SteadyTime()> now{};
        // Called on the writer's thread after each successful commit, to make the file durable
        // where a commit is not by itself (the browser's IDBFS); it reports through `done`, then
        // or later. Until then the commit is not durable. A failure is SaveProblem() and is
        // retried with the next commit, on FlushAndWait or Close, or after retryDelay.
        // Empty: a commit is durable.
        std::function<void(PersistDone done)> persist{};
    };

    // Never fails: a store it cannot persist logs an error and keeps working from memory.
    static std::unique_ptr<PrefStore> Open(const Options& options);
    // A store that never touches disk (tests, tools).
    static std::unique_ptr<PrefStore> InMemory();
    // While none is installed: a memory-only one.
    static PrefStore& Fallback();

    // A virtual added here is also forwarded by tests/support/ForwardingStore.h.
    virtual ~PrefStore() = default;

    virtual bool HasKey(std::string_view key) const = 0;
    // A missing key, or one holding the other kind of value, reads as the default.
    virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
    virtual std::string GetString(std::string_view key,
                                  std::string_view defaultValue = "") const = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual void DeleteKey(std::string_view key) = 0;

    // Asks the writer to commit now; returns at once (an inline writer commits first). After
    // a failed commit the writer still waits out retryDelay, so calling this often does not
    // hammer a failing disk.
    virtual void Flush() = 0;
    // Commits everything set so far and waits for it; false when it could not be written, or
    // when the persist hook's outcome for it is a failure or has yet to come (it is not waited
    // for: the browser delivers it only once the frame has returned).
    virtual bool FlushAndWait() = 0;
    // Final flush and writer stop; the store still answers reads afterwards.
    virtual void Close() = 0;
    // For the frame loop, once per frame: an inline writer does what is due (a commit once
    // commitDelay has passed, a retry once retryDelay has). Others have nothing to do.
    virtual void Pump() {}

    // True once the file's saved values have been read (always for a memory-only store).
    // Until then nothing is written; keys set meanwhile win over the file's. Any thread.
    virtual bool Loaded() const { return true; }
    // While the file is unread: tries the read once more now, whatever the retry delay, and
    // waits for that try (for the run's end, which cannot wait for the next retry). Returns
    // Loaded().
    virtual bool RetryRead() { return Loaded(); }
    // Why progress cannot be saved right now, e.g. "the save file is locked"; empty when it
    // can. Any thread.
    virtual std::string SaveProblem() const { return {}; }

    using Value = std::variant<int, std::string>;
    // Every key and its value, sorted by key: what a recorded play-through started from.
    virtual std::vector<std::pair<std::string, Value>> Entries() const { return {}; }
};

// The game's reads and writes of the installed store (`PrefStore::Current()`: the app's, a
// test's, or a memory-only one while none is installed).
class PlayerPrefs {
public:
    static bool HasKey(std::string_view key) { return PrefStore::Current().HasKey(key); }
    static int GetInt(std::string_view key, int defaultValue = 0) {
        return PrefStore::Current().GetInt(key, defaultValue);
    }
    static std::string GetString(std::string_view key, std::string_view defaultValue = "") {
        return PrefStore::Current().GetString(key, defaultValue);
    }
    static void SetInt(std::string_view key, int value) { PrefStore::Current().SetInt(key, value); }
    static void SetString(std::string_view key, std::string_view value) {
        PrefStore::Current().SetString(key, value);
    }
    static void DeleteKey(std::string_view key) { PrefStore::Current().DeleteKey(key); }
    static void Save() { PrefStore::Current().Flush(); }
};

}  // namespace tw
