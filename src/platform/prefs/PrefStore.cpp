#include "platform/prefs/PrefStore.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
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

class StoreImpl final : public PrefStore {
public:
    enum class Disk { None, Refused, Writer };

    explicit StoreImpl(Disk disk, const Options& options = {})
        : disk_(disk), commitDelay_(options.commitDelay), retryDelay_(options.retryDelay) {}
    ~StoreImpl() override { Close(); }

    void Start(std::unique_ptr<PrefDatabase> database, bool available) {
        database_ = std::move(database);
        // A file unusable at open waits out a retry delay like a failed commit.
        retrying_ = !available;
        retryAt_ = SteadyClock::now() + retryDelay_;
        writer_ = std::thread([this] { WriterLoop(); });
    }

    ValueMap& values() { return values_; }

    bool HasKey(std::string_view key) const override { return values_.contains(key); }

    int GetInt(std::string_view key, int defaultValue) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return defaultValue;
        const int* v = std::get_if<int>(&it->second);
        return v ? *v : defaultValue;
    }

    std::string GetString(std::string_view key, std::string_view defaultValue) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return std::string(defaultValue);
        const std::string* v = std::get_if<std::string>(&it->second);
        return v ? *v : std::string(defaultValue);
    }

    void SetInt(std::string_view key, int value) override {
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
        auto it = values_.find(key);
        if (it == values_.end()) return;
        values_.erase(it);
        Record(key, [](std::optional<Value>& slot) { slot.reset(); });
    }

    void Flush() override {
        if (disk_ != Disk::Writer) return;
        bool wake;
        {
            std::lock_guard lock(mutex_);
            // An in-flight batch already holds everything set so far.
            wake = !stop_ && !dirty_.empty();
            if (wake) ++flushRequested_;
        }
        if (wake) wake_.notify_one();
    }

    bool FlushAndWait() override {
        if (disk_ == Disk::None) return true;
        if (disk_ == Disk::Refused) return false;
        std::unique_lock lock(mutex_);
        uint64_t target = changes_;
        if (committed_ >= target || stop_ || refused_) return committed_ >= target;
        uint64_t request = ++flushRequested_;
        waitRequested_ = request;
        wake_.notify_one();
        done_.wait(lock, [&] { return committed_ >= target || served_ >= request; });
        return committed_ >= target;
    }

    void Close() override {
        if (!writer_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        writer_.join();
        if (!dirty_.empty()) {
            Debug::LogError("prefs: " + std::to_string(dirty_.size()) + " changed keys could not " +
                            "be saved to " + database_->path());
        }
        database_.reset();
    }

private:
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
                    batchStart_ = SteadyClock::now();
                    wake = true;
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
            if (dirty_.empty()) {
                if (served_ != flushRequested_) {
                    served_ = flushRequested_;
                    done_.notify_all();
                }
                if (stop_) return;
                wake_.wait(lock);
                continue;
            }
            // A waiting FlushAndWait skips a retry delay; a plain Flush (which the game may
            // call often) does not, so a failing disk is not hammered.
            bool urgent =
                stop_ || waitRequested_ > served_ || (!retrying_ && flushRequested_ > served_);
            if (!urgent) {
                auto due = retrying_ ? retryAt_ : batchStart_ + commitDelay_;
                if (SteadyClock::now() < due) {
                    wake_.wait_until(lock, due);
                    continue;
                }
            }

            Changes batch;
            batch.swap(dirty_);
            uint64_t seq = changes_;
            uint64_t request = flushRequested_;
            bool stopping = stop_;
            lock.unlock();
            PrefDatabase::State state = database_->Commit(batch);
            lock.lock();

            if (state == PrefDatabase::State::Ready) {
                committed_ = seq;
                retrying_ = false;
            } else if (state == PrefDatabase::State::Refused) {
                refused_ = true;
                dirty_.clear();
            } else {
                // Values set while this batch was out are newer and win.
                dirty_.merge(batch);
                retrying_ = true;
                retryAt_ = SteadyClock::now() + retryDelay_;
            }
            served_ = request;
            done_.notify_all();
            if (refused_ || (stopping && state != PrefDatabase::State::Ready)) {
                served_ = flushRequested_;
                done_.notify_all();
                stop_ = true;
                return;
            }
        }
    }

    const Disk disk_;
    const std::chrono::milliseconds commitDelay_;
    const std::chrono::milliseconds retryDelay_;
    ValueMap values_;  // main thread only

    std::unique_ptr<PrefDatabase> database_;  // the writer's once it runs
    std::thread writer_;

    // Shared with the writer under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;  // the writer waits here
    std::condition_variable done_;  // FlushAndWait waits here
    Changes dirty_;
    uint64_t changes_ = 0;         // counts every Set/Delete
    uint64_t committed_ = 0;       // every change up to this count is on disk
    uint64_t flushRequested_ = 0;  // counts flush requests
    uint64_t waitRequested_ = 0;   // the last request a FlushAndWait waits on
    uint64_t served_ = 0;          // requests up to this one had their attempt
    SteadyClock::time_point batchStart_;
    SteadyClock::time_point retryAt_;
    bool retrying_ = false;
    bool refused_ = false;
    bool stop_ = false;
};

std::atomic<PrefStore*> gInstalled{nullptr};

}  // namespace

std::unique_ptr<PrefStore> PrefStore::Open(const Options& options) {
    if (options.path.empty()) return InMemory();
    auto database = std::make_unique<PrefDatabase>(options.path);
    ValueMap loaded;
    PrefDatabase::State state = database->Connect(&loaded);
    bool refused = state == PrefDatabase::State::Refused;
    auto store = std::make_unique<StoreImpl>(
        refused ? StoreImpl::Disk::Refused : StoreImpl::Disk::Writer, options);
    store->values() = std::move(loaded);
    if (!refused) store->Start(std::move(database), state == PrefDatabase::State::Ready);
    return store;
}

std::unique_ptr<PrefStore> PrefStore::InMemory() {
    return std::make_unique<StoreImpl>(StoreImpl::Disk::None);
}

void PlayerPrefs::Install(PrefStore* store) {
    gInstalled.store(store);
}

bool PlayerPrefs::Installed() {
    return gInstalled.load() != nullptr;
}

PrefStore& PlayerPrefs::Store() {
    if (PrefStore* store = gInstalled.load()) return *store;
    static const std::unique_ptr<PrefStore> fallback = PrefStore::InMemory();
    return *fallback;
}

}  // namespace tw
