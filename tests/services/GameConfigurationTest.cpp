/*
 * Checks the settings object against tables written by hand: what it holds when built, which
 * remote key fills which field, and how a JSON file replaces its defaults. Snapshot turns the
 * fields into one JSON object and ExpectSame compares that with an expected table, so a test can
 * change the object in one way and then look at all of its fields together. The file tests write a
 * Config.json into a temporary folder and load it through Assets. Their log capture must exist
 * before the load, since the error lines are part of what is checked.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine/Assets.h"
#include "settings/GameConfiguration.h"
#include "support/LogCapture.h"

namespace tw {
namespace {

using nlohmann::json;

// What a fresh settings object holds, written out independently of the code's table.
const json kConstructionDefaults = {
    {"shopEnabled", true},
    {"videoAdsEnabled", true},
    {"videoAd_minDelaySecs", 15.0},
    {"levelCompexity_default", 30},
    {"stuffToBuyPriceList", "50,150,500,1000,2000,4000,10000,20000,50000,100000"},
    {"levelCompexity_tries1", 1},
    {"levelCompexity_delta1", 10},
    {"levelCompexity_tries2", 2},
    {"levelCompexity_delta2", 2},
    {"levelCompexity_tries3", 3},
    {"levelCompexity_delta3", -10},
    {"levelCompexity_tries4", 4},
    {"levelCompexity_delta4", -20},
    {"levelCompexity_lastSessionDelayMins", 15},
    {"levelCompexity_lastSessionAfterDelayDelta", -30},
    {"ratingEventEnabled", false},
    {"ratingEventMinLevel", 5},
    {"minBotTargetRating", 25},
    {"isFirstPlayVideoAdEnabled", true},
    {"firstPlayVideoAdPlacementId", "FirstPlay30sVideo"},
    {"longLevelVideoAdPlacementId", "Level30sVideo"},
    {"shortLevelVideoAdPlacementId", "Level5sVideo"},
    {"sessionResetDelayMins", 5.0},
    {"videoAdCyclePeriod", 3},
    {"rewardedVideoCyclePeriod", 5},
    {"playStoreID", "com.quillfern.tumblewick"},
    {"appStoreID", "1543827096"},
    {"estimatedCPV", 0.004},
    {"configVersion", "0"},
};

// Each row holds its pointer to member in a variant, and visit picks the real type, so a bool
// stays a JSON boolean, an int an integer and a string a text. The result is keyed by the field's
// name, not by its remote key.
json Snapshot(const GameConfiguration& c) {
    json out = json::object();
    for (const auto& s : GameConfiguration::Settings())
        std::visit([&](auto m) { out[s.field] = c.*m; }, s.member);
    return out;
}

// Walks the expected keys only, so an extra field in the actual object goes unnoticed here; a
// caller that minds must check the size as well. The ASSERT leaves this helper at the first
// missing key, but the calling test goes on. Numbers written with a fraction get a tolerance, the
// rest must match exactly.
void ExpectSame(const json& actual, const json& expected) {
    for (auto& [k, v] : expected.items()) {
        ASSERT_TRUE(actual.contains(k)) << k;
        if (v.is_number_float())
            EXPECT_NEAR(actual[k].get<double>(), v.get<double>(), 1e-6) << k;
        else
            EXPECT_EQ(actual[k], v) << k;
    }
}

TEST(GameConfigurationTest, ConstructionDefaultsAndAccessors) {
    GameConfiguration c;
    json snap = Snapshot(c);
    // ExpectSame would not see a field that is missing from the expected table, so the count
    // catches one added to the settings but not here.
    EXPECT_EQ(snap.size(), 29u);
    ExpectSame(snap, kConstructionDefaults);
    EXPECT_FALSE(c.RatingEventEnabled());
    EXPECT_EQ(c.VideoAd_minDelaySecs(), 15.0f);
    EXPECT_EQ(c.PlayStoreID(), "com.quillfern.tumblewick");
    // The price list splits into ten prices, 50 first and 100000 last.
    std::vector<int> prices;
    std::stringstream list(c.StuffToBuyPriceList());
    // The last price has no comma after it and getline still returns it, so nine commas give ten
    // prices. A piece that is not a number makes stoi throw, which fails the test.
    for (std::string piece; std::getline(list, piece, ',');) prices.push_back(std::stoi(piece));
    ASSERT_EQ(prices.size(), 10u);
    EXPECT_EQ(prices.front(), 50);
    EXPECT_EQ(prices.back(), 100000);
}

TEST(GameConfigurationTest, RemoteValuesLandInTheirFieldsAndLeaveTheRestAlone) {
    GameConfiguration c;
    // The arguments go by position, so the integers all differ: two neighbours swapped, such as 21
    // and 22, would show up in the wrong fields. Each boolean is the opposite of its default, so
    // one that is not written shows too. The 0.0f must be stored as a real zero.
    c.SetRemoteConfigValues("7", 0.5, false, 1.5f, 11, 12, 13, true, 14, 21, 22, 23, 24, 25, 26, 27,
                            28, 29, 30, 31, "1,2,3", 0.0f, false, false);
    json expected = {
        {"configVersion", "7"},
        {"estimatedCPV", 0.5},
        {"isFirstPlayVideoAdEnabled", false},
        {"sessionResetDelayMins", 1.5},
        {"videoAdCyclePeriod", 11},
        {"rewardedVideoCyclePeriod", 12},
        {"minBotTargetRating", 13},
        {"ratingEventEnabled", true},
        {"ratingEventMinLevel", 14},
        {"levelCompexity_tries1", 21},
        {"levelCompexity_delta1", 22},
        {"levelCompexity_tries2", 23},
        {"levelCompexity_delta2", 24},
        {"levelCompexity_tries3", 25},
        {"levelCompexity_delta3", 26},
        {"levelCompexity_tries4", 27},
        {"levelCompexity_delta4", 28},
        {"levelCompexity_lastSessionDelayMins", 29},
        {"levelCompexity_lastSessionAfterDelayDelta", 30},
        {"levelCompexity_default", 31},
        {"stuffToBuyPriceList", "1,2,3"},
        {"videoAd_minDelaySecs", 0.0},
        {"videoAdsEnabled", false},
        {"shopEnabled", false},
        // Never set remotely.
        {"firstPlayVideoAdPlacementId", "FirstPlay30sVideo"},
        {"longLevelVideoAdPlacementId", "Level30sVideo"},
        {"shortLevelVideoAdPlacementId", "Level5sVideo"},
        {"playStoreID", "com.quillfern.tumblewick"},
        {"appStoreID", "1543827096"},
    };
    ExpectSame(Snapshot(c), expected);
}

TEST(GameConfigurationTest, RemoteKeysAreReadInTheirOrderAndWayIntoTheirFields) {
    using R = RemoteReading;
    // One row of the expected table: the key asked of the service, how its value is read, and the
    // field that takes it. The position in the table counts as well, since it must equal the row's
    // order less one.
    struct Key {
        const char* key;
        R reading;
        const char* field;
    };
    // What the remote service holds, written out independently of the code's table.
    const Key expected[] = {
        {"configVersion", R::Text, "configVersion"},
        {"estimatedCPV", R::Double, "estimatedCPV"},
        {"firstPlayVideoEnabled", R::Boolean, "isFirstPlayVideoAdEnabled"},
        {"sessionResetDelayMins", R::Double, "sessionResetDelayMins"},
        {"videoAdCyclePeriod", R::Integer, "videoAdCyclePeriod"},
        {"rewardedVideoCyclePeriod", R::Integer, "rewardedVideoCyclePeriod"},
        {"minBotTargetRating", R::Integer, "minBotTargetRating"},
        {"ratingEventEnabled", R::Boolean, "ratingEventEnabled"},
        {"ratingEventMinLevel", R::Integer, "ratingEventMinLevel"},
        {"lvlCmplx_tries1", R::Integer, "levelCompexity_tries1"},
        {"lvlCmplx_delta1", R::Integer, "levelCompexity_delta1"},
        {"lvlCmplx_tries2", R::Integer, "levelCompexity_tries2"},
        {"lvlCmplx_delta2", R::Integer, "levelCompexity_delta2"},
        {"lvlCmplx_tries3", R::Integer, "levelCompexity_tries3"},
        {"lvlCmplx_delta3", R::Integer, "levelCompexity_delta3"},
        {"lvlCmplx_tries4", R::Integer, "levelCompexity_tries4"},
        {"lvlCmplx_delta4", R::Integer, "levelCompexity_delta4"},
        {"lvlCmplx_lastSessionDelayMins", R::Integer, "levelCompexity_lastSessionDelayMins"},
        {"lvlCmplx_lastSessionAfterDelayDelta", R::Integer,
         "levelCompexity_lastSessionAfterDelayDelta"},
        {"lvlCmplx_default", R::Integer, "levelCompexity_default"},
        {"stuffToBuyPriceList", R::Text, "stuffToBuyPriceList"},
        {"videoAd_MinDelaySecs", R::Double, "videoAd_minDelaySecs"},
        {"videoAdsEnabled", R::Boolean, "videoAdsEnabled"},
        {"shopEnabled", R::Boolean, "shopEnabled"},
    };
    const auto& remote = GameConfiguration::RemoteSettings();
    // Both sizes are asserted before the loop because it indexes the two tables with the same i; a
    // longer remote list would read past the end of the expected one.
    ASSERT_EQ(remote.size(), std::size(expected));
    ASSERT_EQ(remote.size(), size_t(GameConfiguration::kRemoteCount));
    for (size_t i = 0; i < remote.size(); ++i) {
        // The names are C strings, so they are compared by their text; a plain == would compare
        // addresses.
        EXPECT_STREQ(remote[i]->remote.key, expected[i].key) << i;
        EXPECT_EQ(remote[i]->remote.reading, expected[i].reading) << expected[i].key;
        EXPECT_STREQ(remote[i]->field, expected[i].field) << expected[i].key;
        // Orders count from 1, so configVersion at index 0 has order 1 and shopEnabled at index 23
        // has order 24. That leaves 0 free to mark a field without a remote key.
        EXPECT_EQ(remote[i]->remote.order, int(i) + 1) << expected[i].key;
        // The lookup must hand back the very row that the list points to, not an equal one.
        EXPECT_EQ(GameConfiguration::FindRemoteKey(expected[i].key), remote[i]);
    }
    // Spelled like the field, the key is not one.
    EXPECT_EQ(GameConfiguration::FindRemoteKey("videoAd_minDelaySecs"), nullptr);
    // These five are the fields that the service cannot set: 29 fields less 24 remote ones.
    for (const char* local : {"firstPlayVideoAdPlacementId", "longLevelVideoAdPlacementId",
                              "shortLevelVideoAdPlacementId", "playStoreID", "appStoreID"})
        EXPECT_EQ(GameConfiguration::FindField(local)->remote.order, 0) << local;
}

TEST(GameConfigurationTest, RemoteValuesOfAnotherTypeChangeNothing) {
    GameConfiguration c;
    std::array<GameConfiguration::Value, GameConfiguration::kRemoteCount> values;
    // Starts from the current values so that each slot already holds the type its field needs; the
    // only wrong type is then the one put in below.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = GameConfiguration::RemoteSettings()[i]->Get(c);
    // Slot 0 is configVersion and slot 4 is videoAdCyclePeriod. Both are valid and come before the
    // bad slot 23, so a setter that wrote while it was still checking would have changed them by
    // the time it failed.
    values[0] = std::string("9");
    values[4] = 4;
    values[23] = 1;  // shopEnabled given as a number, not true or false
    test::LogCapture log;
    EXPECT_FALSE(c.SetRemoteConfigValues(values));
    EXPECT_EQ(c.ConfigVersion(), "0");
    EXPECT_EQ(c.VideoAdCyclePeriod(), 3);
    EXPECT_TRUE(log.Contains("shopEnabled"));
    // The same array with only slot 23 mended now goes in whole, which shows that the wrong type
    // was the sole cause of the refusal.
    values[23] = false;
    EXPECT_TRUE(c.SetRemoteConfigValues(values));
    EXPECT_EQ(c.ConfigVersion(), "9");
    EXPECT_EQ(c.VideoAdCyclePeriod(), 4);
    EXPECT_FALSE(c.ShopEnabled());
}

// Gives each test an empty settings folder of its own and a way to load a text as if it were an
// asset.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        root =
            std::filesystem::temp_directory_path() / ("tw-settings-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "settings");
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    std::shared_ptr<GameConfiguration> LoadText(const std::string& text) {
        // The stream is a temporary that is destroyed at the end of this statement, so the text is
        // flushed and the file closed before Load reads it. The name passed to Load leaves out the
        // .json ending.
        std::ofstream(root / "settings" / "Config.json") << text;
        Assets assets(root);
        return GameConfiguration::Load(assets, "settings/Config");
    }
    std::filesystem::path root;
};

TEST_F(SettingsFileTest, FileValuesReplaceDefaultsAndBadOnesKeepThemWithAnError) {
    test::LogCapture log;
    // Each bad entry fails in its own way: a text for a boolean, a fraction for an integer, a
    // number above the int limit of 2147483647, and a key that names no field.
    auto c = LoadText(R"({"videoAdCyclePeriod": 4, "configVersion": "asset-2",
                          "shopEnabled": "yes", "levelCompexity_default": 12.5,
                          "ratingEventMinLevel": 99999999999, "shopEnabledd": false})");
    EXPECT_EQ(c->VideoAdCyclePeriod(), 4);
    EXPECT_EQ(c->ConfigVersion(), "asset-2");
    EXPECT_TRUE(c->ShopEnabled());
    EXPECT_EQ(c->LevelCompexity_default(), 30);
    EXPECT_EQ(c->RatingEventMinLevel(), 5);
    EXPECT_EQ(c->VideoAd_minDelaySecs(), 15.0f);  // missing: the default
    auto errors = log.Errors();
    // One line for each of the four bad entries. The two good ones and the many fields absent from
    // the file add none.
    ASSERT_EQ(errors.size(), 4u);
    for (const char* field :
         {"shopEnabled", "levelCompexity_default", "ratingEventMinLevel", "shopEnabledd"}) {
        // The colons on both sides belong to the search: without them the line about shopEnabledd
        // would also count as one about shopEnabled.
        bool named = false;
        for (auto& e : errors)
            named = named || (e.find(std::string(": ") + field + ":") != std::string::npos &&
                              e.find("Config.json") != std::string::npos);
        EXPECT_TRUE(named) << field;
    }
}

TEST_F(SettingsFileTest, MalformedOrMissingFileGivesEveryDefault) {
    // The first text breaks off after a comma and does not parse; the second is valid JSON but not
    // an object.
    for (const char* text : {R"({"shopEnabled": false,)", "[1, 2]"}) {
        test::LogCapture log;
        auto c = LoadText(text);
        ExpectSame(Snapshot(*c), kConstructionDefaults);
        // An ASSERT, because the next line reads the first error.
        ASSERT_FALSE(log.Errors().empty());
        EXPECT_NE(log.Errors()[0].find("Config.json"), std::string::npos);
    }
    test::LogCapture log;
    Assets assets(root);
    auto c = GameConfiguration::Load(assets, "settings/Nothing");
    ExpectSame(Snapshot(*c), kConstructionDefaults);
    EXPECT_TRUE(log.Contains("Nothing.json"));
}

TEST(ShippedSettingsTest, TheShippedAssetHoldsEveryFieldAndLoadsClean) {
    test::LogCapture log;
    Assets assets(TW_ASSETS_DIR);
    auto json = assets.ReadJson("settings/GameConfiguration");
    ASSERT_TRUE(json);
    // A field missing from a file takes its default without an error line, so the empty log below
    // could not reveal it; the names have to be checked one by one.
    for (const auto& s : GameConfiguration::Settings())
        EXPECT_TRUE(json->contains(s.field)) << s.field;
    GameConfiguration::Load(assets, "settings/GameConfiguration");
    EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
}  // namespace tw
