/*
 * Checks that a store wrapped around another hands it each PrefStore call with the same arguments
 * and brings back its answer, and that a store built around nothing holds values itself. A
 * recording store stands inside: every override writes one line into a shared log, then returns a
 * fixed answer. The first test walks a table that pairs each expected line with the call that
 * should cause it, emptying the log between cases. The second needs no recorder and reads back
 * what it wrote.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/prefs/PrefStore.h"
#include "support/ForwardingStore.h"

namespace tw {
namespace {

using Entries = std::vector<std::pair<std::string, PrefStore::Value>>;

// Names each call it gets with its arguments, and answers what the base class's defaults do not.
class CallLog final : public PrefStore {
public:
    // Mutable because the const members log their calls too, through a const Note.
    mutable std::vector<std::string> calls;

    bool HasKey(std::string_view k) const override {
        Note("HasKey " + std::string(k));
        return true;
    }
    int GetInt(std::string_view k, int d) const override {
        Note("GetInt " + std::string(k) + " " + std::to_string(d));
        return 41;
    }
    std::string GetString(std::string_view k, std::string_view d) const override {
        Note("GetString " + std::string(k) + " " + std::string(d));
        return "inner";
    }
    void SetInt(std::string_view k, int v) override {
        Note("SetInt " + std::string(k) + " " + std::to_string(v));
    }
    void SetString(std::string_view k, std::string_view v) override {
        Note("SetString " + std::string(k) + " " + std::string(v));
    }
    void DeleteKey(std::string_view k) override { Note("DeleteKey " + std::string(k)); }
    void Flush() override { Note("Flush"); }
    bool FlushAndWait() override {
        Note("FlushAndWait");
        return false;
    }
    void Close() override { Note("Close"); }
    void Pump() override { Note("Pump"); }
    bool Loaded() const override {
        Note("Loaded");
        return false;
    }
    bool RetryRead() override {
        Note("RetryRead");
        return false;
    }
    std::string SaveProblem() const override {
        Note("SaveProblem");
        return "the disk is full";
    }
    std::vector<std::pair<std::string, Value>> Entries() const override {
        Note("Entries");
        return {{"Coins", 7}};
    }

private:
    void Note(std::string call) const { calls.push_back(std::move(call)); }
};

TEST(ForwardingStoreTest, EveryMemberReachesTheInnerStoreWithItsArgumentsAndAnswer) {
    CallLog inner;
    test::ForwardingStore store(inner);
    // The calls go through the base type, so a member the wrapper failed to override would run
    // PrefStore's own version and leave the log empty.
    PrefStore& base = store;
    struct Case {
        const char* call;
        // Makes the call and checks the answer; the arguments are checked afterwards by comparing
        // the logged line with `call`.
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"HasKey k", [&] { EXPECT_TRUE(base.HasKey("k")); }},
        {"GetInt k 3", [&] { EXPECT_EQ(base.GetInt("k", 3), 41); }},
        {"GetString k d", [&] { EXPECT_EQ(base.GetString("k", "d"), "inner"); }},
        {"SetInt k 5", [&] { base.SetInt("k", 5); }},
        {"SetString k v", [&] { base.SetString("k", "v"); }},
        {"DeleteKey k", [&] { base.DeleteKey("k"); }},
        {"Flush", [&] { base.Flush(); }},
        {"FlushAndWait", [&] { EXPECT_FALSE(base.FlushAndWait()); }},
        {"Close", [&] { base.Close(); }},
        {"Pump", [&] { base.Pump(); }},
        {"Loaded", [&] { EXPECT_FALSE(base.Loaded()); }},
        {"RetryRead", [&] { EXPECT_FALSE(base.RetryRead()); }},
        {"SaveProblem", [&] { EXPECT_EQ(base.SaveProblem(), "the disk is full"); }},
        {"Entries",
         [&] {
             // The extra parentheses keep the commas inside the braces from splitting the macro's
             // arguments.
             EXPECT_EQ(base.Entries(), (Entries{{"Coins", 7}}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        inner.calls.clear();
        c.run();
        // Compares the whole log, so a call that is forwarded twice, or that reaches a second
        // member as well, fails just like one that never arrives. For "GetInt k 3" the log must be
        // exactly that one line.
        EXPECT_EQ(inner.calls, std::vector<std::string>{c.call});
    }
}

// Name is set and then deleted, so Coins alone may remain in Entries. FlushAndWait must answer
// true even though there is no file to write.
TEST(ForwardingStoreTest, WithoutAnInnerStoreItKeepsValuesInMemory) {
    test::ForwardingStore store;
    store.SetInt("Coins", 7);
    store.SetString("Name", "Ada");
    store.DeleteKey("Name");
    EXPECT_EQ(store.GetInt("Coins", 0), 7);
    EXPECT_FALSE(store.HasKey("Name"));
    EXPECT_TRUE(store.FlushAndWait());
    EXPECT_EQ(store.Entries(), (Entries{{"Coins", 7}}));
}

}  // namespace
}  // namespace tw
