#include "platform/prefs/PrefStore.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/engine/Debug.h"
#include "platform/prefs/PrefDatabase.h"

namespace tw {

namespace {

using prefs::Changes;
using prefs::PrefDatabase;
using prefs::Value;
using prefs::ValueMap;
using SteadyClock = std::chrono::steady_clock;
using SteadyTime = PrefStore::SteadyTime;

class StoreImpl final : public PrefStore {
public:
    enum class Disk { None, Refused, Writer };

    explicit StoreImpl(Disk disk, const Options& options = {})
        : disk_(disk),
          commitDelay_(options.commitDelay),
          retryDelay_(options.retryDelay),
          inline_(options.writer == Writer::Inline),
          now_(options.now ? options.now : [] { return SteadyClock::now(); }) {}
    ~StoreImpl() override { Close(); }

    void Start(std::unique_ptr<PrefDatabase> database, bool available) {
        database_ = std::move(database);
        merged_ = database_->loaded();
        fileRead_ = merged_;
        problem_ = database_->Problem();
        // A file unusable at open waits out a retry delay like a failed commit.
        retrying_ = !available;
        retryAt_ = Now() + retryDelay_;
        if (!inline_) writer_ = std::thread([this] { WriterLoop(); });
    }

    ValueMap& values() { return values_; }
    void Refuse(bool loaded, std::string problem) {
        fileRead_ = loaded;
        problem_ = std::move(problem);
    }

    bool HasKey(std::string_view key) const override {
        Sync();
        return values_.contains(key);
    }

    int GetInt(std::string_view key, int defaultValue) const override {
        Sync();
        auto it = values_.find(key);
        if (it == values_.end()) return defaultValue;
        const int* v = std::get_if<int>(&it->second);
        return v ? *v : defaultValue;
    }

    std::string GetString(std::string_view key, std::string_view defaultValue) const override {
        Sync();
        auto it = values_.find(key);
        if (it == values_.end()) return std::string(defaultValue);
        const std::string* v = std::get_if<std::string>(&it->second);
        return v ? *v : std::string(defaultValue);
    }

    void SetInt(std::string_view key, int value) override {
        Touch(key);
        auto it = values_.find(key);
        // The game saves its whole profile on every change: unchanged keys cost nothing.
        if (it != values_.end() && std::get_if<int>(&it->second) &&
            std::get<int>(it->second) == value)
            return;
        if (it != values_.end())
            it->second = value;
        else
            values_.emplace(std::string(key), value);
        Record(key, [value](std::optional<Value>& slot) { slot.emplace(value); });
    }

    void SetString(std::string_view key, std::string_view value) override {
        Touch(key);
        auto it = values_.find(key);
        if (it != values_.end()) {
            const std::string* old = std::get_if<std::string>(&it->second);
            if (old && *old == value) return;
        }
        if (it == values_.end())
            values_.emplace(std::string(key), std::string(value));
        else if (std::string* s = std::get_if<std::string>(&it->second))
            s->assign(value);
        else
            it->second = std::string(value);
        Record(key, [value](std::optional<Value>& slot) {
            if (std::string* s = slot ? std::get_if<std::string>(&*slot) : nullptr)
                s->assign(value);
            else
                slot.emplace(std::in_place_type<std::string>, value);
        });
    }

    void DeleteKey(std::string_view key) override {
        // Before the file is read a key may be there without memory knowing it.
        bool unread = !merged_;
        Touch(key);
        auto it = values_.find(key);
        if (it == values_.end() && !unread) return;
        if (it != values_.end()) values_.erase(it);
        Record(key, [](std::optional<Value>& slot) { slot.reset(); });
    }

    void Flush() override {
        if (disk_ != Disk::Writer) return;
        std::unique_lock lock(mutex_);
        // An in-flight batch already holds everything set so far.
        const bool wake = !stop_ && !dirty_.empty();
        if (!wake) return;
        ++flushRequested_;
        if (inline_) return RunInline(lock);
        lock.unlock();
        wake_.notify_one();
    }

    bool FlushAndWait() override {
        if (disk_ == Disk::None) return true;
        if (disk_ == Disk::Refused) return false;
        std::unique_lock lock(mutex_);
        uint64_t target = changes_;
        if (committed_ >= target || stop_ || refused_) return committed_ >= target;
        uint64_t request = ++flushRequested_;
        waitRequested_ = request;
        auto answered = [&] { return committed_ >= target || served_ >= request; };
        if (inline_) {
            RunInline(lock, answered);
        } else {
            wake_.notify_one();
            done_.wait(lock, answered);
        }
        return committed_ >= target;
    }

    void Close() override {
        if (!database_) return;
        {
            std::unique_lock lock(mutex_);
            stop_ = true;
            if (inline_) RunInline(lock);
        }
        if (!inline_) {
            wake_.notify_one();
            writer_.join();
        }
        if (!dirty_.empty()) {
            Debug::LogError("prefs: " + std::to_string(dirty_.size()) + " changed keys could not " +
                            "be saved to " + database_->path());
        }
        database_.reset();
    }

    void Pump() override {
        if (!inline_ || !database_) return;
        std::unique_lock lock(mutex_);
        RunInline(lock);
    }

    bool Loaded() const override { return fileRead_.load(std::memory_order_acquire); }

    std::string SaveProblem() const override {
        std::lock_guard lock(mutex_);
        return problem_;
    }

    std::vector<std::pair<std::string, Value>> Entries() const override {
        Sync();
        std::vector<std::pair<std::string, Value>> all(values_.begin(), values_.end());
        std::sort(all.begin(), all.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        return all;
    }

private:
    // What a round of the writer's work leaves to do.
    enum class Next {
        Idle,    // nothing until something changes or is asked for
        Wait,    // nothing until `at`
        Again,   // something may be due at once
        Failed,  // an attempt failed; something may still be due (a FlushAndWait's retry)
        Stop,
    };
    struct Round {
        Next next;
        SteadyTime at{};
    };

    SteadyTime Now() const { return now_(); }

    // Main thread: marks a key as the game's own until the file's values are merged in.
    void Touch(std::string_view key) {
        Sync();
        if (!merged_ && !touched_.contains(key)) touched_.emplace(key, 0);
    }

    // Main thread: takes in the file's values once the writer has read them; the game's keys win.
    void Sync() const {
        if (merged_ || !mergeReady_.load(std::memory_order_acquire)) return;
        ValueMap file;
        {
            std::lock_guard lock(mutex_);
            file.swap(merge_);
        }
        for (auto& [key, value] : file) {
            if (!touched_.contains(key)) values_.insert_or_assign(key, std::move(value));
        }
        touched_.clear();
        merged_ = true;
    }

    // Main thread: keeps the latest state of the key for the writer; wakes it only to start a
    // batch, since a waiting writer already knows its deadline.
    template <typename Assign>
    void Record(std::string_view key, Assign assign) {
        if (disk_ != Disk::Writer) return;
        bool wake = false;
        {
            std::lock_guard lock(mutex_);
            if (stop_ || refused_) return;
            ++changes_;
            auto it = dirty_.find(key);
            if (it == dirty_.end()) {
                if (dirty_.empty()) {
                    batchStart_ = Now();
                    wake = !inline_;
                }
                it = dirty_.try_emplace(std::string(key)).first;
            }
            assign(it->second);
        }
        if (wake) wake_.notify_one();
    }

    void WriterLoop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            Round round = Work(lock);
            if (round.next == Next::Stop) return;
            if (round.next == Next::Idle) wake_.wait(lock);
            if (round.next == Next::Wait) wake_.wait_for(lock, round.at - Now());
        }
    }

    // The writer's rounds on the caller's thread while something is due, or until `enough`.
    // A failed attempt ends them, so a failing disk is tried once per pump at most; closing
    // goes on to the end.
    void RunInline(std::unique_lock<std::mutex>& lock, const std::function<bool()>& enough = {}) {
        while (!(enough && enough())) {
            Next next = Work(lock).next;
            if (next == Next::Stop || (next != Next::Again && !stop_)) return;
        }
    }

    // One round of the writer's work, with the lock held; the disk goes without it.
    Round Work(std::unique_lock<std::mutex>& lock) {
        // Until the file is read the writer keeps retrying the read, changes or not.
        const bool reading = !fileRead_.load(std::memory_order_relaxed);
        const SteadyTime now = Now();
        if (dirty_.empty() && (!reading || stop_)) {
            if (served_ != flushRequested_) {
                served_ = flushRequested_;
                done_.notify_all();
            }
            if (stop_) return {Next::Stop};
            return {Next::Idle};
        }
        // A waiting FlushAndWait skips a retry delay; a plain Flush (which the game may
        // call often) does not, so a failing disk is not hammered.
        bool urgent =
            stop_ || waitRequested_ > served_ || (!retrying_ && flushRequested_ > served_);
        if (!urgent) {
            auto due = retrying_ || dirty_.empty() ? retryAt_ : batchStart_ + commitDelay_;
            if (now < due) return {Next::Wait, due};
        }

        Changes batch;
        if (!reading) batch.swap(dirty_);
        uint64_t seq = changes_;
        uint64_t request = flushRequested_;
        bool stopping = stop_;
        lock.unlock();
        ValueMap file;
        PrefDatabase::State state = reading ? database_->Connect(&file) : database_->Commit(batch);
        const bool read = database_->loaded();
        lock.lock();
        problem_ = database_->Problem();
        if (reading && read) {
            merge_ = std::move(file);
            mergeReady_.store(true, std::memory_order_release);
            fileRead_.store(true, std::memory_order_release);
        }

        if (state == PrefDatabase::State::Ready) {
            retrying_ = false;
            if (reading) return {Next::Again};  // now commit what the game set meanwhile
            committed_ = seq;
        } else if (state == PrefDatabase::State::Refused) {
            refused_ = true;
            dirty_.clear();
        } else {
            // Values set while this batch was out are newer and win.
            dirty_.merge(batch);
            retrying_ = true;
            retryAt_ = Now() + retryDelay_;
        }
        served_ = request;
        done_.notify_all();
        if (refused_ || (stopping && state != PrefDatabase::State::Ready)) {
            served_ = flushRequested_;
            done_.notify_all();
            stop_ = true;
            return {Next::Stop};
        }
        return {state == PrefDatabase::State::Ready ? Next::Again : Next::Failed};
    }

    const Disk disk_;
    const std::chrono::milliseconds commitDelay_;
    const std::chrono::milliseconds retryDelay_;
    const bool inline_;
    const std::function<SteadyTime()> now_;
    // Main thread only.
    mutable ValueMap values_;
    mutable prefs::StringMap<int> touched_;  // keys set or deleted before the file was read
    mutable bool merged_ = true;             // the file's values are in values_

    std::unique_ptr<PrefDatabase> database_;  // the writer's once it runs
    std::thread writer_;

    // Shared with the writer under mutex_.
    mutable std::mutex mutex_;
    std::condition_variable wake_;  // the writer waits here
    std::condition_variable done_;  // FlushAndWait waits here
    Changes dirty_;
    mutable ValueMap merge_;  // the file's values, read late, for the main thread to take in
    std::atomic<bool> mergeReady_{false};
    std::atomic<bool> fileRead_{true};
    std::string problem_;
    uint64_t changes_ = 0;         // counts every Set/Delete
    uint64_t committed_ = 0;       // every change up to this count is on disk
    uint64_t flushRequested_ = 0;  // counts flush requests
    uint64_t waitRequested_ = 0;   // the last request a FlushAndWait waits on
    uint64_t served_ = 0;          // requests up to this one had their attempt
    SteadyTime batchStart_;
    SteadyTime retryAt_;
    bool retrying_ = false;
    bool refused_ = false;
    bool stop_ = false;
};

}  // namespace

std::unique_ptr<PrefStore> PrefStore::Open(const Options& options) {
    if (options.path.empty()) return InMemory();
    auto database = std::make_unique<PrefDatabase>(options.path);
    ValueMap loaded;
    PrefDatabase::State state = database->Connect(&loaded);
    bool refused = state == PrefDatabase::State::Refused;
    auto store = std::make_unique<StoreImpl>(
        refused ? StoreImpl::Disk::Refused : StoreImpl::Disk::Writer, options);
    if (database->loaded()) store->values() = std::move(loaded);
    if (refused) store->Refuse(database->loaded(), database->Problem());
    if (!refused) store->Start(std::move(database), state == PrefDatabase::State::Ready);
    return store;
}

std::unique_ptr<PrefStore> PrefStore::InMemory() {
    return std::make_unique<StoreImpl>(StoreImpl::Disk::None);
}

PrefStore& PrefStore::Fallback() {
    static const std::unique_ptr<PrefStore> memory = PrefStore::InMemory();
    return *memory;
}

}  // namespace tw
