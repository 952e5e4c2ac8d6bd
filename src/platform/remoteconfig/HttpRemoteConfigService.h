#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/remoteconfig/RemoteConfigService.h"
#include "platform/remoteconfig/RemoteTransport.h"

namespace tw {

// The service: the document is a JSON object of key -> value at a URL, fetched by HTTP GET
// over a RemoteTransport (https when it has TLS), or read from a file:// URL. The dependency
// check and the fetches run in turn and call their callbacks; no call waits on the network.
// Over a transport that blocks (the desktop's) one worker thread runs them; over one that
// answers later (the browser's fetch) they run on the game's thread and no thread starts.
// Every request is bounded: connect and read timeouts, a whole-request deadline,
// kMaxDocumentBytes of body, at most one redirect. A 429 or 503 answer with Retry-After
// throttles: until then no request is sent and fetches fail as throttled. Log lines name the
// host and the HTTP status only, never the URL or the body.
//
// Activated values, the last fetch time and the throttle end persist in `stateFileName` in
// the data folder (written to a temporary file, then renamed over) and load at construction,
// so a run without network applies the last activated values. A damaged file is moved aside.
class HttpRemoteConfigService final : public RemoteConfigService {
public:
    static constexpr const char* kStateFileName = "remote-config.json";

    struct Options {
        // Empty: no fetch (each one fails at once).
        std::string url;
        // Where the state file lives; empty means nothing persists and the dependency check
        // reports unavailable-permission.
        std::filesystem::path dataFolder;
        std::chrono::milliseconds connectTimeout{3000};
        std::chrono::milliseconds readTimeout{3000};
        // The whole request, redirect included: a server that answers one byte at a time
        // cannot hold the worker longer.
        std::chrono::milliseconds requestDeadline{8000};
        // Used when a 429 or 503 gives no usable Retry-After.
        std::chrono::seconds defaultThrottle{120};
        // A longer Retry-After is cut to this.
        std::chrono::seconds longestThrottle{24 * 3600};
    };

    // Over this build's transport (MakeBuildTransport).
    explicit HttpRemoteConfigService(Options options);
    HttpRemoteConfigService(Options options, std::unique_ptr<RemoteTransport> transport);
    // Cancels the request in flight (its callback reports cancelled), fails what is queued as
    // cancelled, and stops the worker. A desktop request still connecting cannot be cut
    // short, so this may take up to the connect timeout (plus a TLS handshake's read timeout).
    ~HttpRemoteConfigService() override;
    HttpRemoteConfigService(const HttpRemoteConfigService&) = delete;
    HttpRemoteConfigService& operator=(const HttpRemoteConfigService&) = delete;

    void CheckAndFixDependenciesAsync(DependencyCallback done) override;
    void SetDefaults(const std::map<std::string, RemoteDefault>& defaults) override;
    void FetchAsync(std::chrono::seconds cacheExpiration, FetchCallback done) override;
    FetchInfo Info() const override;
    bool ActivateFetched() override;
    ConfigValue GetValue(std::string_view key) const override;
    std::optional<ConfigValue> GetFetchedValue(std::string_view key) const override;

    // Ends the fetch in flight, if any, as cancelled.
    void CancelFetch();

    std::filesystem::path stateFile() const;
    // True when https URLs can be fetched by this build's transport.
    static bool SupportsHttps();

private:
    struct Worker;

    std::unique_ptr<Worker> worker_;
};

}  // namespace tw
