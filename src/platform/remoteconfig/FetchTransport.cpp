#include <emscripten/em_js.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/remoteconfig/RemoteDocument.h"
#include "platform/remoteconfig/RemoteTransport.h"

namespace tw {

namespace {

using Steady = std::chrono::steady_clock;

// The request's readyState: headers came, then the body comes, then it is done.
constexpr unsigned short kHeadersReceived = 2;
constexpr unsigned short kDone = 4;

// Emscripten 3.1.6 frees a fetch on emscripten_fetch_close without aborting its request, whose
// late callbacks would then write into freed memory; aborting first ends it for good. (Later
// releases abort on close themselves and keep their requests in another kind of table.)
// clang-format off
EM_JS(void, tw_abort_fetch_request, (unsigned id), {
    var xhrs = typeof Fetch != "undefined" && Array.isArray(Fetch.xhrs) ? Fetch.xhrs : [];
    var xhr = xhrs[id - 1];
    if (xhr && xhr.readyState > 0 && xhr.readyState < 4) xhr.abort();
});
// clang-format on

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// One header's value from the browser's "name: value\r\n" list; names in any case.
std::string HeaderValue(std::string_view headers, std::string_view name) {
    size_t start = 0;
    while (start < headers.size()) {
        size_t end = headers.find('\n', start);
        if (end == std::string_view::npos) end = headers.size();
        std::string_view line = headers.substr(start, end - start);
        start = end + 1;
        if (line.size() <= name.size() || line[name.size()] != ':' ||
            !std::equal(name.begin(), name.end(), line.begin(),
                        [](char a, char b) { return Lower(a) == Lower(b); }))
            continue;
        std::string_view value = line.substr(name.size() + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
            value.remove_suffix(1);
        return std::string(value);
    }
    return {};
}

std::string Headers(emscripten_fetch_t* fetch) {
    size_t length = emscripten_fetch_get_response_headers_length(fetch);
    if (length == 0) return {};
    std::string headers(length, '\0');
    emscripten_fetch_get_response_headers(fetch, headers.data(), headers.size());
    headers.resize(std::strlen(headers.c_str()));
    return headers;
}

// The web build's transport: the browser's fetch, which answers on the main thread between
// frames, so nothing waits for it. The browser connects, negotiates TLS and follows
// redirects itself, so the request's deadline is the one timeout; a page can read only its
// own server, or one that allows the page's origin.
class FetchTransport final : public RemoteTransport {
public:
    ~FetchTransport() override { Abandon(); }

    bool Blocks() const override { return false; }
    bool SupportsHttps() const override { return true; }
    bool ResolvesRelativeUrls() const override { return true; }

    void Get(const Request& request, Done done) override;
    void Cancel() override;

private:
    // The fetch's userData; it lives until the fetch is closed, the transport's interest
    // in it possibly shorter.
    struct Pending {
        FetchTransport* owner = nullptr;  // null once the request was ended another way
        Done done;
        Steady::time_point deadline;
        const std::atomic<bool>* cancel = nullptr;
        bool headersSeen = false;
        bool closing = false;  // our own close is under way: its error callback is ignored
    };

    static void OnEnd(emscripten_fetch_t* fetch);
    // Headers and progress: ends early what is not worth reading to the end.
    static void OnUnderWay(emscripten_fetch_t* fetch);
    static Answer Status(emscripten_fetch_t* fetch);
    // Ends the request in flight with `answer`.
    void EndNow(Answer answer);
    // Ends the request in flight without an answer; returns its callback.
    Done Abandon();

    Pending* pending_ = nullptr;
    emscripten_fetch_t* fetch_ = nullptr;
    uint64_t inFlight_ = 0;  // which request, counted from 1; 0 when none
    uint64_t started_ = 0;
};

void FetchTransport::Get(const Request& request, Done done) {
    if (request.cancel != nullptr && request.cancel->load()) {
        Answer answer;
        answer.canceled = true;
        return done(std::move(answer));
    }
    auto* pending = new Pending{this, std::move(done), request.deadline, request.cancel};
    const uint64_t mine = ++started_;
    pending_ = pending;
    fetch_ = nullptr;
    inFlight_ = mine;

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(request.deadline - Steady::now()).count();
    attr.timeoutMSecs = static_cast<unsigned long>(std::max<long long>(1, left));
    static const char* const kHeaders[] = {"Accept", "application/json", nullptr};
    attr.requestHeaders = kHeaders;
    attr.onsuccess = OnEnd;
    attr.onerror = OnEnd;
    attr.onprogress = OnUnderWay;
    attr.onreadystatechange = OnUnderWay;
    attr.userData = pending;
    // A page-relative target is resolved by the browser against the page's address.
    const std::string url = request.origin + request.target;
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
    if (inFlight_ != mine) return;  // a request the browser refused at once ended inside
    if (fetch != nullptr) {
        fetch_ = fetch;
        return;
    }
    // Not started, so no callback comes.
    pending_ = nullptr;
    inFlight_ = 0;
    Done give = std::move(pending->done);
    delete pending;
    Answer answer;
    answer.failure = "the browser could not start the request";
    give(std::move(answer));
}

FetchTransport::Answer FetchTransport::Status(emscripten_fetch_t* fetch) {
    Answer answer;
    answer.responded = true;
    answer.status = fetch->status;
    const std::string headers = Headers(fetch);
    answer.retryAfter = HeaderValue(headers, "Retry-After");
    answer.location = HeaderValue(headers, "Location");
    return answer;
}

void FetchTransport::OnEnd(emscripten_fetch_t* fetch) {
    auto* pending = static_cast<Pending*>(fetch->userData);
    if (pending->closing) return;
    pending->closing = true;
    FetchTransport* owner = pending->owner;
    Answer answer;
    if (owner != nullptr && fetch->status == 0) {
        // No answer at all: the timeout (the browser's timer fires at the deadline, give or
        // take its clock's coarseness), no network, or an origin the server does not serve.
        answer.outOfTime = Steady::now() + std::chrono::milliseconds(50) >= pending->deadline;
        answer.failure =
            "the browser could not reach the server, or the server does not let "
            "this page read it";
    } else if (owner != nullptr) {
        answer = Status(fetch);
        if (answer.status == 200 && fetch->numBytes > remote::kMaxDocumentBytes)
            answer.tooLarge = true;
        else if (answer.status == 200 && fetch->data != nullptr)
            answer.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
    }
    Done done = std::move(pending->done);
    if (owner != nullptr) {
        owner->pending_ = nullptr;
        owner->fetch_ = nullptr;
        owner->inFlight_ = 0;
    }
    emscripten_fetch_close(fetch);
    delete pending;
    if (owner != nullptr && done) done(std::move(answer));
}

void FetchTransport::OnUnderWay(emscripten_fetch_t* fetch) {
    auto* pending = static_cast<Pending*>(fetch->userData);
    // Once done, the load callback follows and must find the fetch still open: OnEnd decides.
    if (pending->closing || pending->owner == nullptr || fetch->readyState < kHeadersReceived ||
        fetch->readyState >= kDone)
        return;
    const uint64_t bound = remote::kMaxDocumentBytes;
    bool end = fetch->dataOffset > bound;  // bytes received so far, without streaming
    if (!pending->headersSeen) {
        pending->headersSeen = true;
        // Only a 200 has a body worth reading.
        end = end || fetch->status != 200;
        std::optional<int64_t> length =
            remote::ReadInteger(HeaderValue(Headers(fetch), "Content-Length"));
        end = end || (length && *length > static_cast<int64_t>(bound));
    }
    if (!end) return;
    Answer answer = Status(fetch);
    answer.tooLarge = answer.status == 200;
    pending->owner->EndNow(std::move(answer));
}

void FetchTransport::EndNow(Answer answer) {
    Done done = Abandon();
    if (done) done(std::move(answer));
}

FetchTransport::Done FetchTransport::Abandon() {
    Pending* pending = pending_;
    emscripten_fetch_t* fetch = fetch_;
    pending_ = nullptr;
    fetch_ = nullptr;
    inFlight_ = 0;
    if (pending == nullptr) return nullptr;
    Done done = std::move(pending->done);
    pending->owner = nullptr;
    // Without a fetch, emscripten_fetch is still starting this request: its callback frees it.
    if (fetch != nullptr) {
        tw_abort_fetch_request(fetch->id);
        pending->closing = true;
        emscripten_fetch_close(fetch);
        delete pending;
    }
    return done;
}

void FetchTransport::Cancel() {
    if (pending_ == nullptr || pending_->cancel == nullptr || !pending_->cancel->load()) return;
    Answer answer;
    answer.canceled = true;
    EndNow(std::move(answer));
}

}  // namespace

std::unique_ptr<RemoteTransport> MakeBuildTransport() {
    return std::make_unique<FetchTransport>();
}

}  // namespace tw
