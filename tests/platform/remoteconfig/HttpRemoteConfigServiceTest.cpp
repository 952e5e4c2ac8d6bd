#include "platform/remoteconfig/HttpRemoteConfigService.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "platform/engine/Assets.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Pipes.h"
#include "platform/remoteconfig/LocalServer.h"
#include "platform/remoteconfig/RemoteConfigSettings.h"
#include "platform/remoteconfig/TestCertificate.h"
#include "support/LogCapture.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using namespace std::chrono_literals;

const Clock::UtcTime kNoon{sys_days{2026y / 4 / 23} + 10h};

class HttpRemoteConfigServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("tw-remote-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        Clock::Install(clock.get());
    }
    void TearDown() override {
        Clock::Install(nullptr);
        fs::remove_all(dir);
    }

    HttpRemoteConfigService::Options Options(std::string url) const {
        HttpRemoteConfigService::Options o;
        o.url = std::move(url);
        o.dataFolder = dir;
        o.connectTimeout = 2s;
        o.readTimeout = 2s;
        o.requestDeadline = 5s;
        return o;
    }
    static FetchTask Fetch(RemoteConfigService& service, seconds cacheExpiration = 0s) {
        auto done = std::make_shared<std::promise<FetchTask>>();
        std::future<FetchTask> result = done->get_future();
        service.FetchAsync(cacheExpiration, [done](const FetchTask& t) { done->set_value(t); });
        EXPECT_EQ(result.wait_for(20s), std::future_status::ready);
        return result.get();
    }
    static DependencyStatus Check(RemoteConfigService& service) {
        auto done = std::make_shared<std::promise<DependencyStatus>>();
        std::future<DependencyStatus> result = done->get_future();
        service.CheckAndFixDependenciesAsync([done](DependencyStatus s) { done->set_value(s); });
        EXPECT_EQ(result.wait_for(20s), std::future_status::ready);
        return result.get();
    }
    static void Write(const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }

    fs::path dir;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(kNoon);
    test::LogCapture log;
};

TEST_F(HttpRemoteConfigServiceTest, TheDependencyCheckFailsOnlyWhenTheDataFolderCannotBeWritten) {
    Write(dir / "plain-file", "x");
    struct Case {
        fs::path folder;
        DependencyStatus status;
    };
    for (const Case& c : {Case{dir / "fresh" / "folder", DependencyStatus::Available},
                          Case{dir / "plain-file" / "sub", DependencyStatus::UnavailablePermission},
                          Case{fs::path(), DependencyStatus::UnavailablePermission}}) {
        log.Clear();
        auto options = Options("");
        options.dataFolder = c.folder;
        HttpRemoteConfigService service(options);
        EXPECT_EQ(Check(service), c.status) << c.folder;
        EXPECT_EQ(log.Errors().size(), c.status == DependencyStatus::Available ? 0u : 1u);
        if (!c.folder.empty() && c.status != DependencyStatus::Available) {
            EXPECT_TRUE(log.Contains(c.folder.string())) << c.folder;
        }
    }
    const char* names[] = {"available",
                           "unavailable-disabled",
                           "unavailable-invalid",
                           "unavailable-missing",
                           "unavailable-permission",
                           "unavailable-update-required",
                           "unavailable-updating",
                           "unavailable-other"};
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(DependencyStatusName(static_cast<DependencyStatus>(i)), names[i]);
}

TEST_F(HttpRemoteConfigServiceTest, FetchedValuesWaitForActivationAndReadsFallBackToDefaults) {
    test::LocalServer server;
    server.Serve("/doc", R"({"a": "remote", "n": 4294967299})");
    HttpRemoteConfigService service(Options(server.Url("/doc")));
    service.SetDefaults({{"a", std::string("default")}, {"b", true}});
    EXPECT_EQ(service.Info().LastStatus, LastFetchStatus::NoFetchYet);

    EXPECT_EQ(service.GetValue("a").StringValue(), "default");
    EXPECT_EQ(service.GetValue("a").Source, ValueSource::Default);
    ConfigValue none = service.GetValue("missing");
    EXPECT_EQ(none.StringValue(), "");
    EXPECT_EQ(none.Source, ValueSource::Static);
    EXPECT_EQ(none.BooleanValue(), std::nullopt);
    EXPECT_EQ(none.LongValue(), std::nullopt);
    EXPECT_EQ(none.DoubleValue(), std::nullopt);

    FetchTask task = Fetch(service);
    EXPECT_TRUE(task.IsCompleted);
    EXPECT_FALSE(task.IsFaulted || task.IsCanceled);
    FetchInfo info = service.Info();
    EXPECT_EQ(info.LastStatus, LastFetchStatus::Success);
    EXPECT_EQ(info.FetchTime, DateTime::FromUtc(kNoon));
    EXPECT_EQ(service.GetValue("a").StringValue(), "default");  // fetched, not yet activated

    EXPECT_TRUE(service.ActivateFetched());
    EXPECT_FALSE(service.ActivateFetched());
    EXPECT_EQ(service.GetValue("a").StringValue(), "remote");
    EXPECT_EQ(service.GetValue("a").Source, ValueSource::Remote);
    EXPECT_EQ(service.GetValue("n").LongValue(), 4294967299);
    EXPECT_EQ(service.GetValue("b").BooleanValue(), true);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(HttpRemoteConfigServiceTest, ThrottlesAsTheServerAsksWithoutSendingRequestsMeanwhile) {
    struct Case {
        int status;
        const char* retryAfter;
        int seconds;
    };
    for (const Case& c : {Case{429, "600", 600}, Case{503, "30", 30}, Case{429, nullptr, 120},
                          Case{503, "soon", 120}, Case{429, "99999999", 24 * 3600}}) {
        SCOPED_TRACE(std::to_string(c.status) + " " + (c.retryAfter ? c.retryAfter : "-"));
        clock->SetUtc(kNoon);
        fs::remove(dir / HttpRemoteConfigService::kStateFileName);
        test::LocalServer server;
        test::LocalServer::Answer answer{c.status, "{}", {}, false};
        if (c.retryAfter) answer.headers.emplace("Retry-After", c.retryAfter);
        server.Serve("/doc", answer);
        auto service = std::make_unique<HttpRemoteConfigService>(Options(server.Url("/doc")));

        FetchTask task = Fetch(*service);
        EXPECT_TRUE(task.IsFaulted);
        FetchInfo info = service->Info();
        EXPECT_EQ(info.LastStatus, LastFetchStatus::Failure);
        EXPECT_EQ(info.LastFetchFailureReason, FetchFailureReason::Throttled);
        EXPECT_EQ(info.ThrottledEndTime, DateTime::FromUtc(kNoon).AddSeconds(c.seconds));

        // Until the end time no request goes out, from this instance or the next run's.
        clock->Advance(seconds(c.seconds - 1));
        EXPECT_TRUE(Fetch(*service).IsFaulted);
        EXPECT_EQ(service->Info().LastFetchFailureReason, FetchFailureReason::Throttled);
        service = std::make_unique<HttpRemoteConfigService>(Options(server.Url("/doc")));
        EXPECT_TRUE(Fetch(*service).IsFaulted);
        EXPECT_EQ(server.Requests("/doc"), 1);

        clock->Advance(1s);
        server.Serve("/doc", R"({"a": "1"})");
        EXPECT_FALSE(Fetch(*service).IsFaulted);
        EXPECT_EQ(server.Requests("/doc"), 2);
        EXPECT_EQ(service->Info().LastStatus, LastFetchStatus::Success);
    }
}

TEST_F(HttpRemoteConfigServiceTest, FollowsOneRedirectAndNoMore) {
    test::LocalServer server;
    server.Serve("/doc", R"({"a": "1"})");
    auto redirect = [](std::string to) {
        return test::LocalServer::Answer{302, "", {{"Location", std::move(to)}}, false};
    };
    server.Serve("/one", redirect("/doc"));
    server.Serve("/absolute", redirect(server.Url("/doc")));
    server.Serve("/two", redirect("/one"));
    struct Case {
        const char* path;
        bool fetched;
    };
    for (const Case& c : {Case{"/one", true}, Case{"/absolute", true}, Case{"/two", false}}) {
        int before = server.Requests("/doc");
        HttpRemoteConfigService service(Options(server.Url(c.path)));
        EXPECT_EQ(Fetch(service).IsFaulted, !c.fetched) << c.path;
        EXPECT_EQ(server.Requests("/doc"), before + (c.fetched ? 1 : 0)) << c.path;
        EXPECT_EQ(service.Info().LastStatus,
                  c.fetched ? LastFetchStatus::Success : LastFetchStatus::Failure);
    }
    EXPECT_TRUE(log.Contains("127.0.0.1 redirects (HTTP 302) a second time"));
}

TEST_F(HttpRemoteConfigServiceTest, FailuresLogTheHostAndStatusButNeverTheUrlOrTheBody) {
    test::LocalServer server;
    const std::string big = "{\"a\": \"" + std::string(70 * 1024, 'S') + "\"}";
    struct Case {
        std::string path;
        test::LocalServer::Answer answer;
        const char* logged;
    };
    const Case cases[] = {
        {"/404", {404, "SECRET body", {}, false}, "gave HTTP 404"},
        {"/500", {500, "{\"SECRET\": 1}", {}, false}, "gave HTTP 500"},
        {"/html", {200, "<html>SECRET</html>", {}, false}, "is not usable (not JSON"},
        {"/array", {200, "[\"SECRET\"]", {}, false}, "is not usable (not a JSON object)"},
        {"/null", {200, "{\"a\": \"SECRET\", \"b\": null}", {}, false}, "\"b\": null"},
        {"/big", {200, big, {}, false}, "larger than 65536 bytes"},
    };
    for (const Case& c : cases) {
        server.Serve(c.path, c.answer);
        log.Clear();
        HttpRemoteConfigService service(
            Options("http://reader:hunter2@127.0.0.1:" + std::to_string(server.port()) + c.path +
                    "?token=tok3n#frag"));
        FetchTask task = Fetch(service);
        EXPECT_TRUE(task.IsFaulted) << c.path;
        EXPECT_EQ(service.Info().LastStatus, LastFetchStatus::Failure);
        EXPECT_EQ(service.Info().LastFetchFailureReason, FetchFailureReason::Error);
        ASSERT_EQ(log.Errors().size(), 1u) << c.path;
        EXPECT_NE(log.Errors()[0].find(c.logged), std::string::npos) << log.Errors()[0];
        EXPECT_NE(log.Errors()[0].find("127.0.0.1"), std::string::npos) << log.Errors()[0];
        for (const auto& line : log.Lines())
            for (const char* secret : {"SECRET", "tok3n", "token", "hunter2", "SSSS", "/404"})
                EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
        EXPECT_EQ(service.GetValue("a").StringValue(), "");
    }
    // Nothing listening.
    std::string gone;
    {
        test::LocalServer closed;
        gone = closed.Url("/doc");
    }
    log.Clear();
    HttpRemoteConfigService service(Options(gone));
    EXPECT_TRUE(Fetch(service).IsFaulted);
    EXPECT_EQ(service.Info().LastFetchFailureReason, FetchFailureReason::Error);
    EXPECT_TRUE(log.Contains("fetching from 127.0.0.1 failed (cannot connect)"));
}

TEST_F(HttpRemoteConfigServiceTest, CancelAndShutdownEndAStalledRequestWithoutWaitingItOut) {
    test::LocalServer server;
    server.Serve("/stall", test::LocalServer::Answer{200, "", {}, true});
    auto options = Options(server.Url("/stall"));
    options.readTimeout = 60s;
    options.requestDeadline = 120s;

    auto service = std::make_unique<HttpRemoteConfigService>(options);
    auto first = std::make_shared<std::promise<FetchTask>>();
    service->FetchAsync(0s, [first](const FetchTask& t) { first->set_value(t); });
    ASSERT_TRUE(test::WaitUntil([&] { return server.Requests("/stall") == 1; }));
    EXPECT_EQ(service->Info().LastStatus, LastFetchStatus::Pending);
    auto started = steady_clock::now();
    service->CancelFetch();
    auto f = first->get_future();
    ASSERT_EQ(f.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(f.get().IsCanceled);
    EXPECT_EQ(service->Info().LastStatus, LastFetchStatus::Failure);
    EXPECT_EQ(service->Info().LastFetchFailureReason, FetchFailureReason::Other);

    // Shutdown with one request in flight and another queued: both end as cancelled.
    std::vector<FetchTask> ended;
    std::mutex mutex;
    for (int i = 0; i < 2; ++i)
        service->FetchAsync(0s, [&](const FetchTask& t) {
            std::lock_guard lock(mutex);
            ended.push_back(t);
        });
    ASSERT_TRUE(test::WaitUntil([&] { return server.Requests("/stall") == 2; }));
    service.reset();
    EXPECT_LT(steady_clock::now() - started, 5s);
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_TRUE(ended[0].IsCanceled && ended[1].IsCanceled);
}

// The same over TLS, where cutting a connection off also makes the library write on it (the
// end of the TLS session, or the request after a handshake that the cancel overtook): the
// fetch ends as cancelled and the game, which goes on to its last save, lives on.
TEST_F(HttpRemoteConfigServiceTest, CancelAndShutdownEndAStalledTlsExchangeWithoutWaitingItOut) {
    if (!HttpRemoteConfigService::SupportsHttps()) GTEST_SKIP() << "this build has no TLS";
    test::TestCertificate certificate;
    const fs::path trusted = dir / "trusted.pem";
    certificate.Save(trusted);
    ASSERT_EQ(::setenv("SSL_CERT_FILE", trusted.c_str(), 1), 0);

    // Holds each handshake at the server's first step until the test lets go.
    struct Hold {
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
        int hellos = 0;
    } hold;
    auto onHello = [](SSL*, int*, void* arg) {
        Hold& h = *static_cast<Hold*>(arg);
        std::unique_lock lock(h.mutex);
        ++h.hellos;
        h.changed.notify_all();
        h.changed.wait(lock, [&] { return h.released; });
        return SSL_CLIENT_HELLO_SUCCESS;
    };
    auto release = [&] {
        std::lock_guard lock(hold.mutex);
        hold.released = true;
        hold.changed.notify_all();
    };
    auto hellos = [&] {
        std::lock_guard lock(hold.mutex);
        return hold.hellos;
    };

    struct Case {
        const char* name;
        bool heldHandshake;  // else the request is sent and never answered
    };
    for (const Case& c : {Case{"a request never answered", false},
                          Case{"a handshake answered only after the cancel", true}}) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(hold.mutex);
            hold.released = !c.heldHandshake;
            hold.hellos = 0;
        }
        test::LocalServer server([&](SSL_CTX& ctx) {
            SSL_CTX_set_client_hello_cb(&ctx, onHello, &hold);
            return certificate.Use(ctx);
        });
        server.Serve("/stall", test::LocalServer::Answer{200, "", {}, true});
        // The server library ignores SIGPIPE for the whole process as it starts; the game has
        // no server, so that is undone, and the game's own way is taken, as its main does.
        std::signal(SIGPIPE, SIG_DFL);
        IgnoreBrokenPipes();
        // Before the server goes, whatever failed: it waits for the handshakes it holds.
        std::shared_ptr<void> letGo(nullptr, [&](void*) { release(); });
        auto options = Options(server.Url("/stall"));
        options.readTimeout = 60s;
        options.requestDeadline = 120s;
        auto started = [&](int n) {
            return test::WaitUntil(
                [&] { return c.heldHandshake ? hellos() == n : server.Requests("/stall") == n; });
        };

        auto service = std::make_unique<HttpRemoteConfigService>(options);
        auto first = std::make_shared<std::promise<FetchTask>>();
        service->FetchAsync(0s, [first](const FetchTask& t) { first->set_value(t); });
        ASSERT_TRUE(started(1));
        service->CancelFetch();
        if (c.heldHandshake) release();
        auto f = first->get_future();
        ASSERT_EQ(f.wait_for(5s), std::future_status::ready);
        EXPECT_TRUE(f.get().IsCanceled);
        EXPECT_EQ(service->Info().LastFetchFailureReason, FetchFailureReason::Other);

        if (c.heldHandshake) {
            std::lock_guard lock(hold.mutex);
            hold.released = false;
        }
        std::vector<FetchTask> ended;
        std::mutex mutex;
        for (int i = 0; i < 2; ++i)
            service->FetchAsync(0s, [&](const FetchTask& t) {
                std::lock_guard lock(mutex);
                ended.push_back(t);
            });
        ASSERT_TRUE(started(2));
        // The shutdown waits on the worker, so the held handshake is let go beside it.
        std::thread releaser;
        if (c.heldHandshake) releaser = std::thread(release);
        service.reset();
        if (releaser.joinable()) releaser.join();
        ASSERT_EQ(ended.size(), 2u);
        EXPECT_TRUE(ended[0].IsCanceled && ended[1].IsCanceled);
        EXPECT_TRUE(log.Contains("the request to 127.0.0.1 was cancelled"));
    }
    ::unsetenv("SSL_CERT_FILE");
}

TEST_F(HttpRemoteConfigServiceTest, TheRequestDeadlineBoundsAServerThatNeverAnswers) {
    test::LocalServer server;
    server.Serve("/stall", test::LocalServer::Answer{200, "", {}, true});
    auto options = Options(server.Url("/stall"));
    options.readTimeout = 60s;
    options.requestDeadline = 300ms;
    HttpRemoteConfigService service(options);
    auto started = steady_clock::now();
    FetchTask task = Fetch(service);
    EXPECT_TRUE(task.IsFaulted);
    EXPECT_FALSE(task.IsCanceled);
    EXPECT_LT(steady_clock::now() - started, 3s);
    EXPECT_TRUE(log.Contains("no answer from 127.0.0.1 within 300 ms"));
    EXPECT_EQ(service.Info().LastFetchFailureReason, FetchFailureReason::Error);
}

TEST_F(HttpRemoteConfigServiceTest, FileUrlsBadUrlsAndHttps) {
    Write(dir / "my doc.json", R"({"a": "from file"})");
    Write(dir / "big.json", std::string(remote::kMaxDocumentBytes + 1, ' '));
    struct Case {
        std::string url;
        bool fetched;
        const char* logged;
    };
    const std::string base = "file://" + dir.string();
    const Case cases[] = {
        {base + "/my%20doc.json", true, "fetched 1 values from"},
        {base + "/missing.json", false, "cannot use"},
        {base + "/big.json", false, "larger than 65536 bytes"},
        {"ftp://example.com/doc", false, "unsupported scheme ftp"},
        {"example.com/doc", false, "no scheme"},
        {"", false, "no URL is set"},
    };
    int run = 0;
    for (const Case& c : cases) {
        log.Clear();
        auto options = Options(c.url);
        options.dataFolder = dir / ("data" + std::to_string(run++));
        HttpRemoteConfigService service(options);
        EXPECT_EQ(Fetch(service).IsFaulted, !c.fetched) << c.url;
        EXPECT_TRUE(log.Contains(c.logged)) << c.url;
        service.ActivateFetched();
        EXPECT_EQ(service.GetValue("a").StringValue(), c.fetched ? "from file" : "") << c.url;
    }

    // A plain HTTP server behind an https URL: a TLS failure, reported as such.
    test::LocalServer server;
    server.Serve("/doc", R"({"a": "1"})");
    log.Clear();
    HttpRemoteConfigService service(
        Options("https://127.0.0.1:" + std::to_string(server.port()) + "/doc"));
    EXPECT_TRUE(Fetch(service).IsFaulted);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find(HttpRemoteConfigService::SupportsHttps() ? "TLS" : "no TLS"),
              std::string::npos)
        << log.Errors()[0];
}

TEST_F(HttpRemoteConfigServiceTest, ACacheExpirationSkipsTheRequestWhileTheLastFetchIsYounger) {
    test::LocalServer server;
    server.Serve("/doc", R"({"a": "1"})");
    HttpRemoteConfigService service(Options(server.Url("/doc")));
    EXPECT_FALSE(Fetch(service, 3600s).IsFaulted);
    clock->Advance(3599s);
    EXPECT_FALSE(Fetch(service, 3600s).IsFaulted);
    EXPECT_EQ(server.Requests("/doc"), 1);
    EXPECT_FALSE(Fetch(service, 0s).IsFaulted);  // zero: always ask
    EXPECT_EQ(server.Requests("/doc"), 2);
    clock->Advance(3600s);
    EXPECT_FALSE(Fetch(service, 3600s).IsFaulted);
    EXPECT_EQ(server.Requests("/doc"), 3);
}

TEST_F(HttpRemoteConfigServiceTest, ADamagedStateFileIsMovedAsideAndLogged) {
    const fs::path state = dir / HttpRemoteConfigService::kStateFileName;
    const char* damaged[] = {
        "not json {",
        "[]",
        R"({"fetchTime": "04/23/2026 09:00:00"})",
        R"({"activated": {"a": 1}})",
        R"({"activated": {"a": "1"}, "fetchTime": "yesterday"})",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        for (auto& entry : fs::directory_iterator(dir)) fs::remove(entry.path());
        Write(state, text);
        log.Clear();
        HttpRemoteConfigService service(Options(""));
        EXPECT_EQ(service.GetValue("a").StringValue(), "");
        fs::path aside = state.string() + ".corrupt-20260423-100000";
        EXPECT_TRUE(fs::exists(aside));
        EXPECT_FALSE(fs::exists(state));
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find("moved it aside to " + aside.string()), std::string::npos)
            << log.Errors()[0];
    }
    // A second damaged file the same second does not replace the first one moved aside.
    Write(state, "[]");
    HttpRemoteConfigService again(Options(""));
    EXPECT_TRUE(fs::exists(state.string() + ".corrupt-20260423-100000-2"));

    // A sound file loads.
    Write(state, R"({"activated": {"a": "kept"}, "fetchTime": "04/23/2026 09:00:00"})");
    log.Clear();
    HttpRemoteConfigService sound(Options(""));
    EXPECT_EQ(sound.GetValue("a").StringValue(), "kept");
    EXPECT_EQ(sound.Info().FetchTime, *DateTime::FromParts(2026, 4, 23, 9));
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(HttpRemoteConfigServiceTest, TheSettingsAssetGivesTheUrlOrNone) {
    EXPECT_EQ(RemoteConfigSettings::Load(Assets(TW_ASSETS_DIR)).url, "");
    EXPECT_TRUE(log.Errors().empty());
    fs::create_directories(dir / "settings");
    struct Case {
        const char* text;
        const char* url;
        size_t errors;
    };
    for (const Case& c :
         {Case{R"({"comment": "c", "url": "http://example.com/doc"})", "http://example.com/doc", 0},
          Case{R"({"url": 5})", "", 1}, Case{R"({"urls": "x"})", "", 1}, Case{"[]", "", 1},
          Case{"{", "", 1}}) {
        log.Clear();
        Write(dir / "settings" / "RemoteConfig.json", c.text);
        EXPECT_EQ(RemoteConfigSettings::Load(Assets(dir)).url, c.url) << c.text;
        EXPECT_EQ(log.Errors().size(), c.errors) << c.text;
    }
}

}  // namespace
}  // namespace tw
