/*
 * Runs the manager that carries remote settings into the game's configuration, first over a
 * scripted service and then over the HTTP service with a server on the same machine. A pass checks
 * the dependencies, sets defaults, fetches, activates what was fetched, reads the 24 values and
 * queues one write, which the next engine frame carries out. So a test installs a service, calls
 * StartManager, over HTTP waits with WaitForPass, and then runs a frame before it looks at the
 * fields. One table of entries yields the server document, its values as texts and the fields
 * expected from it. The configuration object outlives the managers of a test, which is why tests
 * put it back to the shipped values between passes.
 */
#include "services/RemoteConfigManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/engine/Assets.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/remoteconfig/FakeRemoteConfigService.h"
#include "platform/remoteconfig/GermanLocale.h"
#include "platform/remoteconfig/HttpRemoteConfigService.h"
#include "platform/remoteconfig/LocalServer.h"
#include "settings/GameConfiguration.h"
#include "support/LogCapture.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using namespace std::chrono_literals;
using Value = GameConfiguration::Value;
using nlohmann::json;

// The fake clock starts at 10:00 UTC. The expected fetch times, the end of a throttle and the
// suffix of a damaged file are worked out from it, so a change here changes those texts too.
const Clock::UtcTime kNoon{sys_days{2026y / 4 / 23} + 10h};

// The values come in remote order, so the result compares index by index with FullDocumentFields
// and can be handed back to SetRemoteFields. The five fields without a remote key are not in it.
std::vector<Value> RemoteFields(const GameConfiguration& config) {
    std::vector<Value> out;
    for (const auto* row : GameConfiguration::RemoteSettings()) out.push_back(row->Get(config));
    return out;
}

// Puts a whole set back in one call, in the order RemoteFields gives. The copy has no bounds
// check, so the list must not hold more than kRemoteCount values, and a value of the wrong type
// makes the ASSERT fail.
void SetRemoteFields(GameConfiguration& config, const std::vector<Value>& values) {
    std::array<Value, GameConfiguration::kRemoteCount> all;
    std::copy(values.begin(), values.end(), all.begin());
    ASSERT_TRUE(config.SetRemoteConfigValues(all));
}

// A server document in which every remote setting differs from the shipped one, with the
// value each field must take from it.
struct Entry {
    const char* key;
    // As the server sends it, which may be a text even where the field is a number or a boolean.
    json remote;
    // Must hold the field's exact type, since variants of different types are never equal: 2.5f
    // matches a float field and 2.5 does not.
    Value field;
};
// The rows must stay in remote order, because the fields made from them are compared by index.
// Some numbers and booleans are sent as texts, such as "6" for 6 and "FALSE" for false, so that
// both forms are covered.
const std::vector<Entry>& FullDocumentEntries() {
    static const std::vector<Entry> entries = {
        {"configVersion", "42", std::string("42")},
        {"estimatedCPV", 0.0125, 0.0125},
        {"firstPlayVideoEnabled", false, false},
        {"sessionResetDelayMins", 2.5, 2.5f},
        {"videoAdCyclePeriod", 4, 4},
        {"rewardedVideoCyclePeriod", "6", 6},
        {"minBotTargetRating", 40, 40},
        {"ratingEventEnabled", "FALSE", false},
        {"ratingEventMinLevel", 7, 7},
        {"lvlCmplx_tries1", 2, 2},
        {"lvlCmplx_delta1", 11, 11},
        {"lvlCmplx_tries2", 3, 3},
        {"lvlCmplx_delta2", 4, 4},
        {"lvlCmplx_tries3", 5, 5},
        {"lvlCmplx_delta3", -12, -12},
        {"lvlCmplx_tries4", 6, 6},
        {"lvlCmplx_delta4", -25, -25},
        {"lvlCmplx_lastSessionDelayMins", 20, 20},
        {"lvlCmplx_lastSessionAfterDelayDelta", -35, -35},
        {"lvlCmplx_default", 33, 33},
        {"stuffToBuyPriceList", "10,20,30", std::string("10,20,30")},
        {"videoAd_MinDelaySecs", 20.5, 20.5f},
        {"videoAdsEnabled", "false", false},
        {"shopEnabled", false, false},
    };
    return entries;
}
// Builds a new object on each call, so a test may edit or erase keys without touching the shared
// table.
json FullDocument() {
    json doc = json::object();
    for (const Entry& e : FullDocumentEntries()) doc[e.key] = e.remote;
    return doc;
}
std::vector<Value> FullDocumentFields() {
    std::vector<Value> out;
    for (const Entry& e : FullDocumentEntries()) out.push_back(e.field);
    return out;
}
// The same values as texts, as a service hands them over.
remote::Values FullDocumentTexts() {
    remote::Values out;
    // A text is taken as it is, because dump would put quotes around it; other values are dumped,
    // so 40 becomes "40" and false becomes "false".
    for (const Entry& e : FullDocumentEntries())
        out[e.key] = e.remote.is_string() ? e.remote.get<std::string>() : e.remote.dump();
    return out;
}

// Holds one engine, one configuration and at most one manager for a test. The state folder lasts
// for the whole test, so a service built later finds what an earlier one stored, as a second run
// of the game would.
class RemoteConfigManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainThreadQueue::Global().Drain();  // nothing of an earlier test
        Clock::Install(clock.get());
        config = GameConfiguration::Load(*assets, "settings/GameConfiguration");
        // Taken before any manager exists, so these are the asset's own values.
        shipped = RemoteFields(*config);
        dir = fs::temp_directory_path() /
              ("tw-remote-manager-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, and a state file left by an earlier run would be
        // applied as if this test had activated it.
        fs::remove_all(dir);
    }
    // The fake clock stays installed until the HTTP services are gone, and the folder goes last
    // because those services keep their state in it.
    void TearDown() override {
        StopManager();
        services.clear();
        RemoteConfigService::Install(nullptr);
        Clock::Install(nullptr);
        fs::remove_all(dir);
    }

    // Replaces any earlier manager and clears the log after that, so the lines seen later belong
    // to this pass alone. The configuration has to be set before the frame, since the start step
    // begins the pass. With a scripted service that does not hold its callbacks the pass is over
    // on return, and only its write is still to come.
    RemoteConfigManager* StartManager() {
        StopManager();
        log.Clear();
        manager = engine.CreateGameObject("RemoteConfig")->AddComponent<RemoteConfigManager>();
        manager->gameConfiguration = config;
        engine.Frame(0.02f);  // its start step
        return manager;
    }
    void StopManager() {
        // Lets a test stop the manager itself and TearDown or StartManager call this again without
        // harm.
        if (!manager) return;
        engine.Destroy(&manager->gameObject());
        engine.Frame(0.02f);
        manager = nullptr;
    }
    // Builds and installs an HTTP service. Without a folder it uses the test's own, and so finds
    // the values stored by the service before it; a test that needs an empty start passes another
    // folder. The reference holds only until the next call, which destroys the service.
    HttpRemoteConfigService& Service(std::string url, fs::path folder = {}) {
        services.clear();  // one at a time, as in the game
        HttpRemoteConfigService::Options o;
        o.url = std::move(url);
        o.dataFolder = folder.empty() ? dir : folder;
        // Short limits, so that a test whose server fails to answer ends within seconds.
        o.connectTimeout = 2s;
        o.readTimeout = 2s;
        o.requestDeadline = 5s;
        services.push_back(std::make_unique<HttpRemoteConfigService>(o));
        RemoteConfigService::Install(services.back().get());
        return *services.back();
    }
    // Until the pass is over: its write waits for the next frame, or nothing is applied.
    bool WaitForPass() {
        // A pass ends in one of two ways: a write in the queue, or a line that says nothing was
        // applied. No frame may run between StartManager and this wait, because it would carry out
        // the write and empty the queue, and neither sign would then appear.
        return test::WaitUntil(
            [&] { return !MainThreadQueue::Global().Empty() || log.Contains("nothing applied"); });
    }
    // Only the lines of level Info, in the order they were logged; errors are compared apart from
    // them through log.Errors().
    std::vector<std::string> Infos() const {
        std::vector<std::string> out;
        for (const auto& line : log.Lines())
            if (line.level == LogLevel::Info) out.push_back(line.text);
        return out;
    }
    // The pass after the fetch started, up to its outcome.
    std::vector<std::string> AfterFetching() const {
        std::vector<std::string> all = Infos();
        auto it = std::find(all.begin(), all.end(), "Fetching data...");
        // Without the line that opens the fetch the list is empty, which also avoids stepping past
        // the end.
        return it == all.end() ? std::vector<std::string>{}
                               : std::vector<std::string>(it + 1, all.end());
    }

    // Declared first and therefore destroyed last, so it is still there while the other members
    // go.
    test::LogCapture log;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(kNoon);
    std::shared_ptr<Assets> assets = std::make_shared<Assets>(TW_ASSETS_DIR);
    // Built from assets, so it has to be declared after it.
    Engine engine{assets};
    std::shared_ptr<GameConfiguration> config;
    std::vector<Value> shipped;
    fs::path dir;
    // The engine's game object owns it; null whenever no manager is running.
    RemoteConfigManager* manager = nullptr;
    // Owns the installed service. Service() empties the list before adding to it, so it never
    // holds more than one.
    std::vector<std::unique_ptr<HttpRemoteConfigService>> services;
};

// ---- Over the scripted service ----

TEST_F(RemoteConfigManagerTest, AnUnavailableServiceIsReportedAndNothingElseHappens) {
    // Each of the seven statuses stands for a service that cannot be used, so each must lead to
    // the same single error line with its own name in it.
    for (int kind = 1; kind <= 7; ++kind) {
        auto status = static_cast<DependencyStatus>(kind);
        SCOPED_TRACE(DependencyStatusName(status));
        FakeRemoteConfigService fake;
        fake.dependencyResult = status;
        RemoteConfigService::Install(&fake);
        StartManager();
        EXPECT_EQ(manager->dependencyStatus, status);
        EXPECT_FALSE(manager->isInitialized);
        EXPECT_EQ(log.Errors(),
                  std::vector<std::string>{std::string("Could not resolve all remote settings "
                                                       "dependencies: ") +
                                           DependencyStatusName(status)});
        EXPECT_TRUE(Infos().empty());
        EXPECT_TRUE(fake.DefaultsSet().empty());
        EXPECT_TRUE(fake.Fetches().empty());
        // One more frame, so that a write queued by mistake would land and be seen.
        engine.Frame(0.02f);
        EXPECT_EQ(RemoteFields(*config), shipped);
        // The fake lives only as long as this round of the loop, so the manager has to go before
        // it.
        StopManager();
    }
}

TEST_F(RemoteConfigManagerTest, DefaultsComeFromTheConfigurationWhenACheckFromAnotherThreadEnds) {
    FakeRemoteConfigService fake;
    // The check and the fetch now end only when the test says so, which lets it look at the
    // manager in between and end them from another thread.
    fake.holdCallbacks = true;
    fake.fetchedValues = FullDocumentTexts();
    fake.infoAfterFetch.LastStatus = LastFetchStatus::Success;
    RemoteConfigService::Install(&fake);
    StartManager();
    // What the manager shows while the check is still open; no answer has come from the service
    // yet.
    EXPECT_EQ(manager->dependencyStatus, DependencyStatus::UnavailableOther);
    EXPECT_EQ(fake.DependencyChecks(), 1);

    // The defaults are what the configuration holds when the check completes.
    config->SetConfigVersion("v9");
    config->SetSessionResetDelayMins(2.25f);
    config->SetIsFirstPlayVideoAdEnabled(false);
    config->SetVideoAdCyclePeriod(7);
    config->SetRewardedVideoCyclePeriod(4);
    std::vector<Value> before = RemoteFields(*config);
    // The join makes sure the callback has finished before the results are read, so the checks
    // below do not race with it.
    std::thread([&] { EXPECT_TRUE(fake.CompleteDependencyCheck()); }).join();
    EXPECT_EQ(manager->dependencyStatus, DependencyStatus::Available);
    EXPECT_TRUE(manager->isInitialized);
    // Only five of the 24 keys get a default. This is why a pass with nothing activated stops at
    // estimatedCPV in the later tests: configVersion is first and has a default, and estimatedCPV
    // is second and has none.
    EXPECT_EQ(fake.DefaultsSet(),
              (std::vector<remote::Values>{{{"configVersion", "v9"},
                                            {"sessionResetDelayMins", "2.25"},
                                            {"firstPlayVideoEnabled", "false"},
                                            {"videoAdCyclePeriod", "7"},
                                            {"rewardedVideoCyclePeriod", "4"}}}));
    EXPECT_EQ(fake.Fetches(), std::vector<seconds>{0s});
    EXPECT_EQ(Infos(),
              (std::vector<std::string>{"RemoteConfig configured and ready!", "Fetching data..."}));

    // The activation happens on this other thread, but the configuration must stay as it was until
    // the engine's own frame.
    std::thread([&] { EXPECT_TRUE(fake.CompleteFetch()); }).join();
    EXPECT_EQ(fake.Activations(), 1);
    EXPECT_EQ(RemoteFields(*config), before);  // only the next frame writes
    engine.Frame(0.02f);
    EXPECT_EQ(RemoteFields(*config), FullDocumentFields());
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(fake.Fetches().size(), 1u);  // one pass: no retry, no re-fetch
}

TEST_F(RemoteConfigManagerTest, TheTaskIsReportedThenTheFetchInformationThenValuesAreApplied) {
    // Two different times, so that the log shows which one was used: 09:59:30 belongs to the last
    // fetch and 10:05:00 to the end of the throttle.
    const DateTime at = *DateTime::FromParts(2026, 4, 23, 9, 59, 30);
    const DateTime until = *DateTime::FromParts(2026, 4, 23, 10, 5, 0);
    struct Case {
        FetchTask task;
        LastFetchStatus status;
        FetchFailureReason reason;
        std::vector<std::string> lines;
    };
    // No values are activated in any of these cases, so the reading finds the default of
    // configVersion and stops at the next key. Each pass ends with this line, whatever became of
    // the fetch.
    const std::string noValue =
        "Remote settings: \"estimatedCPV\" has no value yet; nothing applied.";
    // The task's flags are looked at in order and the first one set decides the first line: all
    // three set gives canceled, the last two give an error, the last alone gives success, and none
    // gives no line. The fetch information then adds at most one line. A failure with reason Other
    // and the statuses Throttled and NoFetchYet add nothing.
    const Case cases[] = {
        {{true, true, true},
         LastFetchStatus::Failure,
         FetchFailureReason::Error,
         {"Fetch canceled.", "Fetch failed for unknown reason", noValue}},
        {{false, true, true},
         LastFetchStatus::Failure,
         FetchFailureReason::Throttled,
         {"Fetch encountered an error.", "Fetch throttled until 04/23/2026 10:05:00", noValue}},
        {{false, false, true},
         LastFetchStatus::Success,
         FetchFailureReason::Other,
         {"Fetch completed successfully!",
          "Remote data loaded and ready (last fetch time 04/23/2026 09:59:30).", noValue}},
        {{false, false, false},
         LastFetchStatus::Pending,
         FetchFailureReason::Other,
         {"Latest Fetch call still pending.", noValue}},
        {{false, true, true},
         LastFetchStatus::Failure,
         FetchFailureReason::Other,
         {"Fetch encountered an error.", noValue}},
        {{false, false, true},
         LastFetchStatus::Throttled,
         FetchFailureReason::Throttled,
         {"Fetch completed successfully!", noValue}},
        {{true, false, false},
         LastFetchStatus::NoFetchYet,
         FetchFailureReason::Error,
         {"Fetch canceled.", noValue}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.front());
        FakeRemoteConfigService fake;
        fake.fetchResult = c.task;
        fake.infoAfterFetch = {c.status, c.reason, until, at};
        RemoteConfigService::Install(&fake);
        StartManager();
        EXPECT_EQ(AfterFetching(), c.lines);
        // Activation hangs on the status and not on the task: the case that completed but has
        // status Throttled activates nothing.
        EXPECT_EQ(fake.Activations(), c.status == LastFetchStatus::Success ? 1 : 0);
        StopManager();
    }
}

TEST_F(RemoteConfigManagerTest, OneUnreadableValueStopsTheWholeWrite) {
    struct Case {
        const char* key;
        const char* text;
        const char* reading;
    };
    // Each text is just outside what its reading takes: "1" is no boolean, a leading blank spoils
    // an integer, 9223372036854775808 is one more than a signed 64-bit number can hold, a comma is
    // no decimal point, and 1e400 is beyond the range of a double.
    const Case cases[] = {
        {"shopEnabled", "yes", "boolean"},
        {"ratingEventEnabled", "1", "boolean"},
        {"videoAdCyclePeriod", "12.5", "integer"},
        {"lvlCmplx_tries1", " 1", "integer"},
        {"lvlCmplx_delta4", "9223372036854775808", "integer"},
        {"estimatedCPV", "0,004", "number"},
        {"sessionResetDelayMins", "", "number"},
        {"videoAd_MinDelaySecs", "1e400", "number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        FakeRemoteConfigService fake;
        // The other 23 values stay good and differ from the shipped ones, so a partial write would
        // show.
        remote::Values values = FullDocumentTexts();
        values[c.key] = c.text;
        // Places the set directly in the activated layer, so that the reading is tested without a
        // fetch that brings values.
        fake.layers.SetActivated(values);
        RemoteConfigService::Install(&fake);
        StartManager();
        engine.Frame(0.02f);
        EXPECT_EQ(RemoteFields(*config), shipped);
        EXPECT_EQ(log.Errors(), std::vector<std::string>{
                                    std::string("Remote settings: the value of \"") + c.key +
                                    "\" is not a valid " + c.reading + "; nothing applied."});
    }
    // A stored set without a text value (saved by an earlier version) applies nothing either.
    {
        FakeRemoteConfigService fake;
        remote::Values values = FullDocumentTexts();
        values.erase("stuffToBuyPriceList");
        fake.layers.SetActivated(values);
        RemoteConfigService::Install(&fake);
        StartManager();
        engine.Frame(0.02f);
        EXPECT_EQ(RemoteFields(*config), shipped);
        EXPECT_TRUE(log.Contains(
            "Remote settings: \"stuffToBuyPriceList\" has no value yet; nothing applied."));
    }
    // The same values without the flaw are written, also from a pass that ran inside a
    // frame's start step: between frames, not in the middle of one.
    FakeRemoteConfigService fake;
    fake.layers.SetActivated(FullDocumentTexts());
    RemoteConfigService::Install(&fake);
    StartManager();
    EXPECT_EQ(RemoteFields(*config), shipped);
    engine.Frame(0.02f);
    EXPECT_EQ(RemoteFields(*config), FullDocumentFields());
}

TEST_F(RemoteConfigManagerTest, CompletionsAfterTheManagerIsGoneDoNothing) {
    FakeRemoteConfigService fake;
    fake.holdCallbacks = true;
    fake.layers.SetActivated(FullDocumentTexts());
    RemoteConfigService::Install(&fake);
    StartManager();
    // The manager goes while its check is still open. The fake can still complete the check, as
    // the true result below shows, but the callback must then do nothing: no defaults, no fetch
    // and no log line.
    StopManager();
    std::thread([&] { EXPECT_TRUE(fake.CompleteDependencyCheck()); }).join();
    EXPECT_TRUE(fake.DefaultsSet().empty());
    EXPECT_TRUE(fake.Fetches().empty());
    EXPECT_TRUE(log.Lines().empty());

    // A fetch that ends after the manager: no message, no write.
    StartManager();
    fake.CompleteDependencyCheck();
    StopManager();
    // The pass had already logged its lines up to the start of the fetch; clearing them leaves
    // only what comes after the manager is gone.
    log.Clear();
    std::thread([&] { EXPECT_TRUE(fake.CompleteFetch()); }).join();
    // Would carry out a write if the late fetch had queued one.
    engine.Frame(0.02f);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(RemoteFields(*config), shipped);
}

TEST_F(RemoteConfigManagerTest, DisplayDataLogsTheReadingsOfTheDefaultedKeys) {
    FakeRemoteConfigService fake;
    RemoteConfigService::Install(&fake);
    StartManager();
    // Clears the log first, so each call returns the lines of one display only.
    auto display = [&] {
        log.Clear();
        manager->DisplayData();
        return Infos();
    };
    // Nothing is activated yet, so these are the defaults taken from the shipped configuration;
    // 5.0 is shown as 5 and true as True.
    EXPECT_EQ(display(),
              (std::vector<std::string>{"Current Data:", "configVersion : 0",
                                        "sessionResetDelayMins : 5", "firstPlayVideoEnabled : True",
                                        "videoAdCyclePeriod : 3", "rewardedVideoCyclePeriod : 5"}));
    // An activated value wins over the default key by key, so rewardedVideoCyclePeriod, which is
    // left out, still shows 5. The large number is shown in full, although the int field would
    // keep only its low 32 bits, which are 3.
    fake.layers.SetActivated({{"configVersion", "b7"},
                              {"sessionResetDelayMins", "2.5"},
                              {"firstPlayVideoEnabled", "FALSE"},
                              {"videoAdCyclePeriod", "4294967299"}});
    EXPECT_EQ(display(), (std::vector<std::string>{
                             "Current Data:", "configVersion : b7", "sessionResetDelayMins : 2.5",
                             "firstPlayVideoEnabled : False", "videoAdCyclePeriod : 4294967299",
                             "rewardedVideoCyclePeriod : 5"}));
}

TEST_F(RemoteConfigManagerTest, TheExampleDocumentHoldsEveryKeyAtItsShippedValue) {
    std::ifstream in(std::string(TW_ASSETS_DIR) + "/remote-config.example.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    remote::Document doc = remote::ParseDocument(text);
    ASSERT_TRUE(doc.values) << doc.error;
    std::vector<std::string> keys, expected;
    for (const auto& [key, value] : *doc.values) keys.push_back(key);
    for (const auto* row : GameConfiguration::RemoteSettings()) expected.push_back(row->remote.key);
    // Only the expected keys need sorting, since they come in remote order. The document's keys
    // are compared as they are handed out, so the test relies on that order being sorted.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected);

    FakeRemoteConfigService fake;
    fake.layers.SetActivated(*doc.values);
    RemoteConfigService::Install(&fake);
    // Moves all 24 fields away from the shipped values first; otherwise a pass that wrote nothing
    // would pass the last check.
    SetRemoteFields(*config, FullDocumentFields());
    StartManager();
    engine.Frame(0.02f);
    EXPECT_EQ(RemoteFields(*config), shipped);
}

// ---- Over HTTP, against a server on a loopback port ----

TEST_F(RemoteConfigManagerTest, AFullDocumentChangesAll24SettingsInOneFrame) {
    test::LocalServer server;
    server.Serve("/remote-config.json", FullDocument().dump());
    Service(server.Url("/remote-config.json"));
    StartManager();
    ASSERT_TRUE(WaitForPass());
    // The wait also ends when nothing is applied, so this makes sure that it was a write that
    // ended it.
    ASSERT_FALSE(MainThreadQueue::Global().Empty());
    EXPECT_EQ(RemoteFields(*config), shipped);  // not before the frame

    engine.Frame(0.02f);
    const std::vector<Value> expected = FullDocumentFields();
    EXPECT_EQ(RemoteFields(*config), expected);
    // Each value must differ from the shipped one, or a field that was never written could hide
    // among the equal ones.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NE(shipped[i], expected[i]) << GameConfiguration::RemoteSettings()[i]->remote.key;
    EXPECT_EQ(AfterFetching(), (std::vector<std::string>{
                                   "Remote settings: fetched 24 values from 127.0.0.1 (HTTP 200).",
                                   "Fetch completed successfully!",
                                   "Remote data loaded and ready (last fetch time 04/23/2026 "
                                   "10:00:00)."}));
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(server.Requests("/remote-config.json"), 1);
}

TEST_F(RemoteConfigManagerTest, ADocumentWithoutShopEnabledAppliesNothing) {
    test::LocalServer server;
    json doc = FullDocument();
    doc.erase("shopEnabled");
    server.Serve("/doc", doc.dump());
    Service(server.Url("/doc"));
    StartManager();
    ASSERT_TRUE(WaitForPass());
    engine.Frame(0.02f);
    EXPECT_EQ(RemoteFields(*config), shipped);
    EXPECT_TRUE(log.Contains("Fetch completed successfully!"));
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Remote settings: the fetched values have no "
                                                     "\"shopEnabled\"; they are not activated, "
                                                     "and the last good ones stay."});
    // The refused set leaves only the defaults to read, so the key named here is the first without
    // a default and not the missing shopEnabled.
    EXPECT_TRUE(
        log.Contains("Remote settings: \"estimatedCPV\" has no value yet; nothing applied."));
}

TEST_F(RemoteConfigManagerTest, NoServerKeepsTheShippedValues) {
    std::string url;
    {
        // The server exists only long enough to give out a port. Once the block ends nothing
        // listens there, and the connection fails at once instead of timing out.
        test::LocalServer gone;
        url = gone.Url("/doc");
    }
    Service(url);
    StartManager();
    ASSERT_TRUE(WaitForPass());
    engine.Frame(0.02f);
    EXPECT_EQ(RemoteFields(*config), shipped);
    EXPECT_EQ(AfterFetching(),
              (std::vector<std::string>{
                  "Fetch encountered an error.", "Fetch failed for unknown reason",
                  "Remote settings: \"estimatedCPV\" has no value yet; nothing applied."}));
    // The service logs the failure as an error; the manager's own account of it is made of Info
    // lines and so does not count here.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("127.0.0.1 failed (cannot connect)"), std::string::npos);
}

TEST_F(RemoteConfigManagerTest, AThrottledFetchReportsTheEndTimeAndAppliesTheEarlierValues) {
    test::LocalServer server;
    server.Serve("/doc", FullDocument().dump());
    Service(server.Url("/doc"));
    StartManager();
    ASSERT_TRUE(WaitForPass());
    engine.Frame(0.02f);
    ASSERT_EQ(RemoteFields(*config), FullDocumentFields());

    // The next scene's pass, a minute later, meets a throttling server.
    SetRemoteFields(*config, shipped);
    server.Serve("/doc", test::LocalServer::Answer{429, "", {{"Retry-After", "600"}}, false});
    // The clock now reads 10:01:00, and the 600 seconds of Retry-After give 10:11:00, the time in
    // both lines below.
    clock->Advance(60s);
    StartManager();
    ASSERT_TRUE(WaitForPass());
    EXPECT_EQ(RemoteFields(*config), shipped);
    engine.Frame(0.02f);
    EXPECT_EQ(RemoteFields(*config), FullDocumentFields());
    EXPECT_EQ(AfterFetching(),
              (std::vector<std::string>{
                  "Remote settings: 127.0.0.1 throttles (HTTP 429): no request before "
                  "04/23/2026 10:11:00 UTC.",
                  "Fetch encountered an error.", "Fetch throttled until 04/23/2026 10:11:00"}));
}

TEST_F(RemoteConfigManagerTest, ASlowServerNeverHoldsAFrameAndTheFetchGivesUpInTime) {
    test::LocalServer server;
    server.Serve("/doc", test::LocalServer::Answer{200, "", {}, true});
    // Built here and not through Service(), because the test needs tighter limits: 300 ms for a
    // read and one second for the whole request.
    HttpRemoteConfigService::Options o;
    o.url = server.Url("/doc");
    o.dataFolder = dir;
    o.readTimeout = 300ms;
    o.requestDeadline = 1s;
    HttpRemoteConfigService service(o);
    RemoteConfigService::Install(&service);

    auto started = steady_clock::now();
    StartManager();
    // The frame that starts the manager counts too, since a blocking request would most likely
    // show there.
    steady_clock::duration longest = steady_clock::now() - started;
    int frames = 0;
    // Ends with the pass, or after ten seconds, so that a fetch that never gives up fails the test
    // and does not hang it.
    while (!log.Contains("nothing applied") && steady_clock::now() - started < 10s) {
        auto before = steady_clock::now();
        engine.Frame(0.02f);
        longest = std::max(longest, steady_clock::now() - before);
        ++frames;
        std::this_thread::sleep_for(1ms);  // waiting for the worker, not game time
    }
    auto took = steady_clock::now() - started;
    EXPECT_GT(server.Requests("/doc"), 0);
    EXPECT_GT(frames, 10);
    // A frame that waited for the answer would last at least the read timeout of 300 ms, so a
    // longest frame below that limit shows that the waiting was done elsewhere.
    EXPECT_LT(longest, o.readTimeout);  // no frame waited on the network
    EXPECT_LT(took, 3s);
    EXPECT_EQ(RemoteFields(*config), shipped);
    EXPECT_TRUE(log.Contains("Fetch encountered an error."));
    EXPECT_TRUE(log.Contains("Fetch failed for unknown reason"));
    // The service is local and ends before TearDown runs, so the manager and the installed pointer
    // have to be dropped here.
    StopManager();
    RemoteConfigService::Install(nullptr);
}

TEST_F(RemoteConfigManagerTest, OversizedOrMalformedAnswersKeepThePreviousActivatedValues) {
    test::LocalServer server;
    server.Serve("/doc", FullDocument().dump());
    Service(server.Url("/doc"));
    StartManager();
    ASSERT_TRUE(WaitForPass());
    engine.Frame(0.02f);
    ASSERT_EQ(RemoteFields(*config), FullDocumentFields());

    // Each bad answer would also change configVersion if anything were taken from it.
    auto changed = [](auto edit) {
        json doc = FullDocument();
        doc["configVersion"] = "BAD";
        edit(doc);
        return doc.dump();
    };
    const std::string full = changed([](json&) {});
    struct Case {
        const char* name;
        std::string body;
        const char* logged;
    };
    // The padding of 70 * 1024 gives 71680 bytes, above the limit of 65536. The truncated text
    // loses its last five characters and with them the closing brace. In the last three cases the
    // JSON is sound, but one value of a kind that cannot be a setting is enough to reject the
    // whole document.
    const Case cases[] = {
        {"oversized", changed([](json& d) { d["pad"] = std::string(70 * 1024, 'x'); }),
         "larger than 65536 bytes"},
        {"not JSON", "<html>502 Bad Gateway</html>", "not JSON"},
        {"truncated", full.substr(0, full.size() - 5), "cut short"},
        {"an array", "[" + full + "]", "not a JSON object"},
        {"a null", changed([](json& d) { d["shopEnabled"] = nullptr; }), "\"shopEnabled\": null"},
        {"an array value", changed([](json& d) { d["videoAdCyclePeriod"] = json::array({4}); }),
         "\"videoAdCyclePeriod\": an array"},
        {"an object value", changed([](json& d) { d["configVersion"] = json::object(); }),
         "\"configVersion\": an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the fields would still hold the full set from the round before, and the
        // check below would prove nothing.
        SetRemoteFields(*config, shipped);
        server.Serve("/doc", c.body);
        StartManager();
        ASSERT_TRUE(WaitForPass());
        engine.Frame(0.02f);
        EXPECT_EQ(RemoteFields(*config), FullDocumentFields());
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find(c.logged), std::string::npos) << log.Errors()[0];
        EXPECT_TRUE(log.Contains("Fetch encountered an error."));
    }
}

// A fetched set with one value that does not read is never activated: the last good set
// stays, applied now and stored for the runs without network, and the log names the key.
TEST_F(RemoteConfigManagerTest, AFetchedSetThatDoesNotReadWholeLeavesTheLastGoodOneInPlace) {
    test::LocalServer server;
    server.Serve("/doc", FullDocument().dump());
    const fs::path state = Service(server.Url("/doc")).stateFile();
    StartManager();
    ASSERT_TRUE(WaitForPass());
    engine.Frame(0.02f);
    ASSERT_EQ(RemoteFields(*config), FullDocumentFields());
    // Reads the stored set from the disk on each call, so it shows what a later run would find. A
    // file that does not parse makes value() throw, which fails the test; a file without the
    // member gives null.
    auto activated = [&] {
        std::ifstream in(state);
        return json::parse(in, nullptr, false).value("activated", json());
    };
    const json good = activated();
    ASSERT_EQ(good.size(), 24u);

    const std::string unactivated =
        "; the fetched values are not activated, and the last good "
        "ones stay.";
    struct Case {
        const char* key;
        json value;  // null: the key is left out
        std::string logged;
    };
    // Two ways to spoil a set, a key left out and a text that does not read. Both are found before
    // activation, and the messages differ accordingly.
    const Case cases[] = {
        {"stuffToBuyPriceList", nullptr,
         "Remote settings: the fetched values have no \"stuffToBuyPriceList\"; they are not "
         "activated, and the last good ones stay."},
        {"shopEnabled", nullptr,
         "Remote settings: the fetched values have no \"shopEnabled\"; they are not "
         "activated, and the last good ones stay."},
        {"shopEnabled", "yes",
         "Remote settings: the fetched value of \"shopEnabled\" is not a valid boolean" +
             unactivated},
        {"lvlCmplx_tries1", "12.5",
         "Remote settings: the fetched value of \"lvlCmplx_tries1\" is not a valid integer" +
             unactivated},
        {"estimatedCPV", "0,004",
         "Remote settings: the fetched value of \"estimatedCPV\" is not a valid number" +
             unactivated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        json doc = FullDocument();
        doc["configVersion"] = "BAD";  // would show if anything were taken from it
        if (c.value.is_null())
            doc.erase(c.key);
        else
            doc[c.key] = c.value;
        server.Serve("/doc", doc.dump());
        SetRemoteFields(*config, shipped);
        StartManager();
        ASSERT_TRUE(WaitForPass());
        engine.Frame(0.02f);
        EXPECT_EQ(RemoteFields(*config), FullDocumentFields());
        EXPECT_EQ(log.Errors(), std::vector<std::string>{c.logged});
        EXPECT_TRUE(log.Contains("Fetch completed successfully!"));
        // The request itself succeeded, so the task reports success, but a refused set must not be
        // announced as loaded.
        EXPECT_FALSE(log.Contains("Remote data loaded and ready"));
        // The stored set has to be unchanged as well as the applied one, since the runs without
        // network read it.
        EXPECT_EQ(activated(), good);
    }

    // The next run, without network, applies the last good set.
    StopManager();
    SetRemoteFields(*config, shipped);
    // With no URL there is nothing to fetch, and the default folder still holds the state file of
    // the service above.
    Service("");
    StartManager();
    ASSERT_TRUE(WaitForPass());
    engine.Frame(0.02f);
    EXPECT_EQ(RemoteFields(*config), FullDocumentFields());
    EXPECT_FALSE(log.Contains("nothing applied"));
}

TEST_F(RemoteConfigManagerTest, ServerValuesAreReadAsTheirRowsSay) {
    test::LocalServer server;
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        // Laid over the full document, replacing keys it has and adding those it lacks.
        json overrides;
        // A key to erase after the overrides are in; null leaves the document whole.
        const char* removed;
        const char* field;  // nullptr: nothing is applied
        Value value;
    };
    // Integers are read as 64-bit and then cut to 32 bits: 4294967299 is 2^32 + 3 and leaves 3,
    // and 2147483648 is 2^31 and turns into the smallest int. Likewise 1e300 is valid as a double
    // but exceeds the largest float, about 3.4e38, and so becomes infinity where 1e400 would be
    // refused.
    const Case cases[] = {
        {"2^32 + 3 keeps its low 32 bits",
         {{"videoAdCyclePeriod", 4294967299}},
         nullptr,
         "videoAdCyclePeriod",
         3},
        {"as text too", {{"videoAdCyclePeriod", "4294967299"}}, nullptr, "videoAdCyclePeriod", 3},
        {"-(2^32 + 1) gives -1",
         {{"lvlCmplx_delta1", -4294967297}},
         nullptr,
         "levelCompexity_delta1",
         -1},
        {"2^31 wraps",
         {{"lvlCmplx_delta2", 2147483648}},
         nullptr,
         "levelCompexity_delta2",
         std::numeric_limits<int>::min()},
        {"a 64-bit number stays 64-bit", {{"estimatedCPV", 1e-7}}, nullptr, "estimatedCPV", 1e-7},
        {"and is narrowed for a float",
         {{"sessionResetDelayMins", 0.1}},
         nullptr,
         "sessionResetDelayMins",
         0.1f},
        {"too large for a float",
         {{"sessionResetDelayMins", "1e300"}},
         nullptr,
         "sessionResetDelayMins",
         inf},
        {"the small-m key is not the one read",
         {{"videoAd_minDelaySecs", 99}, {"videoAd_MinDelaySecs", 7.5}},
         nullptr,
         "videoAd_minDelaySecs",
         7.5f},
        {"the small-m key alone gives nothing",
         {{"videoAd_minDelaySecs", 99}},
         "videoAd_MinDelaySecs",
         nullptr,
         0},
        {"a missing text gives nothing, not an empty text", json::object(), "stuffToBuyPriceList",
         nullptr, 0},
    };
    const std::string shippedPrices = config->StuffToBuyPriceList();
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRemoteFields(*config, shipped);
        // The shipped value is 3, which is also what the first cases expect, and the document
        // holds 4. Starting from 9 tells a real write from none at all.
        config->SetVideoAdCyclePeriod(9);
        json doc = FullDocument();
        doc.update(c.overrides);
        if (c.removed) doc.erase(c.removed);
        server.Serve("/doc", doc.dump());
        // A folder for each case, because a set activated by an earlier case would otherwise be
        // applied in the cases that expect nothing.
        Service(server.Url("/doc"), dir / std::to_string(run++));
        StartManager();
        ASSERT_TRUE(WaitForPass());
        engine.Frame(0.02f);
        if (!c.field) {
            EXPECT_EQ(config->VideoAdCyclePeriod(), 9);  // nothing written
            EXPECT_EQ(config->StuffToBuyPriceList(), shippedPrices);
            EXPECT_TRUE(
                log.Contains(std::string("the fetched values have no \"") + c.removed + "\""));
            // The checks below need a field, and these cases have none.
            continue;
        }
        EXPECT_EQ(GameConfiguration::FindField(c.field)->Get(*config), c.value);
        EXPECT_TRUE(log.Errors().empty());
    }
}

TEST_F(RemoteConfigManagerTest, ADecimalCommaLocaleChangesNoValue) {
    test::GermanLocale german;
    // The locale may not be installed on the machine; without it the test would prove nothing, so
    // it is skipped with the reason.
    if (!german.ok()) GTEST_SKIP() << german.why();
    test::LocalServer server;
    json doc = FullDocument();
    // Fractions are sent both as text and as number, since the two may take different ways to a
    // value and neither may depend on the locale.
    doc["sessionResetDelayMins"] = "2.5";
    doc["videoAd_MinDelaySecs"] = 7.25;
    doc["estimatedCPV"] = "0.0125";
    server.Serve("/doc", doc.dump());
    Service(server.Url("/doc"));
    config->SetSessionResetDelayMins(1.5f);  // a default with a fraction goes out as "1.5"
    StartManager();
    ASSERT_TRUE(WaitForPass());
    engine.Frame(0.02f);
    EXPECT_EQ(config->SessionResetDelayMins(), 2.5f);
    EXPECT_EQ(config->VideoAd_minDelaySecs(), 7.25f);
    EXPECT_EQ(config->EstimatedCPV(), 0.0125);
    EXPECT_TRUE(log.Errors().empty());

    // A parser that followed the locale would take this as 2.5, the value the earlier set already
    // gave. The field alone cannot tell the two apart, so the error line below is the real proof.
    doc["sessionResetDelayMins"] = "2,5";
    server.Serve("/doc", doc.dump());
    StartManager();
    ASSERT_TRUE(WaitForPass());
    engine.Frame(0.02f);
    EXPECT_EQ(config->SessionResetDelayMins(), 2.5f);  // the earlier set's
    EXPECT_EQ(log.Errors(), std::vector<std::string>{
                                "Remote settings: the fetched value of \"sessionResetDelayMins\" "
                                "is not a valid number; the fetched values are not activated, and "
                                "the last good ones stay."});
}

TEST_F(RemoteConfigManagerTest, ActivatedValuesComeBackWithoutNetworkAndADamagedFileIsMovedAside) {
    {
        test::LocalServer server;
        server.Serve("/doc", FullDocument().dump());
        Service(server.Url("/doc"));
        StartManager();
        ASSERT_TRUE(WaitForPass());
        engine.Frame(0.02f);
        ASSERT_EQ(RemoteFields(*config), FullDocumentFields());
        StopManager();
    }
    // The next run: no URL, no network.
    SetRemoteFields(*config, shipped);
    // Opens the same folder as before without a URL, so the stored file is the only source the
    // values can come from.
    const fs::path state = Service("").stateFile();
    StartManager();
    ASSERT_TRUE(WaitForPass());
    engine.Frame(0.02f);
    EXPECT_EQ(RemoteFields(*config), FullDocumentFields());
    EXPECT_EQ(AfterFetching().front(), "Remote settings: no URL is set; nothing to fetch.");
    EXPECT_TRUE(log.Errors().empty());
    StopManager();
    // The old service is destroyed before its file is spoilt, so that the damage is met by a new
    // one that reads the file from the start.
    services.clear();

    // A run that finds the file damaged starts without it.
    SetRemoteFields(*config, shipped);
    // The text stops in the middle of the object, as a write that was cut off would leave it.
    std::ofstream(state, std::ios::binary | std::ios::trunc)
        << R"({"activated": {"configVersion": )";
    // The damaged file is reported while the service is built, so the log is cleared before that
    // and checked before StartManager, which clears it again.
    log.Clear();
    Service("");
    ASSERT_EQ(log.Errors().size(), 1u);
    // The end of the new name is the time on the fake clock, so 10:00:00 gives 100000.
    EXPECT_NE(
        log.Errors()[0].find("moved it aside to " + state.string() + ".corrupt-20260423-100000"),
        std::string::npos)
        << log.Errors()[0];
    EXPECT_TRUE(fs::exists(state.string() + ".corrupt-20260423-100000"));
    StartManager();
    ASSERT_TRUE(WaitForPass());
    engine.Frame(0.02f);
    // With the damaged set out of the way only the defaults are left to read, so nothing is
    // written and the shipped values stand.
    EXPECT_EQ(RemoteFields(*config), shipped);
    EXPECT_TRUE(log.Contains("\"estimatedCPV\" has no value yet; nothing applied."));
}

}  // namespace
}  // namespace tw
