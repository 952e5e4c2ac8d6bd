#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/remoteconfig/RemoteDocument.h"
#include "platform/remoteconfig/RemoteTransport.h"

namespace tw {

namespace {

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

// The desktop's transport: blocks the service's worker for one request at a time. The request
// itself runs on a thread of its own, so a deadline or a cancel can end the wait at once.
class HttplibTransport final : public RemoteTransport {
public:
    bool Blocks() const override { return true; }
    bool SupportsHttps() const override {
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
        return true;
#else
        return false;
#endif
    }
    bool ResolvesRelativeUrls() const override {
        return false;
    }

    void Get(const Request& request, Done finished) override;

    void Cancel() override {
        // Taken so that a waiter between its check of the flag and its wait gets the wake-up.
        std::lock_guard lock(mutex_);
        exchange_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable exchange_;  // a request finished, or cancel asked
};

void HttplibTransport::Get(const Request& request, Done finished) {
    httplib::Client client(request.origin);
    using std::chrono::duration_cast;
    using std::chrono::microseconds;
    client.set_connection_timeout(duration_cast<microseconds>(request.connectTimeout));
    client.set_read_timeout(duration_cast<microseconds>(request.readTimeout));
    client.set_write_timeout(duration_cast<microseconds>(request.readTimeout));
    client.set_follow_location(false);  // redirects are ours to count
    client.set_keep_alive(false);

    Answer answer;
    std::atomic<bool> abort{false};
    bool done = false;
    const httplib::Headers headers = {{"Accept", "application/json"}};
    std::thread thread([&] {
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
        httplib::Result result = client.Get(request.target, headers, onResponse, onContent);
        if (result.error() != httplib::Error::Success) answer.failure = Describe(result.error());
        {
            std::lock_guard lock(mutex_);
            done = true;
        }
        exchange_.notify_all();
    });

    std::unique_lock lock(mutex_);
    exchange_.wait_until(lock, request.deadline, [&] { return done || request.cancel->load(); });
    if (!done) {
        answer.canceled = request.cancel->load();
        answer.outOfTime = !answer.canceled;
        abort = true;
        // Shutting the socket wakes a blocked read; during the connect the client holds its
        // own lock, so this waits at most the connect timeout.
        while (!done) {
            lock.unlock();
            client.stop();
            lock.lock();
            exchange_.wait_for(lock, std::chrono::milliseconds(20), [&] { return done; });
        }
    }
    lock.unlock();
    thread.join();
    finished(std::move(answer));
}

}  // namespace

std::unique_ptr<RemoteTransport> MakeBuildTransport() {
    return std::make_unique<HttplibTransport>();
}

}  // namespace tw
