#include "platform/analytics/AnalyticsService.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>

#include "platform/engine/DateTime.h"
#include "platform/engine/Debug.h"

namespace tw {

// ---- AnalyticsParams ----

AnalyticsParams::AnalyticsParams(std::initializer_list<Entry> entries) {
    for (const Entry& e : entries) Add(e.first, e.second);
}

AnalyticsParams& AnalyticsParams::Add(std::string key, AnalyticsValue value) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.first == key; });
    if (it != entries_.end())
        it->second = std::move(value);
    else
        entries_.emplace_back(std::move(key), std::move(value));
    return *this;
}

const AnalyticsValue* AnalyticsParams::Find(std::string_view key) const {
    for (const Entry& e : entries_)
        if (e.first == key) return &e.second;
    return nullptr;
}

// ---- The installed service ----

namespace {

class DiscardingAnalyticsService final : public AnalyticsService {
public:
    void ReportEvent(const std::string&, AnalyticsParams) override {}
};

}  // namespace

AnalyticsService::~AnalyticsService() = default;

AnalyticsService& AnalyticsService::Fallback() {
    static DiscardingAnalyticsService discard;
    return discard;
}

// ---- MemoryAnalyticsService ----

void MemoryAnalyticsService::ReportEvent(const std::string& name, AnalyticsParams params) {
    std::lock_guard lock(mutex_);
    events_.push_back({name, std::move(params)});
}

std::vector<MemoryAnalyticsService::Event> MemoryAnalyticsService::Events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

void MemoryAnalyticsService::Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
}

// ---- FileAnalyticsService ----

struct FileAnalyticsService::Writer {
    Writer(std::filesystem::path f, size_t max, uintmax_t maxBytes)
        : file(std::move(f)),
          previous(file.string() + ".1"),
          maxQueued(max),
          maxFileBytes(maxBytes) {}

    const std::filesystem::path file;
    const std::filesystem::path previous;
    const size_t maxQueued;
    const uintmax_t maxFileBytes;

    std::mutex mutex;
    std::condition_variable wake;      // lines queued, or stopping
    std::condition_variable progress;  // `finished` moved
    std::deque<std::string> queue;
    uint64_t accepted = 0;  // lines ever queued
    uint64_t finished = 0;  // of those, written or dropped
    bool stopping = false;
    bool overflowing = false;
    uint64_t overflowDropped = 0;

    // Whoever writes only: the writer thread, or the thread that pumps.
    bool tailChecked = false;
    bool failing = false;
    uint64_t failDropped = 0;
    bool rotateFailing = false;

    std::thread thread;

    void Run();
    void WriteQueued(std::unique_lock<std::mutex>& lock);
    void Append(const std::deque<std::string>& batch);
    bool WriteAll(const std::deque<std::string>& batch, std::string& error);
    void MendTail();
    void Rotate();
};

// A run cut short (a full disk, a crash) can leave a last line without its '\n'; the next
// append would glue its first event onto it. A torn fragment cannot be recovered, so it is
// cut off and the file holds only whole events; one that parses just gets its line break.
void FileAnalyticsService::Writer::MendTail() {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return;
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size == 0) return;
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr) return;
    // Scans back in blocks for the last line break; what follows it is the fragment.
    std::string fragment;
    bool tooLong = false;  // no event is that long: it is cut unread
    uintmax_t end = size;
    bool found = false;
    char block[4096];
    while (end > 0 && !found) {
        const uintmax_t start = end > sizeof block ? end - sizeof block : 0;
        const size_t n = static_cast<size_t>(end - start);
        if (std::fseek(f, static_cast<long>(start), SEEK_SET) != 0 ||
            std::fread(block, 1, n, f) != n) {
            std::fclose(f);
            return;
        }
        size_t i = n;
        while (i > 0 && block[i - 1] != '\n') --i;
        found = i > 0;
        tooLong = tooLong || fragment.size() + (n - i) > (1u << 20);
        if (!tooLong) fragment.insert(0, block + i, n - i);
        end = start + i;
    }
    std::fclose(f);
    if (end == size) return;
    if (!tooLong && nlohmann::json::parse(fragment, nullptr, false).is_object()) {
        if (std::FILE* a = std::fopen(file.c_str(), "a")) {
            std::fputc('\n', a);
            std::fclose(a);
        }
        return;
    }
    std::filesystem::resize_file(file, end, ec);
    if (ec)
        Debug::LogError("Analytics: cannot cut the torn last line of " + file.string() + " (" +
                        ec.message() + ").");
    else
        Debug::Log("Analytics: cut a torn last line of " + std::to_string(size - end) +
                   " bytes from " + file.string() + ".");
}

void FileAnalyticsService::Writer::Run() {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [&] { return stopping || !queue.empty(); });
        if (queue.empty()) return;
        WriteQueued(lock);
    }
}

// Takes the whole queue; `lock` is released while the file is written and held again after.
void FileAnalyticsService::Writer::WriteQueued(std::unique_lock<std::mutex>& lock) {
    std::deque<std::string> batch;
    batch.swap(queue);
    lock.unlock();
    Append(batch);
    lock.lock();

    // Logged before `finished` moves, so whoever flushed sees the line.
    if (overflowing) {
        Debug::Log("Analytics: the event queue has room again; " + std::to_string(overflowDropped) +
                   " events were dropped while it was full.");
        overflowing = false;
        overflowDropped = 0;
    }
    finished += batch.size();
    progress.notify_all();
}

void FileAnalyticsService::Writer::Append(const std::deque<std::string>& batch) {
    std::string error;
    if (WriteAll(batch, error)) {
        if (failing)
            Debug::Log("Analytics: writing " + file.string() + " works again; " +
                       std::to_string(failDropped) + " events were dropped meanwhile.");
        failing = false;
        failDropped = 0;
        return;
    }
    failDropped += batch.size();
    // One line per failing stretch: a full disk would otherwise log on every event.
    if (!failing)
        Debug::LogError("Analytics: cannot write " + file.string() + " (" + error +
                        "); events are dropped until it works again.");
    failing = true;
}

bool FileAnalyticsService::Writer::WriteAll(const std::deque<std::string>& batch,
                                            std::string& error) {
    std::filesystem::path parent = file.parent_path();
    if (!parent.empty()) {
        std::error_code ignored;  // a folder that cannot be made shows up as a failed open
        std::filesystem::create_directories(parent, ignored);
    }
    if (!tailChecked) {
        tailChecked = true;
        MendTail();
    }
    std::error_code ec;
    // Only a file of our own is moved: never a device or a pipe given as the target.
    const std::filesystem::file_type type = std::filesystem::status(file, ec).type();
    const bool movable = type == std::filesystem::file_type::regular ||
                         type == std::filesystem::file_type::not_found;
    uintmax_t size =
        type == std::filesystem::file_type::regular ? std::filesystem::file_size(file, ec) : 0;
    if (ec) size = 0;  // one that cannot be read shows up as a failed open
    // Opened per batch, so a file that is moved, deleted or fixed meanwhile is picked up.
    std::FILE* f = nullptr;
    int err = 0;
    auto close = [&] {
        if (std::fflush(f) != 0 && err == 0) err = errno;
        if (std::fclose(f) != 0 && err == 0) err = errno;
        f = nullptr;
    };
    for (const std::string& line : batch) {
        // Between two lines, so each file holds whole events only.
        if (movable && size > 0 && size + line.size() > maxFileBytes) {
            if (f) close();
            if (err != 0) break;
            Rotate();
            size = 0;  // moved, or if not, tried again a bound later
        }
        if (f == nullptr && (f = std::fopen(file.c_str(), "a")) == nullptr) {
            err = errno;
            break;
        }
        if (std::fwrite(line.data(), 1, line.size(), f) != line.size()) {
            err = errno;
            break;
        }
        size += line.size();
    }
    if (f) close();
    if (err == 0) return true;
    error = std::generic_category().message(err);
    return false;
}

void FileAnalyticsService::Writer::Rotate() {
    std::error_code ec;
    std::filesystem::rename(file, previous, ec);
    if (!ec) {
        rotateFailing = false;
        return;
    }
    // Appending on beats losing events; one line per stretch of failures.
    if (!rotateFailing)
        Debug::LogError("Analytics: cannot move the full " + file.string() + " to " +
                        previous.string() + " (" + ec.message() + "); appending to it.");
    rotateFailing = true;
}

FileAnalyticsService::FileAnalyticsService(std::filesystem::path file, size_t maxQueuedLines,
                                           Writing writing, uintmax_t maxFileBytes)
    : file_(std::move(file)),
      writing_(writing),
      writer_(std::make_unique<Writer>(file_, std::max<size_t>(1, maxQueuedLines), maxFileBytes)) {
    if (writing_ == Writing::OnWriterThread)
        writer_->thread = std::thread([w = writer_.get()] { w->Run(); });
}

FileAnalyticsService::~FileAnalyticsService() {
    if (writing_ == Writing::OnPump) {
        Pump();
        return;
    }
    {
        std::lock_guard lock(writer_->mutex);
        writer_->stopping = true;
    }
    writer_->wake.notify_one();
    writer_->thread.join();
}

std::filesystem::path FileAnalyticsService::previousFile() const {
    return writer_->previous;
}

void FileAnalyticsService::ReportEvent(const std::string& name, AnalyticsParams params) {
    std::string line = FormatLine(Clock::Current().UtcNow(), name, params);
    line += '\n';
    Writer& w = *writer_;
    bool queued = false;
    bool firstDrop = false;
    {
        std::lock_guard lock(w.mutex);
        // Lines the writer holds count too: a stuck write must not let memory grow.
        if (w.accepted - w.finished < w.maxQueued) {
            w.queue.push_back(std::move(line));
            ++w.accepted;
            queued = true;
        } else {
            // The newest goes: what is queued already keeps its order.
            ++w.overflowDropped;
            firstDrop = !w.overflowing;
            w.overflowing = true;
        }
    }
    if (queued) w.wake.notify_one();
    if (firstDrop)
        Debug::LogError("Analytics: " + std::to_string(w.maxQueued) + " events wait for " +
                        file_.string() + "; newer events are dropped until the writer catches up.");
}

void FileAnalyticsService::Flush() {
    if (writing_ == Writing::OnPump) return Pump();
    Writer& w = *writer_;
    std::unique_lock lock(w.mutex);
    const uint64_t target = w.accepted;
    w.progress.wait(lock, [&] { return w.finished >= target; });
}

void FileAnalyticsService::Pump() {
    if (writing_ != Writing::OnPump) return;
    std::unique_lock lock(writer_->mutex);
    if (!writer_->queue.empty()) writer_->WriteQueued(lock);
}

std::string FileAnalyticsService::FormatLine(Clock::UtcTime at, const std::string& name,
                                             const AnalyticsParams& params) {
    nlohmann::ordered_json line;
    line["time"] = IsoUtcMillis(at);
    line["event"] = name;
    nlohmann::ordered_json& out = line["params"] = nlohmann::ordered_json::object();
    for (const AnalyticsParams::Entry& entry : params)
        std::visit([&](const auto& v) { out[entry.first] = v; }, entry.second);
    // Invalid UTF-8 in a text must not throw on the reporting thread.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace tw
