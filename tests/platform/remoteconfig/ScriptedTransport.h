#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/remoteconfig/RemoteTransport.h"

namespace tw::test {

// A transport the test answers by hand. Like the browser's fetch it never blocks, so the
// service starts no thread over it and the answer goes on on the test's thread.
class ScriptedTransport final : public RemoteTransport {
public:
    bool https = true;
    bool relativeUrls = true;
    // Every request asked for, in order.
    std::vector<Request> requests;

    bool Blocks() const override { return false; }
    bool SupportsHttps() const override { return https; }
    bool ResolvesRelativeUrls() const override { return relativeUrls; }

    void Get(const Request& request, Done done) override {
        requests.push_back(request);
        if (request.cancel->load()) return done(Canceled());
        pending_ = std::move(done);
    }
    void Cancel() override {
        if (pending_ && requests.back().cancel->load()) Reply(Canceled());
    }

    // Ends the request in flight with `answer`; false when none is.
    bool Reply(Answer answer) {
        if (!pending_) return false;
        Done done = std::move(pending_);
        pending_ = nullptr;
        done(std::move(answer));
        return true;
    }
    bool InFlight() const { return static_cast<bool>(pending_); }

    static Answer Status(int status, std::string body = {}) {
        Answer answer;
        answer.responded = true;
        answer.status = status;
        if (status == 200) answer.body = std::move(body);
        return answer;
    }
    static Answer Canceled() {
        Answer answer;
        answer.canceled = true;
        return answer;
    }

private:
    Done pending_;
};

}  // namespace tw::test
