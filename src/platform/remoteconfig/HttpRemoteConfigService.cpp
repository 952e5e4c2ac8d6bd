/*
 * Fetches a document of text settings over HTTP or from a local file and keeps the activated
 * values in a state file that the next run starts from. Public calls that take time become jobs in
 * the Worker's queue, which runs one at a time. A fetch passes the checks in Start, then reads a
 * file or goes through Ask, Answered and Conclude, and a usable document ends in Take, which hands
 * the values to `layers`. They wait there until ActivateFetched activates and saves them. The
 * status and times in `info` are shared between threads under `mutex`, which is released before a
 * job or callback runs.
 */
#include "platform/remoteconfig/HttpRemoteConfigService.h"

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

// Changes ASCII letters only, whatever the locale; other bytes, such as those of UTF-8 text, stay
// as they are.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Just enough of a URL for a GET: the query stays in the target and never reaches a log line.
struct Url {
    std::string scheme;  // "http", "https" or "file"; empty for a path on the page's server
    std::string host;    // for log lines; for file URLs empty
    // Empty for a path on the page's server, so origin + target is then just that path.
    std::string origin;  // scheme://host[:port], what the HTTP client connects to
    std::string target;  // path and query
    fs::path file;       // file URLs only
};

// The value 0 to 15, or -1 for any other character; PercentDecoded relies on the sign to tell the
// two apart.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns "%20" into the byte 2 * 16 + 0 = 32, a space. An escape that is cut short or has other
// characters than hex digits is copied as it stands, so "100%" stays "100%".
std::string PercentDecoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        int hi = 0, lo = 0;
        // The length test comes first, so that text[i + 1] and text[i + 2] are read only when they
        // exist: for "%41" at i = 0, 0 + 2 < 3 holds, while for "%4" it does not.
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
// `relative`: a URL without a scheme is a path on the page's own server.
std::optional<Url> ParseUrl(std::string_view text, bool relative, std::string& why) {
    size_t sep = text.find("://");
    if (sep == std::string_view::npos && relative) {
        Url url;
        url.host = "the page's server";
        // The fragment is cut off because it means something to the client only. Without a '#'
        // find gives npos, and substr then takes the whole text.
        url.target = std::string(text.substr(0, text.find('#')));
        return url;
    }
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
        // Without a slash this is all of `rest`, but the test below then rejects the URL anyway.
        std::string_view authority = rest.substr(0, slash);
        if (slash == std::string_view::npos || (!authority.empty() && authority != "localhost")) {
            why = "a file URL must name a local path (file:///path/to/file.json)";
            return std::nullopt;
        }
        url.file = PercentDecoded(rest.substr(slash));
        return url;
    }
    if (url.scheme != "http" && url.scheme != "https") {
        // The scheme comes from the configured text, so it passes through PrintableKey before it
        // can reach a log line.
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
    // The host is the authority without its port. An IPv6 address stands in brackets and has
    // colons of its own, so it is cut at the bracket instead of the first colon: "[::1]:8080"
    // gives "[::1]", "h:8080" gives "h".
    std::string_view host = authority;
    if (!host.empty() && host.front() == '[') {
        size_t close = host.find(']');
        // A bracket that is never closed leaves the host empty, which the check below turns into
        // an error.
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
    // Built from the authority, not from `host`, because the connection needs the port.
    url.origin = url.scheme + "://" + std::string(authority);
    // A request's target must begin with a slash: an empty one becomes "/", and "?x=1" becomes
    // "/?x=1".
    url.target =
        target.empty() || target.front() != '/' ? "/" + std::string(target) : std::string(target);
    return url;
}

// The next URL of a redirect: absolute, or a path on the same origin.
std::optional<Url> Resolve(const Url& from, const std::string& location) {
    std::string why;
    // A location such as "//other/x" names a new host and keeps the scheme. It has to be tested
    // before the single slash, which would take it for a path on the same host.
    if (location.rfind("//", 0) == 0) return ParseUrl(from.scheme + ":" + location, false, why);
    // Scheme, host and origin are copied and only the target is replaced, so the next request goes
    // to the same server.
    if (!location.empty() && location.front() == '/') {
        Url next = from;
        next.target = location;
        if (size_t hash = next.target.find('#'); hash != std::string::npos)
            next.target.resize(hash);
        return next;
    }
    std::optional<Url> next = ParseUrl(location, false, why);
    // A location without a scheme or leading slash, such as "next.json", is not resolved and gives
    // nullopt. A file URL is refused too, so that a server's answer cannot make the game read a
    // local file.
    if (!next || next->scheme == "file") return std::nullopt;
    return next;
}

// Looks at the path itself without following a symbolic link, so a link whose target is gone
// counts as existing; LoadState then reports it as unreadable instead of taking it for a first
// run.
bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Whole file or nullopt; `tooLarge` when it is over the limit (nothing read then).
std::optional<std::string> ReadFile(const fs::path& path, uintmax_t limit, bool& tooLarge,
                                    std::string& why) {
    tooLarge = false;
    std::error_code ec;
    // Asked before opening, so that an oversized file costs no memory.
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
    // gcount is the number of bytes that really came, which is normally one less than was asked
    // for.
    text.resize(static_cast<size_t>(in.gcount()));
    // Reaching the end early sets eofbit and failbit, as it does in an ordinary read here; only
    // badbit means that reading went wrong.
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

// Makes a transport of this build just to ask it, then drops it. A transport handed to the second
// constructor is not asked.
bool HttpRemoteConfigService::SupportsHttps() {
    return MakeBuildTransport()->SupportsHttps();
}

// ---- The worker ----

// Runs the dependency check and the fetches one at a time, in the order asked. Over a
// transport that blocks, a thread of its own does; over one that answers later, the thread
// that asks starts a job and the transport's answer goes on with it, so no thread is started.
struct HttpRemoteConfigService::Worker {
    Worker(Options o, std::unique_ptr<RemoteTransport> t)
        : options(std::move(o)), transport(std::move(t)), threaded(transport->Blocks()) {}

    // Const because the worker's thread and the callers' threads read it without a lock.
    const Options options;
    const std::unique_ptr<RemoteTransport> transport;
    // Declared after `transport`, which must be initialized first: the constructor asks it here
    // whether it blocks.
    const bool threaded;
    // Used by jobs and by the public calls alike without taking `mutex`.
    RemoteValueLayers layers;

    // A job calls `next` once it has ended, inside the call or later.
    using Next = std::function<void()>;
    using Job = std::function<void(Next next)>;

    // Guards the queue, the flags and `info`. `cancel` is also written under it, but the transport
    // reads it without, hence the atomic. It is not recursive, so it must be free when a job, a
    // callback or the transport is called, as these may come back and lock it.
    mutable std::mutex mutex;
    std::condition_variable wake;  // a job queued, or stopping
    std::deque<Job> jobs;
    bool running = false;  // without a thread: a job has started and not ended
    bool stopping = false;
    // True from Start letting a fetch through until Ended; outside that span CancelFetch does
    // nothing.
    bool fetching = false;
    std::atomic<bool> cancel{false};  // the fetch in flight is to end as cancelled
    FetchInfo info;

    // Taken before `mutex` in SaveState. Calling SaveState with `mutex` held would lock that one
    // twice.
    std::mutex stateMutex;  // one writer of the state file at a time

    std::thread thread;

    // An empty path means that there is no data folder; LoadState and SaveState then do nothing.
    fs::path StateFile() const {
        return options.dataFolder.empty() ? fs::path() : options.dataFolder / kStateFileName;
    }

    void Run();
    void RunJobs();
    void Enqueue(Job job);
    DependencyStatus CheckDependencies();
    void LoadState();
    void SaveState();
    void MoveAside(const fs::path& path, const std::string& why);

    // A fetch ends by calling `end` exactly once, inside the call or when the transport answers.
    using End = std::function<void(const FetchTask&)>;
    void Fetch(std::chrono::seconds cacheExpiration, End end);
    // Nullopt when the fetch goes on to `url`; the fetch is in flight from then on.
    std::optional<FetchTask> Start(std::chrono::seconds cacheExpiration, std::optional<Url>& url);
    FetchTask ReadDocumentFile(const Url& url);
    // One request of an HTTP fetch and what follows its answer (a redirect asks again).
    struct Exchange {
        Url at;
        // Redirects followed so far: 0 for the first request, 1 for the one after a redirect.
        int hop = 0;
        // Set once for the whole fetch, so a redirect gets only the time that is left.
        Steady::time_point deadline;
        End end;
    };
    void Ask(std::shared_ptr<Exchange> exchange);
    void Answered(std::shared_ptr<Exchange> exchange, RemoteTransport::Answer answer);
    FetchTask Conclude(const Url& at, RemoteTransport::Answer& answer);
    FetchTask Take(const std::string& body, const std::string& source, bool fromFile);
    // Ends a fetch that Start let through. The flag is cleared before `end` calls back, so a
    // CancelFetch from then on finds nothing to cancel, and the lock is released because the
    // callback may ask for Info().
    void Ended(const End& end, const FetchTask& task) {
        {
            std::lock_guard lock(mutex);
            fetching = false;
        }
        end(task);
    }

    // The outcome of a fetch that got past the checks.
    FetchTask Finish(FetchTask task, LastFetchStatus status, FetchFailureReason reason) {
        {
            std::lock_guard lock(mutex);
            info.LastStatus = status;
            info.LastFetchFailureReason = reason;
        }
        return task;
    }
    // Leaves FetchTime alone: it stays the time of the last usable document, so a failure does not
    // begin a new cache period.
    FetchTask Failed(FetchFailureReason reason = FetchFailureReason::Error) {
        return Finish(FetchTask::Faulted(), LastFetchStatus::Failure, reason);
    }
};

// Without a thread only the call that finds the queue idle starts it. A job asked for from inside
// a callback finds `running` set and waits its turn instead of running nested in the current one.
void HttpRemoteConfigService::Worker::Enqueue(Job job) {
    bool start = false;
    {
        std::lock_guard lock(mutex);
        jobs.push_back(std::move(job));
        start = !threaded && !running;
        // Set under the same lock as the test, so that two calls at once cannot both start the
        // queue.
        running = running || start;
    }
    if (threaded)
        wake.notify_one();
    else if (start)
        RunJobs();
}

void HttpRemoteConfigService::Worker::Run() {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [&] { return stopping || !jobs.empty(); });
        // Reached with an empty queue only when stopping. Jobs still queued at shutdown are run
        // first, so their callbacks are called too.
        if (jobs.empty()) return;
        Job job = std::move(jobs.front());
        jobs.pop_front();
        // The job locks `mutex` itself, and its callback may queue another job.
        lock.unlock();
        job([] {});  // over a blocking transport a job has ended when it returns
        lock.lock();
    }
}

// Runs jobs in a loop as long as each ends inside its own call. When one is left waiting for an
// answer this returns, and that job's `next` calls RunJobs again later.
void HttpRemoteConfigService::Worker::RunJobs() {
    enum class Stage { Running, EndedInside, Waiting };
    for (;;) {
        Job job;
        {
            std::lock_guard lock(mutex);
            if (jobs.empty()) {
                // Cleared under the lock that found the queue empty; a job queued right after sees
                // it and starts the queue again.
                running = false;
                return;
            }
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        // Shared with the callback, which may be called long after this function has returned.
        auto stage = std::make_shared<Stage>(Stage::Running);
        job([this, stage] {
            // Ending inside the call only leaves a mark for the loop; going on from here instead
            // would nest one call deeper for each queued job.
            if (*stage == Stage::Running)
                *stage = Stage::EndedInside;
            else
                RunJobs();  // the answer came: the queue goes on from here
        });
        if (*stage == Stage::Running) {
            *stage = Stage::Waiting;
            // `running` stays true meanwhile, so Enqueue only appends.
            return;
        }
    }
}

// Finds out whether the folder is writable by writing a small file there, through the same atomic
// write that SaveState uses.
DependencyStatus HttpRemoteConfigService::Worker::CheckDependencies() {
    const fs::path& folder = options.dataFolder;
    if (folder.empty()) {
        Debug::LogError(std::string(kLog) + "there is no data folder to keep the values in.");
        return DependencyStatus::UnavailablePermission;
    }
    std::error_code ec;
    // The error code is what counts, not the result, which is also false when the folder already
    // exists.
    fs::create_directories(folder, ec);
    fs::path probe = folder / ".remote-config-probe";
    FileResult written;
    if (!ec) written = WriteFileAtomically(probe, "probe\n", Durability::Synced);
    if (ec || !written) {
        Debug::LogError(std::string(kLog) + "cannot write the data folder " + folder.string() +
                        " (" + (ec ? ec.message() : written.error) + ").");
        return DependencyStatus::UnavailablePermission;
    }
    // A probe that cannot be removed does not change the outcome: the write has worked.
    fs::remove(probe, ec);
    return DependencyStatus::Available;
}

void HttpRemoteConfigService::Worker::Fetch(std::chrono::seconds cacheExpiration, End end) {
    std::optional<Url> url;
    // These outcomes go straight to `end`, without Ended, because Start did not set `fetching` for
    // them.
    if (std::optional<FetchTask> task = Start(cacheExpiration, url)) return end(*task);
    if (url->scheme == "file") return Ended(end, ReadDocumentFile(*url));
    // The deadline counts from here, when the job runs, so time spent in the queue is not taken
    // off it.
    Ask(std::make_shared<Exchange>(
        Exchange{*url, 0, Steady::now() + options.requestDeadline, std::move(end)}));
}

// The order decides which outcome wins: shutdown, then a fetch recent enough, then the server's
// throttle, then the URL. A call within the cache period therefore succeeds even while the server
// throttles.
std::optional<FetchTask> HttpRemoteConfigService::Worker::Start(
    std::chrono::seconds cacheExpiration, std::optional<Url>& url) {
    const DateTime now = DateTime::UtcNow();
    FetchInfo before = [&] {
        std::lock_guard lock(mutex);
        // Clears a cancel left over from an earlier fetch but keeps the one of a shutdown. The
        // destructor sets both flags under this lock, so its cancel cannot be overwritten.
        cancel = stopping;
        return info;
    }();
    // Queued behind the shutdown: no request any more.
    if (cancel)
        return Finish(FetchTask::Canceled(), LastFetchStatus::Failure, FetchFailureReason::Other);

    // With 3600 seconds and a fetch at 12:00:00, a call at 12:59:59 succeeds without a request and
    // one at 13:00:00 sends it. Zero always goes on to the checks below, and so does a FetchTime
    // in the future, which means that the clock was set back.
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
    // Unlike the failures below, this one leaves `info` as it was.
    if (options.url.empty()) {
        Debug::Log(std::string(kLog) + "no URL is set; nothing to fetch.");
        return FetchTask::Faulted();
    }
    std::string why;
    url = ParseUrl(options.url, transport->ResolvesRelativeUrls(), why);
    if (!url) {
        Debug::LogError(std::string(kLog) + why + "; nothing fetched.");
        return Failed();
    }
    if (url->scheme == "https" && !transport->SupportsHttps()) {
        Debug::LogError(std::string(kLog) + "this build's HTTP library has no TLS, so https " +
                        "URLs cannot be fetched (" + url->host + "); use http:// or file://.");
        return Failed();
    }
    // From here on CancelFetch takes effect, and the fetch has to finish through Ended.
    std::lock_guard lock(mutex);
    info.LastStatus = LastFetchStatus::Pending;
    fetching = true;
    return std::nullopt;
}

FetchTask HttpRemoteConfigService::Worker::ReadDocumentFile(const Url& url) {
    // The name only: the whole URL never reaches the log.
    const std::string source = "file " + url.file.filename().string();
    bool tooLarge = false;
    std::string why;
    std::optional<std::string> text = ReadFile(url.file, remote::kMaxDocumentBytes, tooLarge, why);
    // ReadFile gives no reason when the file is too large, so the message is chosen by `tooLarge`.
    if (!text) {
        Debug::LogError(std::string(kLog) + "cannot use " + source + " (" +
                        (tooLarge
                             ? "larger than " + std::to_string(remote::kMaxDocumentBytes) + " bytes"
                             : why) +
                        "); keeping the previous values.");
        return Failed();
    }
    return Take(*text, source, true);
}

void HttpRemoteConfigService::Worker::Ask(std::shared_ptr<Exchange> exchange) {
    RemoteTransport::Request request;
    request.origin = exchange->at.origin;
    request.target = exchange->at.target;
    request.connectTimeout = options.connectTimeout;
    request.readTimeout = options.readTimeout;
    request.deadline = exchange->deadline;
    // The transport keeps this pointer while the request is under way, so the Worker must outlive
    // it; the service's destructor sees to that.
    request.cancel = &cancel;
    transport->Get(request, [this, exchange](RemoteTransport::Answer answer) {
        Answered(exchange, std::move(answer));
    });
}

void HttpRemoteConfigService::Worker::Answered(std::shared_ptr<Exchange> exchange,
                                               RemoteTransport::Answer answer) {
    const Url& at = exchange->at;
    // A cancelled or late answer is not followed even if it names a location. A 3xx status without
    // a location goes to Conclude, which reports it as a failure.
    if (answer.responded && answer.status >= 300 && answer.status < 400 &&
        !answer.location.empty() && !answer.canceled && !answer.outOfTime) {
        std::optional<Url> next = Resolve(at, answer.location);
        const int hop = exchange->hop;
        // Start checked only the configured URL, so the redirect's target needs its own check for
        // TLS.
        if (hop == 0 && next && next->scheme == "https" && !transport->SupportsHttps()) {
            Debug::LogError(std::string(kLog) + at.host +
                            " redirects to https, which this build cannot fetch; keeping "
                            "the previous values.");
            return Ended(exchange->end, Failed());
        }
        if (hop == 0 && next) {
            Debug::Log(std::string(kLog) + at.host + " redirects (HTTP " +
                       std::to_string(answer.status) + ") to " + next->host + ".");
            // `at` refers to this very member, so the log line naming the old host has to come
            // before the assignment.
            exchange->at = *next;
            exchange->hop = hop + 1;
            return Ask(std::move(exchange));
        }
        Debug::LogError(std::string(kLog) + at.host + " redirects (HTTP " +
                        std::to_string(answer.status) + ") " +
                        (hop == 0 ? "to a location that cannot be fetched"
                                  : "a second time; one redirect is the most followed") +
                        "; keeping the previous values.");
        return Ended(exchange->end, Failed());
    }
    // Conclude is evaluated first, so Info() already shows the outcome when the callback runs.
    Ended(exchange->end, Conclude(at, answer));
}

// Tests the flags before the status, because an answer can carry both: one that is too large may
// come with status 200 and an empty body, and must not get as far as Take.
FetchTask HttpRemoteConfigService::Worker::Conclude(const Url& at,
                                                    RemoteTransport::Answer& answer) {
    if (answer.canceled) {
        Debug::Log(std::string(kLog) + "the request to " + at.host + " was cancelled.");
        return Finish(FetchTask::Canceled(), LastFetchStatus::Failure, FetchFailureReason::Other);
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
                        (answer.failure.empty() ? "the request failed" : answer.failure) +
                        "); keeping the previous values.");
        return Failed();
    }
    if (answer.status == 429 || answer.status == 503) {
        std::optional<int64_t> seconds = remote::ReadInteger(answer.retryAfter);
        // "Retry-After: 120" gives 120 seconds, and 7200 with a longestThrottle of 3600 gives
        // 3600. A missing, unreadable or negative value gives defaultThrottle. Without the cap,
        // Start would take a long wait for a clock that was set back and ignore it.
        int64_t wait = seconds && *seconds >= 0
                           ? std::min<int64_t>(*seconds, options.longestThrottle.count())
                           : options.defaultThrottle.count();
        DateTime until = DateTime::UtcNow().AddSeconds(static_cast<double>(wait));
        {
            std::lock_guard lock(mutex);
            info.ThrottledEndTime = until;
        }
        // Saved at once, so that a restart does not forget the wait. It comes after the block
        // above because SaveState locks `mutex` and copies `info`.
        SaveState();
        Debug::Log(std::string(kLog) + at.host + " throttles (HTTP " +
                   std::to_string(answer.status) + "): no request before " + until.ToString() +
                   " UTC.");
        return Failed(FetchFailureReason::Throttled);
    }
    // A 200 with a failure text is a body that broke off; it is not parsed.
    if (answer.status != 200 || !answer.failure.empty()) {
        Debug::LogError(
            std::string(kLog) + "fetching from " + at.host + " gave HTTP " +
            std::to_string(answer.status) +
            (answer.status == 200 ? " cut short (" + answer.failure + ")" : std::string()) +
            "; keeping the previous values.");
        return Failed();
    }
    return Take(answer.body, at.host, false);
}

// All or nothing: a document that is not usable as a whole leaves every value as it was.
FetchTask HttpRemoteConfigService::Worker::Take(const std::string& body, const std::string& source,
                                                bool fromFile) {
    remote::Document document = remote::ParseDocument(body);
    if (!document.values) {
        Debug::LogError(std::string(kLog) + "the document from " + source + " is not usable (" +
                        document.error + "); nothing taken from it, keeping the previous values.");
        return Failed();
    }
    // Counted before the values are moved away on the next line.
    size_t count = document.values->size();
    layers.SetFetched(std::move(*document.values));
    {
        std::lock_guard lock(mutex);
        info.FetchTime = DateTime::UtcNow();
    }
    // Stores the new FetchTime along with the values activated so far; the fetched ones are not in
    // the file until they are activated.
    SaveState();
    Debug::Log(std::string(kLog) + "fetched " + std::to_string(count) + " values from " + source +
               (fromFile ? std::string() : std::string(" (HTTP 200)")) + ".");
    return Finish(FetchTask::Succeeded(), LastFetchStatus::Success, FetchFailureReason::Other);
}

void HttpRemoteConfigService::Worker::MoveAside(const fs::path& path, const std::string& why) {
    // The qualifier is needed: inside the Worker the plain name means this member function. Moving
    // the file keeps its content, which the next SaveState would otherwise replace.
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

// Gathers everything in locals and hands it over only at the end, so a file with one bad entry
// changes nothing. It runs in the constructor, before the worker's thread exists.
void HttpRemoteConfigService::Worker::LoadState() {
    fs::path path = StateFile();
    if (path.empty() || !Exists(path)) return;
    bool tooLarge = false;
    std::string why;
    std::optional<std::string> text = ReadFile(path, kMaxStateBytes, tooLarge, why);
    // A file that cannot be read is not known to be damaged, so it stays where it is.
    if (!text && !tooLarge) {
        Debug::LogError(std::string(kLog) + "cannot read " + path.string() + " (" + why +
                        "); starting without activated values.");
        return;
    }
    if (tooLarge) return MoveAside(path, "larger than any state this game writes");
    // The last argument turns exceptions off; text that is not JSON comes back as a discarded
    // value instead.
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
        // Both times may be missing, since SaveState leaves out one that is still
        // DateTime::MinValue().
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
    // Locked before the values are collected, not just for the write: otherwise a caller with an
    // older snapshot could write last and undo a newer state.
    std::lock_guard write(stateMutex);
    nlohmann::ordered_json state;
    // Written even when there are no values, because LoadState takes a file without this object
    // for a damaged one.
    state["activated"] = nlohmann::ordered_json::object();
    for (auto& [key, value] : layers.Activated()) state["activated"][key] = value;
    FetchInfo now;
    {
        // A copy, so that `mutex` is not held during the slow write to disk.
        std::lock_guard lock(mutex);
        now = info;
    }
    if (now.FetchTime != DateTime::MinValue()) state["fetchTime"] = now.FetchTime.ToString();
    if (now.ThrottledEndTime != DateTime::MinValue())
        state["throttledUntil"] = now.ThrottledEndTime.ToString();
    std::error_code ec;
    // An error here is not looked at: the write below then fails too and is logged.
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
    : HttpRemoteConfigService(std::move(options), MakeBuildTransport()) {}

HttpRemoteConfigService::HttpRemoteConfigService(Options options,
                                                 std::unique_ptr<RemoteTransport> transport)
    : worker_(std::make_unique<Worker>(std::move(options), std::move(transport))) {
    // Done before the thread starts, so the values activated in an earlier run can be read as soon
    // as the constructor returns.
    worker_->LoadState();
    // The thread gets a plain pointer; it stays valid because the destructor joins the thread
    // before `worker_` is freed.
    if (worker_->threaded) worker_->thread = std::thread([w = worker_.get()] { w->Run(); });
}

HttpRemoteConfigService::~HttpRemoteConfigService() {
    {
        // Changed under the lock, so that the thread cannot test `stopping`, miss the change and
        // then sleep through the notification.
        std::lock_guard lock(worker_->mutex);
        worker_->stopping = true;
        worker_->cancel = true;
    }
    worker_->wake.notify_all();
    // Without a thread the answer awaited ends inside this call, and what was queued behind
    // it runs then.
    worker_->transport->Cancel();
    // Waits for the running job and for those queued behind it, so callbacks can still come during
    // destruction and what they use must exist until it is over.
    if (worker_->threaded) worker_->thread.join();
}

void HttpRemoteConfigService::CheckAndFixDependenciesAsync(DependencyCallback done) {
    worker_->Enqueue([w = worker_.get(), done = std::move(done)](const Worker::Next& next) {
        DependencyStatus status = w->CheckDependencies();
        // Called before `next`, so the following job starts only after the callback has returned.
        if (done) done(status);
        next();
    });
}

// Does not go through the queue: the defaults are in place when this returns, even while a fetch
// is running. They are not part of the state file.
void HttpRemoteConfigService::SetDefaults(const std::map<std::string, RemoteDefault>& defaults) {
    remote::Values texts;
    for (const auto& [key, value] : defaults) texts[key] = DefaultText(value);
    worker_->layers.SetDefaults(std::move(texts));
}

void HttpRemoteConfigService::FetchAsync(std::chrono::seconds cacheExpiration, FetchCallback done) {
    // The job moves its captures on into the fetch, so it can be run only once. `next` travels
    // with the end of the fetch, which keeps later jobs waiting until the answer has come and the
    // callback has returned.
    worker_->Enqueue(
        [w = worker_.get(), cacheExpiration, done = std::move(done)](Worker::Next next) mutable {
            w->Fetch(cacheExpiration,
                     [done = std::move(done), next = std::move(next)](const FetchTask& task) {
                         if (done) done(task);
                         next();
                     });
        });
}

FetchInfo HttpRemoteConfigService::Info() const {
    std::lock_guard lock(worker_->mutex);
    return worker_->info;
}

// False when there was nothing to activate, and then nothing is saved. Otherwise the file is
// written on the calling thread before this returns; a failed write is logged, but the values are
// active all the same.
bool HttpRemoteConfigService::ActivateFetched() {
    if (!worker_->layers.Activate()) return false;
    worker_->SaveState();
    return true;
}

ConfigValue HttpRemoteConfigService::GetValue(std::string_view key) const {
    return worker_->layers.Get(key);
}

std::optional<ConfigValue> HttpRemoteConfigService::GetFetchedValue(std::string_view key) const {
    return worker_->layers.GetFetched(key);
}

// Cancels the fetch in flight only; fetches still in the queue run as usual, since Start resets
// the flag for each of them.
void HttpRemoteConfigService::CancelFetch() {
    {
        std::lock_guard lock(worker_->mutex);
        if (!worker_->fetching) return;
        worker_->cancel = true;
    }
    // Called without the lock: a transport may end the request inside this call, and Answered then
    // leads to code that locks `mutex` itself.
    worker_->transport->Cancel();
}

std::filesystem::path HttpRemoteConfigService::stateFile() const {
    return worker_->StateFile();
}

}  // namespace tw
