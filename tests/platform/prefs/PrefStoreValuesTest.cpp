#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/prefs/PrefStore.h"
#include "platform/prefs/PrefTestSupport.h"
#include "support/LogCapture.h"

namespace tw {
namespace {

using test::TempDir;

struct Entry {
    std::string key;
    std::variant<int, std::string> value;
};

// Awkward keys and values on purpose: each must come back exactly as it went in.
const std::vector<Entry>& Entries() {
    static const std::vector<Entry> entries = {
        {"coins", 42},
        {"min", INT_MIN},
        {"max", INT_MAX},
        {"zero", 0},
        {"name", std::string("Tumble")},
        {"empty", std::string()},
        {"digits", std::string("0123")},
        {"ключ 🎮", std::string("значение ✓ ü")},
        {"it's \"quoted\"", std::string("'); DROP TABLE prefs; --")},
        {std::string("nul\0key", 7), std::string("a\0b", 3)},
    };
    return entries;
}

void WriteAll(PrefStore& store) {
    for (const Entry& e : Entries()) {
        if (const int* v = std::get_if<int>(&e.value))
            store.SetInt(e.key, *v);
        else
            store.SetString(e.key, std::get<std::string>(e.value));
    }
    store.SetInt("switched", 3);
    store.SetString("switched", "now text");
    store.SetInt("gone", 1);
    store.DeleteKey("gone");
    store.DeleteKey("again");
    store.SetInt("again", 5);
}

void ExpectAll(const PrefStore& store) {
    for (const Entry& e : Entries()) {
        SCOPED_TRACE(e.key);
        EXPECT_TRUE(store.HasKey(e.key));
        if (const int* v = std::get_if<int>(&e.value)) {
            EXPECT_EQ(store.GetInt(e.key, -1), *v);
            EXPECT_EQ(store.GetString(e.key, "fallback"), "fallback");
        } else {
            EXPECT_EQ(store.GetString(e.key, "fallback"), std::get<std::string>(e.value));
            EXPECT_EQ(store.GetInt(e.key, -7), -7);
        }
    }
    EXPECT_EQ(store.GetString("switched"), "now text");
    EXPECT_EQ(store.GetInt("switched", -1), -1);
    EXPECT_FALSE(store.HasKey("gone"));
    EXPECT_EQ(store.GetInt("gone", 9), 9);
    EXPECT_EQ(store.GetInt("again"), 5);
    EXPECT_FALSE(store.HasKey("never set"));
    EXPECT_EQ(store.GetString("never set", "d"), "d");
}

TEST(PrefStoreValues, MemoryOnlyStoresKeepValues) {
    const std::vector<std::function<std::unique_ptr<PrefStore>()>> makers = {
        [] { return PrefStore::InMemory(); },
        [] { return PrefStore::Open({}); },
    };
    for (const auto& make : makers) {
        auto store = make();
        WriteAll(*store);
        ExpectAll(*store);
        EXPECT_TRUE(store->FlushAndWait());
        store->Close();
        ExpectAll(*store);
    }
}

TEST(PrefStoreValues, ValuesSurviveReopen) {
    TempDir dir;
    // A folder that does not exist yet: Open makes it.
    PrefStore::Options options{.path = (dir / "save/slot1/prefs.db").string()};
    test::LogCapture log;

    auto store = PrefStore::Open(options);
    WriteAll(*store);
    ExpectAll(*store);
    store->Close();  // the final flush alone must save everything
    ExpectAll(*store);
    store.reset();

    store = PrefStore::Open(options);
    ExpectAll(*store);
    // Change keys that so far exist only in the file.
    store->DeleteKey("coins");
    store->SetString("name", "Wick");
    store->SetInt("digits", 7);
    store.reset();

    store = PrefStore::Open(options);
    EXPECT_FALSE(store->HasKey("coins"));
    EXPECT_EQ(store->GetString("name"), "Wick");
    EXPECT_EQ(store->GetInt("digits"), 7);
    EXPECT_EQ(store->GetString("ключ 🎮"), "значение ✓ ü");
    EXPECT_TRUE(log.Errors().empty());
}

TEST(PlayerPrefs, UsesTheInstalledStoreElseAMemoryOne) {
    ASSERT_FALSE(PrefStore::Installed());
    PlayerPrefs::SetInt("fallback", 1);
    EXPECT_EQ(PlayerPrefs::GetInt("fallback"), 1);

    auto store = PrefStore::InMemory();
    PrefStore::Install(store.get());
    EXPECT_TRUE(PrefStore::Installed());
    EXPECT_EQ(&PrefStore::Current(), store.get());
    PlayerPrefs::SetString("hero", "Wick");
    PlayerPrefs::SetInt("level", 3);
    PlayerPrefs::DeleteKey("level");
    PlayerPrefs::Save();
    EXPECT_EQ(store->GetString("hero"), "Wick");
    EXPECT_FALSE(store->HasKey("level"));
    EXPECT_FALSE(PlayerPrefs::HasKey("fallback"));

    PrefStore::Install(nullptr);
    EXPECT_FALSE(PrefStore::Installed());
    EXPECT_FALSE(PlayerPrefs::HasKey("hero"));
    EXPECT_EQ(PlayerPrefs::GetInt("fallback"), 1);
}

}  // namespace
}  // namespace tw
