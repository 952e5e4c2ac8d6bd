#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/Service.h"

namespace tw {

// One parameter value: a 32-bit integer, a boolean, a text, or a text that is absent (null).
using AnalyticsValue = std::variant<int32_t, bool, std::string, std::nullptr_t>;

// An event's parameters, in the order they were added: the analytics side shows them so.
class AnalyticsParams {
public:
    using Entry = std::pair<std::string, AnalyticsValue>;

    AnalyticsParams() = default;
    AnalyticsParams(std::initializer_list<Entry> entries);

    // A key that is already present keeps its place and takes the new value.
    AnalyticsParams& Add(std::string key, AnalyticsValue value);
    // Null when the key is absent.
    const AnalyticsValue* Find(std::string_view key) const;

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }
    const std::vector<Entry>& entries() const { return entries_; }

    friend bool operator==(const AnalyticsParams&, const AnalyticsParams&) = default;

private:
    std::vector<Entry> entries_;
};

// Where the game's events go. Reporting never blocks on delivery and never fails: what a
// service does with an event it cannot deliver is its own concern.
class AnalyticsService : public Service<AnalyticsService> {
public:
    // A service that goes away while installed uninstalls itself, so Instance() never dangles.
    virtual ~AnalyticsService();

    // The service owns the parameters from here on.
    virtual void ReportEvent(const std::string& name, AnalyticsParams params) = 0;

    // While none is installed: one that discards every event.
    static AnalyticsService& Fallback();
};

// Keeps every event in memory (tests, tools).
class MemoryAnalyticsService final : public AnalyticsService {
public:
    struct Event {
        std::string name;
        AnalyticsParams params;
    };

    void ReportEvent(const std::string& name, AnalyticsParams params) override;

    // A copy: hold on to it, not to a part of a temporary.
    std::vector<Event> Events() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Event> events_;
};

// The desktop service: appends one JSON object per event and line to a file,
//   {"time":"2026-12-23T04:55:01.123Z","event":"login","params":{"coins":10,...}}
// The line is built on the reporting thread with the time of the report. Where the lines are
// written is the constructor's choice: a writer thread does all file work, so a slow, full or
// missing disk never stalls a frame; or, where no thread may be started (the browser build),
// the game's own thread writes what waits when it calls Pump(). An event that cannot be
// written, or finds the queue full, is dropped with one error line per episode.
// The file is bounded: a line that would take it past `maxFileBytes` first moves it to
// `file` + ".1" (replacing the one before), so the events of about the last two bounds' worth
// are kept, in whole lines.
class FileAnalyticsService final : public AnalyticsService {
public:
    static constexpr size_t kDefaultMaxQueuedLines = 10000;
    // About 4,900 events, some 400 levels of play.
    static constexpr uintmax_t kDefaultMaxFileBytes = 1024 * 1024;

    enum class Writing {
        OnWriterThread,
        // Lines wait for Pump(), Flush() or the destructor.
        OnPump,
    };
#ifdef __EMSCRIPTEN__
    static constexpr Writing kBuildWriting = Writing::OnPump;
#else
    static constexpr Writing kBuildWriting = Writing::OnWriterThread;
#endif

    // maxQueuedLines bounds the events reported but not yet written, the writer's own included.
    explicit FileAnalyticsService(std::filesystem::path file,
                                  size_t maxQueuedLines = kDefaultMaxQueuedLines,
                                  Writing writing = kBuildWriting,
                                  uintmax_t maxFileBytes = kDefaultMaxFileBytes);
    // Writes (or drops) everything queued, then stops the writer.
    ~FileAnalyticsService() override;
    FileAnalyticsService(const FileAnalyticsService&) = delete;
    FileAnalyticsService& operator=(const FileAnalyticsService&) = delete;

    void ReportEvent(const std::string& name, AnalyticsParams params) override;
    // Returns once every event reported before the call is written or dropped.
    void Flush();
    // OnPump: writes (or drops) what waits, on the calling thread; the frame loop calls it
    // once a frame. OnWriterThread: nothing to do.
    void Pump();

    const std::filesystem::path& file() const {
        return file_;
    }
    // Where the file moves when it is full.
    std::filesystem::path previousFile() const;
    Writing writing() const {
        return writing_;
    }

    // The line for an event, without its line break; the time is IsoUtcMillis.
    static std::string FormatLine(Clock::UtcTime at, const std::string& name,
                                  const AnalyticsParams& params);

private:
    struct Writer;

    std::filesystem::path file_;
    Writing writing_;
    std::unique_ptr<Writer> writer_;
};

}  // namespace tw
