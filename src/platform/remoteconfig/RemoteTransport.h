#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace tw {

// How the remote settings service gets the bytes at an http(s) URL: one GET at a time,
// bounded by the request's timeouts and deadline and by remote::kMaxDocumentBytes of body,
// cut short when the fetch is cancelled. Everything else (the URL, redirects, throttling,
// the document, the state file, the log) is the service's, the same over every transport.
class RemoteTransport {
public:
    struct Request {
        // scheme://host[:port]; empty for a path that the transport resolves itself.
        std::string origin;
        std::string target;  // path and query
        std::chrono::milliseconds connectTimeout{0};
        std::chrono::milliseconds readTimeout{0};
        // For the whole exchange.
        std::chrono::steady_clock::time_point deadline;
        // Set when the fetch is to end as cancelled; it outlives the request.
        const std::atomic<bool>* cancel = nullptr;
    };

    struct Answer {
        bool responded = false;  // status and headers arrived
        int status = 0;
        std::string retryAfter, location;
        std::string body;       // of a 200 only
        bool tooLarge = false;  // the body, or its Content-Length, is over the bound: not kept
        bool outOfTime = false;
        bool canceled = false;
        // Why the exchange broke off, as a log line says it; empty when it completed.
        std::string failure;
    };
    using Done = std::function<void(Answer)>;

    virtual ~RemoteTransport() = default;

    // True when Get returns only once `done` ran: the service then gives the transport a
    // worker thread. One that does not block answers later on the thread that runs the game.
    virtual bool Blocks() const = 0;
    virtual bool SupportsHttps() const = 0;
    // True when a URL without a scheme is a path the transport resolves itself (a browser
    // page's own server).
    virtual bool ResolvesRelativeUrls() const = 0;

    // `done` runs exactly once. A request whose cancel flag is already set ends as cancelled.
    virtual void Get(const Request& request, Done done) = 0;
    // The cancel flag of the request in flight was set: it ends now as cancelled (one that
    // does not block answers inside this call). Any thread; nothing in flight is fine.
    virtual void Cancel() = 0;
};

// This build's transport: cpp-httplib on the desktop, the browser's fetch in the web build.
std::unique_ptr<RemoteTransport> MakeBuildTransport();

}  // namespace tw
