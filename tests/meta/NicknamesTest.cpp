/*
 * Covers the rivals' nickname table and the draw from it: loading and filtering the JSON, seven
 * names per call, shortening for display, and the fallback for an unusable table. The generator
 * keeps its table in static state; tests replace it with InstallForTests(), and passing nullopt
 * makes the next use load from disk again. Names come from the global random source, which the
 * set-up seeds with 7 so that a separate Random(7) can replay the draws.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/Game.h"
#include "meta/NicknamesGenerator.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "support/LogCapture.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

// Restates the display rule apart from the generator, so that the fallback test can match a drawn,
// shortened name with its full table entry.
std::string Shown(const std::string& name) {
    return name.size() > 9 ? name.substr(0, 9) + ".." : name;
}

// "n0", "n1", ...: the drawn name tells the index.
std::vector<std::string> Numbered(size_t count) {
    std::vector<std::string> table;
    for (size_t i = 0; i < count; ++i) table.push_back("n" + std::to_string(i));
    return table;
}

class NicknamesTest : public ::testing::Test {
protected:
    void SetUp() override { Random::Global().Seed(7); }
    void TearDown() override { NicknamesGenerator::InstallForTests(std::nullopt); }
};

TEST_F(NicknamesTest, TheShippedTableHoldsShortFriendlyNames) {
    test::LogCapture log;
    std::vector<std::string> nicks = NicknamesGenerator::Load(Assets(TW_ASSETS_DIR));
    EXPECT_EQ(log.Errors(), std::vector<std::string>{});
    // The size the generator expects: a smaller table is reported as "not 958" and drawn from as
    // far as it goes.
    ASSERT_EQ(nicks.size(), 958u);
    for (const std::string& n : nicks) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(n.size() >= 1 && n.size() <= 16);
        EXPECT_TRUE(std::all_of(n.begin(), n.end(), [](char c) { return c >= 0x20 && c < 0x7f; }));
        // One to three words, one space apart.
        EXPECT_TRUE(n.front() != ' ' && n.back() != ' ' && n.find("  ") == std::string::npos);
        EXPECT_LE(std::count(n.begin(), n.end(), ' '), 2);
    }
    // The shipped names must include one of exactly nine characters and one longer, so both sides
    // of the display cut occur in real data.
    auto sized = [&](auto pred) { return std::any_of(nicks.begin(), nicks.end(), pred); };
    EXPECT_TRUE(sized([](const std::string& n) { return n.size() == 9; }));
    EXPECT_TRUE(sized([](const std::string& n) { return n.size() > 9; }));

    // Without a game root the generator finds the same folder as the game does.
    EXPECT_EQ(NicknamesGenerator::Nicks(), nicks);
}

TEST_F(NicknamesTest, EachNameIsAnIndexBelow957FromTheGameRandomSource) {
    NicknamesGenerator::InstallForTests(Numbered(958));
    Random expected(7);
    std::vector<std::string> names = NicknamesGenerator::GetSevenRandomNames();
    ASSERT_EQ(names.size(), 7u);
    // The upper bound is exclusive, so the indexes run from 0 to 956 and the last of the 958
    // entries is never picked.
    for (const std::string& name : names)
        EXPECT_EQ(name, "n" + std::to_string(expected.Range(0, 957)));
    // Exactly seven draws: what the ladder draws next is unchanged.
    EXPECT_EQ(Random::Global().NextU64(), expected.NextU64());

    Random::Global().Seed(7);
    // Seeding again gives the same seven names, so a draw depends on nothing but the table and the
    // random source.
    EXPECT_EQ(NicknamesGenerator::GetSevenRandomNames(), names);
}

TEST_F(NicknamesTest, EveryEntryButTheLastComesUp) {
    NicknamesGenerator::InstallForTests(Numbered(958));
    std::set<std::string> drawn;
    // 21000 draws over 957 names make about 22 for each, so a name missed by chance is very
    // unlikely, and the fixed seed makes the outcome repeatable.
    for (int i = 0; i < 3000; ++i)
        for (const std::string& name : NicknamesGenerator::GetSevenRandomNames())
            drawn.insert(name);
    EXPECT_EQ(drawn.count("n957"), 0u);
    EXPECT_EQ(drawn.size(), 957u);
}

// The cut counts characters, not words: the ninth character of "Sprinkle Snail" is the space, and
// it stays in front of the dots.
TEST_F(NicknamesTest, LongNamesAreCutToNineAndTwoDots) {
    struct Case {
        std::string name, shown;
    } cases[] = {
        {"Pod", "Pod"},
        {"Persimmon", "Persimmon"},
        {"Quesadilla", "Quesadill.."},
        {"Sprinkle Snail", "Sprinkle .."},
        {"Daring Dumpling!", "Daring Du.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One entry: every draw is it, seven times over.
        NicknamesGenerator::InstallForTests(std::vector<std::string>{c.name});
        EXPECT_EQ(NicknamesGenerator::GetSevenRandomNames(), std::vector<std::string>(7, c.shown));
    }
}

TEST_F(NicknamesTest, ABadTableFallsBackWithoutCrashing) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    fs::path root = fs::temp_directory_path() / ("tw-nicknames-" + std::to_string(::getpid()));
    fs::create_directories(root / "settings");
    // The index in a message is the place in the file's list, not among the names kept: "Seventeen
    // letters", with 17 characters, is reported as names[6] although entries before it were
    // dropped.
    struct Case {
        const char* label;
        std::optional<std::string> file;  // nullopt: no file at all
        std::vector<std::string> nicks;   // empty: the built-in names
        std::string logged;
    } cases[] = {
        {"missing", std::nullopt, {}, "Cannot read"},
        {"malformed", R"({"names": ["Otter",)", {}, "malformed JSON"},
        {"a bare list", R"(["Otter"])", {}, "expected an object"},
        {"names not a list", R"({"names": "Otter"})", {}, "expected an object"},
        {"empty", R"({"names": []})", {}, "built-in"},
        {"short",
         R"({"names": ["Otter", "Kazoo", "Mole"]})",
         {"Otter", "Kazoo", "Mole"},
         "3 usable nicknames, not 958; the rivals are drawn from the first 3"},
        {"bad entries",
         R"({"names": ["Otter", "", "  ", 42, "Caf\u00e9", "Tab\there", "Seventeen letters", "Mole"]})",
         {"Otter", "Mole"},
         "names[6]: longer than 16 characters; dropped"},
        {"only bad entries", R"({"names": ["Caf\u00e9"]})", {}, "names[0]: not printable ASCII"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove(root / "settings" / "Nicknames.json");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything loads it.
        if (c.file) std::ofstream(root / "settings" / "Nicknames.json") << *c.file;
        test::LogCapture log;
        Engine engine{std::make_shared<Assets>(root)};
        engine.CreateGameObject("Game")->AddComponent<Game>();
        // Cleared once the Game object exists, so the draw below loads afresh, from this case's
        // folder and not the shipped one.
        NicknamesGenerator::InstallForTests(std::nullopt);

        std::vector<std::string> names = NicknamesGenerator::GetSevenRandomNames();
        const std::vector<std::string>& nicks = NicknamesGenerator::Nicks();
        if (c.nicks.empty()) {
            EXPECT_FALSE(nicks.empty());
            EXPECT_TRUE(log.Contains("built-in"));
        } else {
            EXPECT_EQ(nicks, c.nicks);
        }
        EXPECT_TRUE(log.Contains(c.logged));
        // Tables with two or three names still give seven, so repeats are normal here.
        ASSERT_EQ(names.size(), 7u);
        for (const std::string& name : names)
            EXPECT_TRUE(std::any_of(nicks.begin(), nicks.end(), [&](const std::string& n) {
                return Shown(n) == name;
            })) << name;
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace tw
