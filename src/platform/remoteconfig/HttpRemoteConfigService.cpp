#include "platform/remoteconfig/HttpRemoteConfigService.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"

namespace tw {

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

constexpr const char* kLog = "Remote settings: ";
// Our own state file is small; anything far larger is not ours.
constexpr uintmax_t kMaxStateBytes = 1024 * 1024;

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Just enough of a URL for a GET: the query stays in the target and never reaches a log line.
struct Url {
    std::string scheme;  // "http", "https" or "file"
    std::string host;    // for log lines; for file URLs empty
    std::string origin;  // scheme://host[:port], what the HTTP client connects to
    std::string target;  // path and query
    fs::path file;       // file URLs only
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentDecoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        int hi = 0, lo = 0;
        if (text[i] == '%' && i + 2 < text.size() && (hi = HexDigit(text[i + 1])) >= 0 &&
            (lo = HexDigit(text[i + 2])) >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Nullopt (with the reason, which never quotes the URL) when it is not a URL we can fetch.
std::optional<Url> ParseUrl(std::string_view text, std::string& why) {
    size_t sep = text.find("://");
    if (sep == std::string_view::npos) {
        why = "the URL has no scheme (expected http://, https:// or file://)";
        return std::nullopt;
    }
    Url url;
    url.scheme = Lower(text.substr(0, sep));
    std::string_view rest = text.substr(sep + 3);
    if (url.scheme == "file") {
        // file:///path or file://localhost/path
        size_t slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        if (slash == std::string_view::npos || (!authority.empty() && authority != "localhost")) {
            why = "a file URL must name a local path (file:///path/to/file.json)";
            return std::nullopt;
        }
        url.file = PercentDecoded(rest.substr(slash));
        return url;
    }
    if (url.scheme != "http" && url.scheme != "https") {
        why = "unsupported scheme " + remote::PrintableKey(url.scheme) +
              " (expected http://, https:// or file://)";
        return std::nullopt;
    }
    size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    std::string_view target = end == std::string_view::npos ? "" : rest.substr(end);
    // Credentials in the authority are dropped: they must never reach a log line.
    if (size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority = authority.substr(at + 1);
    std::string_view host = authority;
    if (!host.empty() && host.front() == '[') {
        size_t close = host.find(']');
        host = close == std::string_view::npos ? std::string_view() : host.substr(0, close + 1);
    } else if (size_t colon = host.find(':'); colon != std::string_view::npos) {
        host = host.substr(0, colon);
    }
    if (host.empty() || host == "[]") {
        why = "the URL names no host";
        return std::nullopt;
    }
    if (size_t hash = target.find('#'); hash != std::string_view::npos)
        target = target.substr(0, hash);
    url.host = remote::PrintableKey(host);
    url.origin = url.scheme + "://" + std::string(authority);
    url.target =
        target.empty() || target.front() != '/' ? "/" + std::string(target) : std::string(target);
    return url;
}

// The next URL of a redirect: absolute, or a path on the same origin.
std::optional<Url> Resolve(const Url& from, const std::string& location) {
    std::string why;
    if (location.rfind("//", 0) == 0) return ParseUrl(from.scheme + ":" + location, why);
    if (!location.empty() && location.front() == '/') {
        Url next = from;
        next.target = location;
        if (size_t hash = next.target.find('#'); hash != std::string::npos)
            next.target.resize(hash);
        return next;
    }
    std::optional<Url> next = ParseUrl(location, why);
    if (!next || next->scheme == "file") return std::nullopt;
    return next;
}

const char* Describe(httplib::Error error) {
    switch (error) {
        case httplib::Error::Connection:
            return "cannot connect";
        case httplib::Error::ConnectionTimeout:
            return "no connection within the connect timeout";
        case httplib::Error::Read:
            return "no complete answer within the read timeout";
        case httplib::Error::Write:
            return "the request could not be sent";
        case httplib::Error::SSLConnection:
            return "the TLS handshake failed";
        case httplib::Error::SSLLoadingCerts:
            return "the TLS certificates could not be loaded";
        case httplib::Error::SSLServerVerification:
            return "the server's TLS certificate is not trusted";
        case httplib::Error::Compression:
            return "the answer's compression is broken";
        default:
            return "the request failed";
    }
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Whole file or nullopt; `tooLarge` when it is over the limit (nothing read then).
std::optional<std::string> ReadFile(const fs::path& path, uintmax_t limit, bool& tooLarge,
                                    std::string& why) {
    tooLarge = false;
    std::error_code ec;
    uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        why = ec.message();
        return std::nullopt;
    }
    if (size > limit) {
        tooLarge = true;
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = std::generic_category().message(errno);
        return std::nullopt;
    }
    std::string text;
    // Read one byte past the limit: a file that grew since the size check is still caught.
    text.resize(static_cast<size_t>(std::min(size, limit)) + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (in.bad()) {
        why = "read error";
        return std::nullopt;
    }
    if (text.size() > limit) {
        tooLarge = true;
        return std::nullopt;
    }
    return text;
}

}  // namespace

bool HttpRemoteConfigService::SupportsHttps() {
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    return true;
#else
    return false;
#endif
}

// ---- The worker ----

struct HttpRemoteConfigService::Worker {
    explicit Worker(Options o) : options(std::move(o)) {}

    const Options options;
    RemoteValueLayers layers;

    mutable std::mutex mutex;
    std::condition_variable wake;      // a job queued, or stopping
    std::condition_variable exchange;  // a request finished, or cancel asked
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    bool fetching = false;
    bool cancel = false;  // the fetch in flight is to end as cancelled
    FetchInfo info;

    std::mutex stateMutex;  // one writer of the state file at a time

    std::thread thread;

    fs::path StateFile() const {
        return options.dataFolder.empty() ? fs::path() : options.dataFolder / kStateFileName;
    }

    void Run();
    void Enqueue(std::function<void()> job);
    DependencyStatus CheckDependencies();
    FetchTask Fetch(std::chrono::seconds cacheExpiration);
    void LoadState();
    void SaveState();
    void MoveAside(const fs::path& path, const std::string& why);

    // One HTTP request, bounded by the options and `deadline`; false when it was cut off
    // (cancelled or out of time) before an answer came.
    struct Answer {
        bool responded = false;  // status and headers arrived
        int status = 0;
        std::string retryAfter, location, body;
        bool tooLarge = false;
        httplib::Error error = httplib::Error::Success;
        bool outOfTime = false;
        bool canceled = false;
    };
    void Request(const Url& url, Steady::time_point deadline, Answer& answer);

    // The outcome of a fetch that got past the checks.
    FetchTask Finish(FetchTask task, LastFetchStatus status, FetchFailureReason reason) {
        {
            std::lock_guard lock(mutex);
            info.LastStatus = status;
            info.LastFetchFailureReason = reason;
        }
        return task;
    }
    FetchTask Failed(FetchFailureReason reason = FetchFailureReason::Error) {
        return Finish(FetchTask::Faulted(), LastFetchStatus::Failure, reason);
    }
};

void HttpRemoteConfigService::Worker::Enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex);
        jobs.push_back(std::move(job));
    }
    wake.notify_one();
}

void HttpRemoteConfigService::Worker::Run() {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [&] { return stopping || !jobs.empty(); });
        if (jobs.empty()) return;
        std::function<void()> job = std::move(jobs.front());
        jobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

DependencyStatus HttpRemoteConfigService::Worker::CheckDependencies() {
    const fs::path& folder = options.dataFolder;
    if (folder.empty()) {
        Debug::LogError(std::string(kLog) + "there is no data folder to keep the values in.");
        return DependencyStatus::UnavailablePermission;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::path probe = folder / ".remote-config-probe";
    FileResult written;
    if (!ec) written = WriteFileAtomically(probe, "probe\n", Durability::Synced);
    if (ec || !written) {
        Debug::LogError(std::string(kLog) + "cannot write the data folder " + folder.string() +
                        " (" + (ec ? ec.message() : written.error) + ").");
        return DependencyStatus::UnavailablePermission;
    }
    fs::remove(probe, ec);
    return DependencyStatus::Available;
}

void HttpRemoteConfigService::Worker::Request(const Url& url, Steady::time_point deadline,
                                              Answer& answer) {
    httplib::Client client(url.origin);
    using std::chrono::duration_cast;
    using std::chrono::microseconds;
    client.set_connection_timeout(duration_cast<microseconds>(options.connectTimeout));
    client.set_read_timeout(duration_cast<microseconds>(options.readTimeout));
    client.set_write_timeout(duration_cast<microseconds>(options.readTimeout));
    client.set_follow_location(false);  // redirects are ours to count
    client.set_keep_alive(false);

    std::atomic<bool> abort{false};
    bool done = false;
    const httplib::Headers headers = {{"Accept", "application/json"}};
    std::thread request([&] {
        auto onResponse = [&](const httplib::Response& r) {
            answer.responded = true;
            answer.status = r.status;
            answer.retryAfter = r.get_header_value("Retry-After");
            answer.location = r.get_header_value("Location");
            if (r.status != 200) return false;  // only a 200 has a body worth reading
            if (r.has_header("Content-Length")) {
                std::string length = r.get_header_value("Content-Length");
                auto n = remote::ReadInteger(length);
                if (n && *n > static_cast<int64_t>(remote::kMaxDocumentBytes)) {
                    answer.tooLarge = true;
                    return false;
                }
            }
            return !abort.load();
        };
        auto onContent = [&](const char* data, size_t length) {
            // Decompressed bytes are counted, so a small compressed bomb is cut off too.
            if (answer.body.size() + length > remote::kMaxDocumentBytes) {
                answer.tooLarge = true;
                return false;
            }
            answer.body.append(data, length);
            return !abort.load();
        };
        httplib::Result result = client.Get(url.target, headers, onResponse, onContent);
        answer.error = result.error();
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        exchange.notify_all();
    });

    std::unique_lock lock(mutex);
    exchange.wait_until(lock, deadline, [&] { return done || cancel; });
    if (!done) {
        answer.canceled = cancel;
        answer.outOfTime = !cancel;
        abort = true;
        // Shutting the socket wakes a blocked read; during the connect the client holds its
        // own lock, so this waits at most the connect timeout.
        while (!done) {
            lock.unlock();
            client.stop();
            lock.lock();
            exchange.wait_for(lock, std::chrono::milliseconds(20), [&] { return done; });
        }
    }
    lock.unlock();
    request.join();
}

FetchTask HttpRemoteConfigService::Worker::Fetch(std::chrono::seconds cacheExpiration) {
    const DateTime now = DateTime::UtcNow();
    FetchInfo before = [&] {
        std::lock_guard lock(mutex);
        cancel = stopping;
        return info;
    }();
    // Queued behind the shutdown: no request any more.
    if (cancel)
        return Finish(FetchTask::Canceled(), LastFetchStatus::Failure, FetchFailureReason::Other);

    if (cacheExpiration.count() > 0 && before.FetchTime != DateTime::MinValue() &&
        now < before.FetchTime.AddSeconds(static_cast<double>(cacheExpiration.count())) &&
        now >= before.FetchTime) {
        return Finish(FetchTask::Succeeded(), LastFetchStatus::Success, FetchFailureReason::Other);
    }
    // An end further away than any the service sets means the clock was set back: ignored.
    if (now < before.ThrottledEndTime && (before.ThrottledEndTime - now).TotalSeconds() <=
                                             static_cast<double>(options.longestThrottle.count())) {
        Debug::Log(std::string(kLog) + "the server asked to wait until " +
                   before.ThrottledEndTime.ToString() + " UTC; no request sent.");
        return Failed(FetchFailureReason::Throttled);
    }
    if (options.url.empty()) {
        Debug::Log(std::string(kLog) + "no URL is set; nothing to fetch.");
        return FetchTask::Faulted();
    }
    std::string why;
    std::optional<Url> url = ParseUrl(options.url, why);
    if (!url) {
        Debug::LogError(std::string(kLog) + why + "; nothing fetched.");
        return Failed();
    }
    if (url->scheme == "https" && !SupportsHttps()) {
        Debug::LogError(std::string(kLog) + "this build's HTTP library has no TLS, so https " +
                        "URLs cannot be fetched (" + url->host + "); use http:// or file://.");
        return Failed();
    }
    {
        std::lock_guard lock(mutex);
        info.LastStatus = LastFetchStatus::Pending;
        fetching = true;
    }
    struct Done {
        Worker& w;
        ~Done() {
            std::lock_guard lock(w.mutex);
            w.fetching = false;
        }
    } done{*this};

    std::string body, source;
    if (url->scheme == "file") {
        // The name only: the whole URL never reaches the log.
        source = "file " + url->file.filename().string();
        bool tooLarge = false;
        std::optional<std::string> text =
            ReadFile(url->file, remote::kMaxDocumentBytes, tooLarge, why);
        if (!text) {
            Debug::LogError(
                std::string(kLog) + "cannot use " + source + " (" +
                (tooLarge ? "larger than " + std::to_string(remote::kMaxDocumentBytes) + " bytes"
                          : why) +
                "); keeping the previous values.");
            return Failed();
        }
        body = std::move(*text);
    } else {
        const Steady::time_point deadline = Steady::now() + options.requestDeadline;
        Answer answer;
        Url at = *url;
        for (int hop = 0;; ++hop) {
            answer = Answer{};
            Request(at, deadline, answer);
            if (answer.responded && answer.status >= 300 && answer.status < 400 &&
                !answer.location.empty() && !answer.canceled && !answer.outOfTime) {
                std::optional<Url> next = Resolve(at, answer.location);
                if (hop == 0 && next && next->scheme == "https" && !SupportsHttps()) {
                    Debug::LogError(std::string(kLog) + at.host +
                                    " redirects to https, which this build cannot fetch; keeping "
                                    "the previous values.");
                    return Failed();
                }
                if (hop == 0 && next) {
                    Debug::Log(std::string(kLog) + at.host + " redirects (HTTP " +
                               std::to_string(answer.status) + ") to " + next->host + ".");
                    at = *next;
                    continue;
                }
                Debug::LogError(std::string(kLog) + at.host + " redirects (HTTP " +
                                std::to_string(answer.status) + ") " +
                                (hop == 0 ? "to a location that cannot be fetched"
                                          : "a second time; one redirect is the most followed") +
                                "; keeping the previous values.");
                return Failed();
            }
            break;
        }
        source = at.host;
        if (answer.canceled) {
            Debug::Log(std::string(kLog) + "the request to " + at.host + " was cancelled.");
            return Finish(FetchTask::Canceled(), LastFetchStatus::Failure,
                          FetchFailureReason::Other);
        }
        if (answer.outOfTime) {
            Debug::LogError(std::string(kLog) + "no answer from " + at.host + " within " +
                            std::to_string(options.requestDeadline.count()) +
                            " ms; given up, keeping the previous values.");
            return Failed();
        }
        if (answer.tooLarge) {
            Debug::LogError(std::string(kLog) + "the answer from " + at.host + " (HTTP " +
                            std::to_string(answer.status) + ") is larger than " +
                            std::to_string(remote::kMaxDocumentBytes) +
                            " bytes; nothing taken from it, keeping the previous values.");
            return Failed();
        }
        if (!answer.responded) {
            Debug::LogError(std::string(kLog) + "fetching from " + at.host + " failed (" +
                            Describe(answer.error) + "); keeping the previous values.");
            return Failed();
        }
        if (answer.status == 429 || answer.status == 503) {
            std::optional<int64_t> seconds = remote::ReadInteger(answer.retryAfter);
            int64_t wait = seconds && *seconds >= 0
                               ? std::min<int64_t>(*seconds, options.longestThrottle.count())
                               : options.defaultThrottle.count();
            DateTime until = DateTime::UtcNow().AddSeconds(static_cast<double>(wait));
            {
                std::lock_guard lock(mutex);
                info.ThrottledEndTime = until;
            }
            SaveState();
            Debug::Log(std::string(kLog) + at.host + " throttles (HTTP " +
                       std::to_string(answer.status) + "): no request before " + until.ToString() +
                       " UTC.");
            return Failed(FetchFailureReason::Throttled);
        }
        if (answer.status != 200 || answer.error != httplib::Error::Success) {
            Debug::LogError(std::string(kLog) + "fetching from " + at.host + " gave HTTP " +
                            std::to_string(answer.status) +
                            (answer.status == 200
                                 ? std::string(" cut short (") + Describe(answer.error) + ")"
                                 : std::string()) +
                            "; keeping the previous values.");
            return Failed();
        }
        body = std::move(answer.body);
    }

    remote::Document document = remote::ParseDocument(body);
    if (!document.values) {
        Debug::LogError(std::string(kLog) + "the document from " + source + " is not usable (" +
                        document.error + "); nothing taken from it, keeping the previous values.");
        return Failed();
    }
    size_t count = document.values->size();
    layers.SetFetched(std::move(*document.values));
    {
        std::lock_guard lock(mutex);
        info.FetchTime = DateTime::UtcNow();
    }
    SaveState();
    Debug::Log(std::string(kLog) + "fetched " + std::to_string(count) + " values from " + source +
               (url->scheme == "file" ? std::string() : std::string(" (HTTP 200)")) + ".");
    return Finish(FetchTask::Succeeded(), LastFetchStatus::Success, FetchFailureReason::Other);
}

void HttpRemoteConfigService::Worker::MoveAside(const fs::path& path, const std::string& why) {
    MovedAside moved = tw::MoveAside(path, AsideReason::Corrupt);
    if (!moved) {
        Debug::LogError(std::string(kLog) + path.string() + " is damaged (" + why +
                        ") and could not be moved aside (" + moved.error +
                        "); starting without activated values.");
        return;
    }
    Debug::LogError(std::string(kLog) + path.string() + " is damaged (" + why +
                    "); moved it aside to " + moved.target +
                    " and started without activated values.");
}

void HttpRemoteConfigService::Worker::LoadState() {
    fs::path path = StateFile();
    if (path.empty() || !Exists(path)) return;
    bool tooLarge = false;
    std::string why;
    std::optional<std::string> text = ReadFile(path, kMaxStateBytes, tooLarge, why);
    if (!text && !tooLarge) {
        Debug::LogError(std::string(kLog) + "cannot read " + path.string() + " (" + why +
                        "); starting without activated values.");
        return;
    }
    if (tooLarge) return MoveAside(path, "larger than any state this game writes");
    nlohmann::json state = nlohmann::json::parse(*text, nullptr, false);
    if (state.is_discarded()) return MoveAside(path, "not JSON");
    if (!state.is_object()) return MoveAside(path, "not a JSON object");
    auto activated = state.find("activated");
    if (activated == state.end() || !activated->is_object())
        return MoveAside(path, "no \"activated\" object");
    remote::Values values;
    for (auto& [key, value] : activated->items()) {
        if (!value.is_string())
            return MoveAside(path,
                             "the value of \"" + remote::PrintableKey(key) + "\" is not text");
        values[key] = value.get<std::string>();
    }
    FetchInfo loaded;
    for (auto [name, slot] : {std::pair{"fetchTime", &loaded.FetchTime},
                              std::pair{"throttledUntil", &loaded.ThrottledEndTime}}) {
        auto it = state.find(name);
        if (it == state.end()) continue;
        std::optional<DateTime> time =
            it->is_string() ? DateTime::Parse(it->get<std::string>()) : std::nullopt;
        if (!time) return MoveAside(path, std::string("\"") + name + "\" is not a date-time");
        *slot = *time;
    }
    layers.SetActivated(std::move(values));
    std::lock_guard lock(mutex);
    info.FetchTime = loaded.FetchTime;
    info.ThrottledEndTime = loaded.ThrottledEndTime;
}

void HttpRemoteConfigService::Worker::SaveState() {
    fs::path path = StateFile();
    if (path.empty()) return;
    std::lock_guard write(stateMutex);
    nlohmann::ordered_json state;
    state["activated"] = nlohmann::ordered_json::object();
    for (auto& [key, value] : layers.Activated()) state["activated"][key] = value;
    FetchInfo now;
    {
        std::lock_guard lock(mutex);
        now = info;
    }
    if (now.FetchTime != DateTime::MinValue()) state["fetchTime"] = now.FetchTime.ToString();
    if (now.ThrottledEndTime != DateTime::MinValue())
        state["throttledUntil"] = now.ThrottledEndTime.ToString();
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    // Values came from a parsed document, so they are valid UTF-8; replace is only a guard.
    FileResult written = WriteFileAtomically(
        path, state.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n",
        Durability::Synced);
    if (!written)
        Debug::LogError(std::string(kLog) + "cannot write " + path.string() + " (" + written.error +
                        "); the activated values will not outlast this run.");
}

// ---- HttpRemoteConfigService ----

HttpRemoteConfigService::HttpRemoteConfigService(Options options)
    : worker_(std::make_unique<Worker>(std::move(options))) {
    worker_->LoadState();
    worker_->thread = std::thread([w = worker_.get()] { w->Run(); });
}

HttpRemoteConfigService::~HttpRemoteConfigService() {
    {
        std::lock_guard lock(worker_->mutex);
        worker_->stopping = true;
        worker_->cancel = true;
    }
    worker_->wake.notify_all();
    worker_->exchange.notify_all();
    worker_->thread.join();
}

void HttpRemoteConfigService::CheckAndFixDependenciesAsync(DependencyCallback done) {
    worker_->Enqueue([w = worker_.get(), done = std::move(done)] {
        DependencyStatus status = w->CheckDependencies();
        if (done) done(status);
    });
}

void HttpRemoteConfigService::SetDefaults(const std::map<std::string, RemoteDefault>& defaults) {
    remote::Values texts;
    for (const auto& [key, value] : defaults) texts[key] = DefaultText(value);
    worker_->layers.SetDefaults(std::move(texts));
}

void HttpRemoteConfigService::FetchAsync(std::chrono::seconds cacheExpiration, FetchCallback done) {
    worker_->Enqueue([w = worker_.get(), cacheExpiration, done = std::move(done)] {
        FetchTask task = w->Fetch(cacheExpiration);
        if (done) done(task);
    });
}

FetchInfo HttpRemoteConfigService::Info() const {
    std::lock_guard lock(worker_->mutex);
    return worker_->info;
}

bool HttpRemoteConfigService::ActivateFetched() {
    if (!worker_->layers.Activate()) return false;
    worker_->SaveState();
    return true;
}

ConfigValue HttpRemoteConfigService::GetValue(std::string_view key) const {
    return worker_->layers.Get(key);
}

void HttpRemoteConfigService::CancelFetch() {
    {
        std::lock_guard lock(worker_->mutex);
        if (worker_->fetching) worker_->cancel = true;
    }
    worker_->exchange.notify_all();
}

std::filesystem::path HttpRemoteConfigService::stateFile() const {
    return worker_->StateFile();
}

}  // namespace tw
