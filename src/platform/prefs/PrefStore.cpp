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
          now_(options.now ? options.now : [] { return SteadyClock::now(); }),
          persist_(options.persist),
          path_(options.path) {
        if (persist_) {
            link_ = std::make_shared<Link>();
            link_->store = this;
        }
    }
    ~StoreImpl() override {
        Close();
        if (!link_) return;
        // A persist may report after the store is gone (the page's last sync).
        std::lock_guard lock(link_->mutex);
        link_->store = nullptr;
    }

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
        if (Saved(target) || stop_ || refused_) return Saved(target);
        uint64_t request = ++flushRequested_;
        waitRequested_ = request;
        auto answered = [&] { return Saved(target) || served_ >= request; };
        if (inline_) {
            RunInline(lock, answered);
        } else {
            wake_.notify_one();
            done_.wait(lock, answered);
        }
        return Saved(target);
    }

    void Close() override {
        if (!database_) return;
        {
            std::unique_lock lock(mutex_);
            stop_ = true;
            // Counts as a waiting FlushAndWait, so a failed persist gets one last try.
            waitRequested_ = ++flushRequested_;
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

    bool RetryRead() override {
        if (Loaded() || disk_ != Disk::Writer) return Loaded();
        std::unique_lock lock(mutex_);
        if (stop_ || refused_) return Loaded();
        // Counts as a waiting FlushAndWait, which skips the retry delay.
        uint64_t request = ++flushRequested_;
        waitRequested_ = request;
        auto answered = [&] { return Loaded() || served_ >= request; };
        if (inline_) {
            RunInline(lock, answered);
        } else {
            wake_.notify_one();
            done_.wait(lock, answered);
        }
        return Loaded();
    }

    std::string SaveProblem() const override {
        std::lock_guard lock(mutex_);
        return problem_.empty() ? persistProblem_ : problem_;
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

    // The persist hook's way back to the store, cut when the store goes.
    struct Link {
        std::mutex mutex;
        StoreImpl* store = nullptr;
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

    // Every change up to `target` is in the file and, with a persist hook, durable.
    bool Saved(uint64_t target) const {
        return committed_ >= target && (!persist_ || durable_ >= target);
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

    // One round of the writer's work, with the lock held; the disk and the hook go without it.
    Round Work(std::unique_lock<std::mutex>& lock) {
        // Until the file is read the writer keeps retrying the read, changes or not.
        const bool reading = !fileRead_.load(std::memory_order_relaxed);
        const SteadyTime now = Now();
        if (dirty_.empty() && (!reading || stop_)) {
            const uint64_t request = flushRequested_;
            const bool persisting = PersistDue(now);
            const bool persisted = persisting && Persist(lock, request);
            if (served_ != request) {
                served_ = request;
                done_.notify_all();
            }
            if (stop_) return {Next::Stop};
            if (persisting) return {persisted ? Next::Again : Next::Failed};
            if (PersistWanted()) return {Next::Wait, persistRetryAt_};
            return {Next::Idle};
        }
        // A waiting FlushAndWait skips a retry delay; a plain Flush (which the game may
        // call often) does not, so a failing disk is not hammered.
        bool urgent =
            stop_ || waitRequested_ > served_ || (!retrying_ && flushRequested_ > served_);
        if (!urgent) {
            auto due = retrying_ || dirty_.empty() ? retryAt_ : batchStart_ + commitDelay_;
            if (now < due) {
                // Earlier commits need not wait for this one to be made durable.
                if (PersistDue(now))
                    return {Persist(lock, flushRequested_) ? Next::Again : Next::Failed};
                if (PersistWanted()) due = std::min(due, persistRetryAt_);
                return {Next::Wait, due};
            }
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
            // New data is worth a new try, whatever the last one said.
            if (persist_ && !persistInFlight_) Persist(lock, request);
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

    // Commits the hook has not yet made durable, with no call of it out.
    bool PersistWanted() const { return persist_ && !persistInFlight_ && durable_ < committed_; }

    // A failed persist waits out the retry delay, unless a FlushAndWait or Close asked since.
    bool PersistDue(SteadyTime now) const {
        if (!PersistWanted()) return false;
        return persistProblem_.empty() || now >= persistRetryAt_ ||
               (waitRequested_ > served_ && waitRequested_ > persistServed_);
    }

    // Hands what is committed to the hook; false when it has already reported a failure.
    bool Persist(std::unique_lock<std::mutex>& lock, uint64_t request) {
        const uint64_t call = ++persistCall_, seq = committed_;
        persistInFlight_ = true;
        persistServed_ = request;
        lock.unlock();
        persist_([link = link_, call, seq](bool ok, std::string why) {
            std::lock_guard guard(link->mutex);
            if (link->store) link->store->Persisted(call, seq, ok, std::move(why));
        });
        lock.lock();
        return persistInFlight_ || persistProblem_.empty();
    }

    // Any thread: the hook's outcome for call number `call`, which covers changes up to `seq`.
    void Persisted(uint64_t call, uint64_t seq, bool ok, std::string why) {
        std::string line;
        {
            std::lock_guard lock(mutex_);
            if (!persistInFlight_ || call != persistCall_) return;  // a second report
            persistInFlight_ = false;
            if (ok) {
                durable_ = std::max(durable_, seq);
                if (!persistProblem_.empty()) line = "prefs: saving to " + path_ + " works again";
                persistProblem_.clear();
            } else {
                if (why.empty()) why = "the save file cannot be written";
                // One line per kind of trouble, not one per retry.
                if (why != persistProblem_)
                    line = "prefs: cannot make " + path_ + " durable (" + why +
                           "); the changes stay in memory and in the file, retrying";
                persistProblem_ = std::move(why);
                persistRetryAt_ = Now() + retryDelay_;
            }
        }
        wake_.notify_one();
        if (line.empty()) return;
        if (ok)
            Debug::Log(line);
        else
            Debug::LogError(line);
    }

    const Disk disk_;
    const std::chrono::milliseconds commitDelay_;
    const std::chrono::milliseconds retryDelay_;
    const bool inline_;
    const std::function<SteadyTime()> now_;
    const std::function<void(PersistDone)> persist_;
    const std::string path_;
    std::shared_ptr<Link> link_;  // only with a persist hook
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
    uint64_t committed_ = 0;       // every change up to this count is in the file
    uint64_t flushRequested_ = 0;  // counts flush requests
    uint64_t waitRequested_ = 0;   // the last request a FlushAndWait (or Close) waits on
    uint64_t served_ = 0;          // requests up to this one had their attempt
    SteadyTime batchStart_;
    SteadyTime retryAt_;
    bool retrying_ = false;
    bool refused_ = false;
    bool stop_ = false;

    // The persist hook's state, under mutex_ too.
    uint64_t durable_ = 0;        // every change up to this count is durable
    uint64_t persistCall_ = 0;    // counts calls of the hook
    uint64_t persistServed_ = 0;  // the flush request the last call went out for
    bool persistInFlight_ = false;
    std::string persistProblem_;  // the last outcome's reason; empty when it was ok
    SteadyTime persistRetryAt_;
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
