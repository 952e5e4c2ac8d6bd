#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tw::test {

// An HTTP server on a free loopback port for the length of a test, or an HTTPS one whose TLS
// context the test sets up (its certificate, key, hooks). Each path answers what the test
// set; a stalled path holds its request until the server goes (or Release()).
class LocalServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
        httplib::Headers headers;
        bool stall = false;
    };

    LocalServer() : server_(std::make_unique<httplib::Server>()) { Start(); }
    using TlsSetup = std::function<bool(SSL_CTX&)>;
    explicit LocalServer(const TlsSetup& tls)
        : server_(std::make_unique<httplib::SSLServer>(tls)), scheme_("https") {
        Start();
    }
    ~LocalServer() { Stop(); }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    void Stop() {
        if (!thread_.joinable()) return;
        Release();
        server_->stop();
        thread_.join();
    }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            released = true;
        }
        released_.notify_all();
    }

    void Serve(const std::string& path, Answer answer) {
        std::lock_guard lock(mutex_);
        answers_[path] = std::move(answer);
    }
    void Serve(const std::string& path, std::string body, int status = 200) {
        Serve(path, Answer{status, std::move(body), {}, false});
    }
    int Requests(const std::string& path) const {
        std::lock_guard lock(mutex_);
        auto it = requests_.find(path);
        return it == requests_.end() ? 0 : it->second;
    }

    int port() const { return port_; }
    std::string Url(const std::string& path) const {
        return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    void Start() {
        server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            Answer answer;
            {
                std::unique_lock lock(mutex_);
                ++requests_[req.path];
                auto it = answers_.find(req.path);
                if (it == answers_.end()) {
                    res.status = 404;
                    return;
                }
                answer = it->second;
                if (answer.stall) {
                    // Accepted and never answered, until the test lets go.
                    released_.wait(lock, [&] { return released; });
                    return;
                }
            }
            res.status = answer.status;
            for (const auto& [name, value] : answer.headers) res.set_header(name, value);
            res.set_content(answer.body, "application/json");
        });
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // stop() is a no-op before the loop runs, so wait for it (bounded).
        for (int i = 0; i < 2000 && !server_->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::unique_ptr<httplib::Server> server_;
    std::string scheme_ = "http";
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool released = false;
    std::map<std::string, Answer> answers_;
    std::map<std::string, int> requests_;
};

// Polls `done` until it holds or `limit` passes; for waiting on a worker thread.
template <class F>
bool WaitUntil(F done, std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace tw::test
