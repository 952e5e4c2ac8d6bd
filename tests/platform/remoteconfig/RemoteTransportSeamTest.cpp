#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/Files.h"
#include "platform/remoteconfig/HttpRemoteConfigService.h"
#include "platform/remoteconfig/ScriptedTransport.h"
#include "support/LogCapture.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using namespace std::chrono_literals;
using test::ScriptedTransport;

const Clock::UtcTime kNoon{sys_days{2026y / 4 / 23} + 10h};

// Threads of this process, from the kernel's list.
size_t ThreadCount() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// The service over a transport that answers later, as the web build's does: the same rules,
// no thread, and every callback on the thread that delivers the answer.
class RemoteTransportSeamTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code ec;
        folder = TemporaryFolder::Make("tw-remote-seam-", ec);
        ASSERT_TRUE(folder) << ec.message();
        dir = folder->path();
        Clock::Install(clock.get());
    }
    void TearDown() override { Clock::Install(nullptr); }

    std::unique_ptr<HttpRemoteConfigService> Make(std::string url) {
        HttpRemoteConfigService::Options o;
        o.url = std::move(url);
        o.dataFolder = dir;
        o.requestDeadline = 5s;
        auto transport = std::make_unique<ScriptedTransport>();
        net = transport.get();
        return std::make_unique<HttpRemoteConfigService>(o, std::move(transport));
    }

    std::optional<TemporaryFolder> folder;
    fs::path dir;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(kNoon);
    test::LogCapture log;
    ScriptedTransport* net = nullptr;  // owned by the service
};

TEST_F(RemoteTransportSeamTest, NoThreadStartsAndFetchesEndInTurnAsTheAnswersCome) {
    const size_t threads = ThreadCount();
    auto service = Make("http://reader:hunter2@example.test:8080/doc?token=tok3n#frag");
    EXPECT_EQ(ThreadCount(), threads);
    std::vector<std::string> ended;
    service->CheckAndFixDependenciesAsync(
        [&](DependencyStatus s) { ended.push_back(DependencyStatusName(s)); });
    for (int i = 0; i < 2; ++i)
        service->FetchAsync(0s, [&](const FetchTask& t) {
            ended.push_back(t.IsFaulted ? "faulted" : "succeeded");
        });

    // The second fetch waits behind the first one's answer.
    ASSERT_EQ(net->requests.size(), 1u);
    const RemoteTransport::Request& request = net->requests[0];
    EXPECT_EQ(request.origin, "http://example.test:8080");
    EXPECT_EQ(request.target, "/doc?token=tok3n");
    EXPECT_GT(request.deadline, steady_clock::now());
    EXPECT_LE(request.deadline, steady_clock::now() + 5s);
    EXPECT_EQ(service->Info().LastStatus, LastFetchStatus::Pending);
    EXPECT_EQ(ended, (std::vector<std::string>{"available"}));

    ASSERT_TRUE(net->Reply(ScriptedTransport::Status(200, R"({"a": "remote"})")));
    EXPECT_EQ(ended, (std::vector<std::string>{"available", "succeeded"}));
    EXPECT_TRUE(service->ActivateFetched());
    ASSERT_EQ(net->requests.size(), 2u);

    // A failed fetch leaves the values as they were.
    ASSERT_TRUE(net->Reply(ScriptedTransport::Status(500)));
    EXPECT_EQ(ended, (std::vector<std::string>{"available", "succeeded", "faulted"}));
    EXPECT_FALSE(service->ActivateFetched());
    EXPECT_EQ(service->GetValue("a").StringValue(), "remote");
    EXPECT_EQ(ThreadCount(), threads);
    EXPECT_TRUE(log.Contains("fetched 1 values from example.test (HTTP 200)"));
    for (const auto& line : log.Lines())
        for (const char* secret : {"tok3n", "hunter2", "/doc"})
            EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
}

TEST_F(RemoteTransportSeamTest, CancelAndShutdownEndTheAwaitedAnswerAtOnce) {
    auto service = Make("http://example.test/doc");
    std::vector<std::string> ended;
    auto record = [&](const char* what) {
        return [&ended, what](const FetchTask& t) {
            ended.push_back(std::string(what) + (t.IsCanceled ? " cancelled" : " not cancelled"));
        };
    };
    service->FetchAsync(0s, record("first"));
    service->CancelFetch();
    EXPECT_EQ(ended, (std::vector<std::string>{"first cancelled"}));
    EXPECT_FALSE(net->InFlight());
    EXPECT_EQ(service->Info().LastStatus, LastFetchStatus::Failure);
    EXPECT_EQ(service->Info().LastFetchFailureReason, FetchFailureReason::Other);

    // Shutdown with one request awaited and another fetch and a check queued behind it.
    service->FetchAsync(0s, record("second"));
    service->FetchAsync(0s, record("third"));
    service->CheckAndFixDependenciesAsync([&](DependencyStatus s) {
        ended.push_back(std::string("check ") + DependencyStatusName(s));
    });
    ASSERT_EQ(net->requests.size(), 2u);
    service.reset();
    EXPECT_EQ(ended, (std::vector<std::string>{"first cancelled", "second cancelled",
                                               "third cancelled", "check available"}));
}

TEST_F(RemoteTransportSeamTest, UrlsTheTransportCanAndCannotFetch) {
    struct Case {
        const char* url;
        bool relativeUrls, https;
        const char* origin;  // of the request; nullptr: none is sent
        const char* target;
        const char* logged;
    };
    const Case cases[] = {
        {"settings/remote.json", true, true, "", "settings/remote.json",
         "from the page's server (HTTP 200)"},
        {"/remote.json?v=2#top", true, true, "", "/remote.json?v=2", "from the page's server"},
        {"settings/remote.json", false, true, nullptr, nullptr, "the URL has no scheme"},
        {"https://example.test/doc", true, true, "https://example.test", "/doc",
         "from example.test (HTTP 200)"},
        {"https://example.test/doc", true, false, nullptr, nullptr, "has no TLS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        log.Clear();
        fs::remove(dir / HttpRemoteConfigService::kStateFileName);
        auto service = Make(c.url);
        net->relativeUrls = c.relativeUrls;
        net->https = c.https;
        FetchTask task;
        service->FetchAsync(0s, [&](const FetchTask& t) { task = t; });
        if (c.origin) {
            ASSERT_EQ(net->requests.size(), 1u);
            EXPECT_EQ(net->requests[0].origin, c.origin);
            EXPECT_EQ(net->requests[0].target, c.target);
            net->Reply(ScriptedTransport::Status(200, R"({"a": "1"})"));
        }
        EXPECT_TRUE(task.IsCompleted);
        EXPECT_EQ(task.IsFaulted, c.origin == nullptr);
        EXPECT_EQ(net->requests.empty(), c.origin == nullptr);
        EXPECT_TRUE(log.Contains(c.logged));
    }
}

TEST_F(RemoteTransportSeamTest, ARedirectAsksTheTransportOnceMore) {
    auto redirect = [](int status, const char* to) {
        RemoteTransport::Answer answer = ScriptedTransport::Status(status);
        answer.location = to;
        return answer;
    };
    auto service = Make("http://example.test/doc");
    FetchTask task;
    service->FetchAsync(0s, [&](const FetchTask& t) { task = t; });
    net->Reply(redirect(301, "https://cdn.example.test/doc.json"));
    ASSERT_EQ(net->requests.size(), 2u);
    EXPECT_EQ(net->requests[1].origin, "https://cdn.example.test");
    EXPECT_EQ(net->requests[1].target, "/doc.json");
    EXPECT_EQ(net->requests[1].deadline, net->requests[0].deadline);  // one deadline for both
    net->Reply(redirect(302, "/again"));
    EXPECT_TRUE(task.IsFaulted);
    EXPECT_EQ(net->requests.size(), 2u);
    EXPECT_TRUE(log.Contains("example.test redirects (HTTP 301) to cdn.example.test."));
    EXPECT_TRUE(log.Contains("cdn.example.test redirects (HTTP 302) a second time"));
}

TEST_F(RemoteTransportSeamTest, EveryAnswerThatFailsKeepsThePreviousValuesAndSaysWhy) {
    auto with = [](auto change) {
        RemoteTransport::Answer answer;
        change(answer);
        return answer;
    };
    using Answer = RemoteTransport::Answer;
    struct Case {
        const char* name;
        Answer answer;
        FetchFailureReason reason;
        const char* logged;
    };
    const Case cases[] = {
        {"outOfTime", with([](Answer& a) { a.outOfTime = true; }), FetchFailureReason::Error,
         "no answer from example.test within 5000 ms"},
        {"unreachable", with([](Answer& a) { a.failure = "cannot connect"; }),
         FetchFailureReason::Error, "fetching from example.test failed (cannot connect)"},
        {"unexplained", Answer{}, FetchFailureReason::Error, "failed (the request failed)"},
        {"tooLarge", with([](Answer& a) {
             a = ScriptedTransport::Status(200);
             a.tooLarge = true;
         }),
         FetchFailureReason::Error, "(HTTP 200) is larger than 65536 bytes"},
        {"cutShort", with([](Answer& a) {
             a = ScriptedTransport::Status(200, R"({"a": "new"})");
             a.failure = "the answer's compression is broken";
         }),
         FetchFailureReason::Error, "gave HTTP 200 cut short (the answer's compression is broken)"},
        {"notFound", ScriptedTransport::Status(404), FetchFailureReason::Error, "gave HTTP 404"},
        {"notAnObject", ScriptedTransport::Status(200, R"(["new"])"), FetchFailureReason::Error,
         "is not usable (not a JSON object)"},
        {"throttled", with([](Answer& a) {
             a = ScriptedTransport::Status(503);
             a.retryAfter = "30";
         }),
         FetchFailureReason::Throttled, "example.test throttles (HTTP 503)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        std::ofstream(dir / HttpRemoteConfigService::kStateFileName)
            << R"({"activated": {"a": "kept"}})";
        auto service = Make("http://example.test/doc");
        FetchTask task;
        service->FetchAsync(0s, [&](const FetchTask& t) { task = t; });
        ASSERT_TRUE(net->Reply(c.answer));
        EXPECT_TRUE(task.IsFaulted);
        EXPECT_EQ(service->Info().LastStatus, LastFetchStatus::Failure);
        EXPECT_EQ(service->Info().LastFetchFailureReason, c.reason);
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_FALSE(service->ActivateFetched());
        EXPECT_EQ(service->GetValue("a").StringValue(), "kept");
    }
}

}  // namespace
}  // namespace tw
