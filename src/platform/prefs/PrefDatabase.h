#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace tw::prefs {

using Value = std::variant<int, std::string>;

struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept {
        return std::hash<std::string_view>{}(s);
    }
};

template <typename T>
using StringMap = std::unordered_map<std::string, T, StringHash, std::equal_to<>>;

using ValueMap = StringMap<Value>;
// The latest state of each changed key; nullopt means deleted.
using Changes = StringMap<std::optional<Value>>;

// The SQLite side of the store. Not thread-safe: Open uses it, then only the writer thread.
class PrefDatabase {
public:
    enum class State {
        Ready,        // connected and writable
        Unavailable,  // read-only, full, locked or missing: try again later
        Refused,      // never write this file again this run (newer version, stuck damage)
    };

    explicit PrefDatabase(std::string path);
    ~PrefDatabase();
    PrefDatabase(const PrefDatabase&) = delete;
    PrefDatabase& operator=(const PrefDatabase&) = delete;

    // Opens the file, moving a damaged one aside. With `loaded`, reads the whole table into it.
    State Connect(ValueMap* loaded);
    // Writes the changes in one transaction, reconnecting first when needed.
    State Commit(const Changes& changes);
    void Disconnect(bool checkpoint = true);

    // True once the file's existing contents have been read; nothing is written before that.
    bool loaded() const { return loaded_; }
    // Why saving does not work right now, in words for the player; empty when it works.
    std::string Problem() const;

    const std::string& path() const { return path_; }

private:
    enum class Probe { Ready, Unavailable, Refused, Damaged, Foreign };

    Probe TryConnect(ValueMap* loaded);
    Probe Fail(int rc, bool unread);
    int CheckOurs(bool hasTable, std::string* why);
    int CheckIndexes(std::string* why);
    void TakeCarried(ValueMap* loaded);
    int Load(ValueMap* out);
    int Migrate(int fromVersion);
    int Prepare();
    int WriteTransaction(const Changes& changes);
    int Put(std::string_view key, const Value& value);
    int Remove(std::string_view key);
    bool MoveAside();
    void ReportFailure(int rc, const std::string& message, bool unread);
    void ReportSuccess();
    std::string ErrorText(int rc) const;

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    // What the file holds as far as this run knows; rewritten whole into a replacement file.
    ValueMap mirror_;
    bool fresh_ = false;    // the file was just replaced and lacks the mirror's rows
    ValueMap carried_;      // the readable rows of a file that is being replaced
    int failure_ = 0;       // the primary code of the last reported failure, 0 when fine
    int failureCode_ = 0;   // its extended code: tells a read-only folder from a read-only file
    std::string damage_;    // why the file was judged damaged or not ours
    bool foreign_ = false;  // the file moved aside is someone else's, not damaged
    std::string refusal_;   // why this file is never written this run; empty when it may be
    bool loaded_ = false;
};

}  // namespace tw::prefs
