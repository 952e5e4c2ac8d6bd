#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/prefs/PrefStore.h"
#include "platform/prefs/PrefTestSupport.h"
#include "support/LogCapture.h"

namespace tw {
namespace {

using namespace std::chrono_literals;
using Entries = std::vector<std::pair<std::string, PrefStore::Value>>;

constexpr auto kCommitDelay = 5ms;
constexpr auto kRetryDelay = 50ms;
const std::string kFull = "the browser's storage is full";

// A persist hook in the test's hands, as the browser's sync is: each call waits until the test
// reports its outcome, unless `answer` tells it to report at once. The writer thread calls it.
class Hook {
public:
    std::optional<std::pair<bool, std::string>> answer;

    std::function<void(PrefStore::PersistDone)> Function() {
        return [this](PrefStore::PersistDone done) {
            std::unique_lock lock(mutex_);
            ++calls_;
            if (!answer) return waiting_.push_back(std::move(done));
            auto [ok, why] = *answer;
            lock.unlock();
            done(ok, why);
        };
    }

    int Calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    // The oldest waiting call's way to report.
    PrefStore::PersistDone Take() {
        std::lock_guard lock(mutex_);
        if (waiting_.empty()) {
            ADD_FAILURE() << "no persist call is waiting";
            return [](bool, std::string) {};
        }
        PrefStore::PersistDone done = std::move(waiting_.front());
        waiting_.pop_front();
        return done;
    }
    void Report(bool ok, const std::string& why = "") { Take()(ok, why); }

private:
    mutable std::mutex mutex_;
    int calls_ = 0;
    std::deque<PrefStore::PersistDone> waiting_;
};

class PrefPersistTest : public test::WriterTest {
protected:
    std::unique_ptr<PrefStore> Open(Hook& hook) {
        return OpenStore({.path = db_.string(),
                          .commitDelay = kCommitDelay,
                          .retryDelay = kRetryDelay,
                          .persist = hook.Function()});
    }
    std::string Committed(const std::string& key) {
        return test::RawDb(db_).One("SELECT value FROM prefs WHERE key = '" + key + "'");
    }

    test::TempDir dir_;
    test::fs::path db_ = dir_ / "prefs.db";
    test::LogCapture log_;
};

TEST_P(PrefPersistTest, CommitIsPendingUntilTheHookReportsItDurable) {
    Hook hook;
    auto store = Open(hook);
    store->SetInt("Coins", 7);
    Pass(*store, kCommitDelay);
    ASSERT_TRUE(Eventually(*store, [&] { return hook.Calls() == 1; }));
    EXPECT_EQ(Committed("Coins"), "7");  // only its durability waits
    EXPECT_FALSE(store->FlushAndWait());
    EXPECT_EQ(hook.Calls(), 1);           // one call out at a time
    EXPECT_EQ(store->SaveProblem(), "");  // waiting is no trouble

    // A change committed meanwhile gets its own call once the first one has reported.
    store->SetInt("Coins", 8);
    Pass(*store, kCommitDelay);
    ASSERT_TRUE(Eventually(*store, [&] { return Committed("Coins") == "8"; }));
    EXPECT_EQ(hook.Calls(), 1);
    hook.Report(true);
    EXPECT_FALSE(store->FlushAndWait());
    ASSERT_TRUE(Eventually(*store, [&] { return hook.Calls() == 2; }));
    hook.Report(true);
    EXPECT_TRUE(store->FlushAndWait());
    EXPECT_EQ(hook.Calls(), 2);
    EXPECT_EQ(store->SaveProblem(), "");
    EXPECT_TRUE(log_.Errors().empty());
}

TEST_P(PrefPersistTest, FailureIsTheSaveProblemUntilALaterPersistWorks) {
    // Early enough that a commit delay more is still within the retry delay.
    constexpr auto kEarly = kRetryDelay - kCommitDelay - 1ms;
    struct Case {
        const char* name;
        std::function<void(PrefStore&)> retry;
    };
    const Case cases[] = {
        {"after the retry delay", [&](PrefStore& store) { Pass(store, kRetryDelay - kEarly); }},
        {"with the next commit, before the delay",
         [&](PrefStore& store) {
             store.SetInt("Coins", 1957);
             Pass(store, kCommitDelay);
         }},
        {"on FlushAndWait, before the delay",
         [&](PrefStore& store) { EXPECT_FALSE(store.FlushAndWait()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        db_ = dir / "prefs.db";
        log_.Clear();
        Hook hook;
        auto store = Open(hook);
        store->SetInt("Coins", 1907);
        EXPECT_FALSE(store->FlushAndWait());
        ASSERT_EQ(hook.Calls(), 1);
        hook.Report(false, kFull);
        EXPECT_EQ(store->SaveProblem(), kFull);
        ASSERT_EQ(log_.Errors().size(), 1u);
        EXPECT_NE(log_.Errors()[0].find(kFull), std::string::npos) << log_.Errors()[0];

        Pass(*store, kEarly);
        EXPECT_EQ(hook.Calls(), 1);
        c.retry(*store);
        ASSERT_TRUE(Eventually(*store, [&] { return hook.Calls() == 2; }));
        EXPECT_EQ(store->SaveProblem(), kFull);  // until the outcome comes
        hook.Report(true);
        EXPECT_EQ(store->SaveProblem(), "");
        EXPECT_TRUE(store->FlushAndWait());
        EXPECT_EQ(hook.Calls(), 2);
        store.reset();
        EXPECT_EQ(log_.Errors().size(), 1u);  // one line for the trouble, not one per retry
    }
}

TEST_P(PrefPersistTest, FailingPersistLosesNothingInMemoryOrInTheFile) {
    Hook hook;
    hook.answer = {false, kFull};
    auto store = Open(hook);
    store->SetInt("Coins", 1907);
    store->SetString("Name", "Ada");
    EXPECT_FALSE(store->FlushAndWait());
    EXPECT_EQ(store->SaveProblem(), kFull);
    store->DeleteKey("Name");
    store->SetInt("CurrentLevel", 12);
    EXPECT_FALSE(store->FlushAndWait());
    EXPECT_FALSE(store->FlushAndWait());
    const Entries expected = {{"Coins", 1907}, {"CurrentLevel", 12}};
    EXPECT_EQ(store->Entries(), expected);
    store->Close();  // its last save tries the hook once more
    EXPECT_EQ(hook.Calls(), 4);
    EXPECT_EQ(store->Entries(), expected);
    EXPECT_EQ(log_.Errors().size(), 1u);
    store.reset();

    EXPECT_EQ(PrefStore::Open({.path = db_.string()})->Entries(), expected);
}

TEST_P(PrefPersistTest, ASecondReportAndOneAfterTheStoreIsGoneAreIgnored) {
    Hook hook;
    auto store = Open(hook);
    store->SetInt("Coins", 1907);
    EXPECT_FALSE(store->FlushAndWait());
    PrefStore::PersistDone done = hook.Take();
    done(false, kFull);
    done(true, "");
    EXPECT_EQ(store->SaveProblem(), kFull);

    store->SetInt("Coins", 1957);
    store.reset();
    ASSERT_EQ(hook.Calls(), 2);
    hook.Report(true);  // the page's last sync, reporting after the store has gone
}

INSTANTIATE_TEST_SUITE_P(Writers, PrefPersistTest, test::EachWriter(), test::WriterName);

}  // namespace
}  // namespace tw
