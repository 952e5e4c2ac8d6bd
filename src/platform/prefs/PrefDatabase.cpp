#include "platform/prefs/PrefDatabase.h"

#include <sqlite3.h>

#include <cctype>
#include <climits>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"

namespace tw::prefs {

namespace {

namespace fs = std::filesystem;

constexpr int kSchemaVersion = 1;
// Long enough to ride out another process's checkpoint, short enough not to stall a flush.
constexpr int kBusyTimeoutMs = 250;

bool IsDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

int Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Runs a one-column query and keeps the first row; SQLITE_OK when it ran.
template <typename Read>
int QueryFirst(sqlite3* db, const char* sql, Read read) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) read(stmt);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
    sqlite3_finalize(stmt);
    return rc;
}

int QueryInt(sqlite3* db, const char* sql, int* out) {
    return QueryFirst(db, sql, [&](sqlite3_stmt* s) { *out = sqlite3_column_int(s, 0); });
}

int QueryText(sqlite3* db, const char* sql, std::string* out) {
    return QueryFirst(db, sql, [&](sqlite3_stmt* s) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (text) out->assign(text, static_cast<size_t>(sqlite3_column_bytes(s, 0)));
    });
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string();
}

// Steps a one-shot write statement and readies it for the next use.
int Run(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
}

}  // namespace

PrefDatabase::PrefDatabase(std::string path) : path_(std::move(path)) {}

PrefDatabase::~PrefDatabase() {
    Disconnect();
}

PrefDatabase::State PrefDatabase::Connect(ValueMap* loaded) {
    carried_.clear();
    for (int round = 0; round < 2; ++round) {
        if (loaded) loaded->clear();
        switch (TryConnect(loaded)) {
            case Probe::Ready:
                if (loaded) mirror_ = *loaded;
                TakeCarried(loaded);
                ReportSuccess();
                return State::Ready;
            case Probe::Unavailable:
                if (loaded && loaded_) mirror_ = *loaded;
                if (loaded && !loaded_) loaded->clear();
                if (loaded && loaded_) TakeCarried(loaded);
                return State::Unavailable;
            case Probe::Refused:
                return State::Refused;
            case Probe::Damaged:
            case Probe::Foreign:
                if (loaded) mirror_.clear();
                if (!MoveAside()) {
                    refusal_ = foreign_
                                   ? "the save file is not the game's and cannot be moved aside"
                                   : "the save file is damaged and cannot be moved aside";
                    // What could be read is still the player's to see, though not to save.
                    if (loaded && !carried_.empty()) {
                        *loaded = std::move(carried_);
                        loaded_ = true;
                    }
                    return State::Refused;
                }
                // The new file is empty and read: of the old one, only its readable rows go on.
                if (loaded) loaded_ = true;
                fresh_ = true;
                break;
        }
    }
    Debug::LogError("prefs: the new " + path_ + " is unusable as well (" + damage_ +
                    "); keeping preferences in memory only this run");
    refusal_ = "the save file cannot be used";
    return State::Refused;
}

void PrefDatabase::TakeCarried(ValueMap* loaded) {
    if (carried_.empty() || !loaded) return;
    for (const auto& [key, value] : carried_) {
        loaded->try_emplace(key, value);
        mirror_.try_emplace(key, value);
    }
    carried_.clear();
    if (!db_ || !insert_) return;  // the first commit writes them with the mirror
    // Now, so the rows are in the new file even if this run changes nothing.
    if (WriteTransaction({}) == SQLITE_OK) {
        fresh_ = false;
    } else if (!sqlite3_get_autocommit(db_)) {
        Exec(db_, "ROLLBACK");
    }
}

PrefDatabase::Probe PrefDatabase::TryConnect(ValueMap* loaded) {
    Disconnect();
    std::error_code ec;
    fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (fs::is_directory(fs::symlink_status(path_, ec))) {
        foreign_ = true;
        damage_ = "it is a folder";
        return Probe::Foreign;
    }
    // A folder where a side file belongs blocks every write, yet the database beside it is fine.
    for (std::string_view suffix : kSqliteSideFiles) {
        std::string side = path_ + std::string(suffix);
        if (!fs::is_directory(fs::symlink_status(side, ec))) continue;
        MovedAside moved = tw::MoveAside(side, AsideReason::Foreign);
        if (!moved) {
            Debug::LogError("prefs: the folder " + side +
                            " is in the way and could not be moved (" + moved.error +
                            "); keeping preferences in memory only this run");
            refusal_ = "a folder is in the way of the save file";
            return Probe::Refused;
        }
        Debug::LogError("prefs: the folder " + side + " was in the way; moved it aside to " +
                        moved.target);
    }

    // Until the table is read, a failure at open means the game starts without its values.
    bool unread = loaded != nullptr;
    auto fail = [&](int rc) { return Fail(rc, unread); };
    int rc =
        sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    // The first read is where a file that is not a database shows itself.
    int version = 0;
    if ((rc = QueryInt(db_, "PRAGMA user_version", &version)) != SQLITE_OK) return fail(rc);
    std::string check;
    if ((rc = QueryText(db_, "PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc);
    if (check != "ok") {
        damage_ = "quick_check: " + check;
        return Probe::Damaged;
    }
    int hasTable = 0;
    // SQLite's names ignore case: a table "Prefs" is what every statement on prefs reaches.
    rc = QueryInt(db_,
                  "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='prefs' "
                  "COLLATE NOCASE",
                  &hasTable);
    if (rc != SQLITE_OK) return fail(rc);

    if (version > kSchemaVersion) {
        // A newer build wrote this file: show its values, but never write what we may not know.
        Debug::LogError("prefs: " + path_ + " has version " + std::to_string(version) +
                        ", newer than " + std::to_string(kSchemaVersion) +
                        "; reading it and keeping changes in memory only this run");
        if (loaded && hasTable && (rc = Load(loaded)) != SQLITE_OK) {
            loaded->clear();
            Debug::LogError("prefs: could not read " + path_ + ": " + ErrorText(rc));
        }
        if (loaded) loaded_ = true;
        refusal_ = "the save file is from a newer version of the game";
        Disconnect(false);
        return Probe::Refused;
    }

    std::string why;
    if ((rc = CheckOurs(hasTable != 0, &why)) != SQLITE_OK) return fail(rc);
    if (!why.empty()) {
        foreign_ = true;
        damage_ = why;
        // A prefs table the game cannot write still holds the player's values: they go on into
        // the new file, as far as they read.
        if (loaded && hasTable) Load(&carried_);
        return Probe::Foreign;
    }

    // Version 0 files seeded by hand share the version 1 layout, so they load before migrating.
    if (loaded && hasTable && (rc = Load(loaded)) != SQLITE_OK) return fail(rc);
    // Writing below may change the file, so it comes only after its contents are known.
    if (loaded) loaded_ = true;
    unread = false;
    if ((rc = Exec(db_, "PRAGMA journal_mode=WAL")) != SQLITE_OK) return fail(rc);
    if ((rc = Exec(db_, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc);
    if ((rc = Exec(db_, "PRAGMA journal_size_limit=1048576")) != SQLITE_OK) return fail(rc);
    if (version < kSchemaVersion || !hasTable) {
        if ((rc = Migrate(version)) != SQLITE_OK) return fail(rc);
    }
    // SQLite quietly opens a file it may not write as read-only.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        ReportFailure(SQLITE_READONLY, "the file is read-only", false);
        Disconnect();
        return Probe::Unavailable;
    }
    if ((rc = Prepare()) != SQLITE_OK) return fail(rc);
    return Probe::Ready;
}

PrefDatabase::Probe PrefDatabase::Fail(int rc, bool unread) {
    if (IsDamage(rc)) {
        damage_ = ErrorText(rc);
        return Probe::Damaged;
    }
    ReportFailure(rc, ErrorText(rc), unread);
    Disconnect();
    return Probe::Unavailable;
}

int PrefDatabase::CheckOurs(bool hasTable, std::string* why) {
    // A prefs table of our shape is ours whatever else the file holds (statistics from
    // ANALYZE, an index, a tool's own table): those are left alone. What is not ours is a file
    // with other objects and no prefs table (someone else's), or one where something would get
    // in the way of the game's writes: a prefs that is not a table, a trigger on it, an index
    // on it that may refuse or fail a row.
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT type, name, lower(tbl_name) FROM sqlite_master", -1,
                                &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    std::string other;
    while (why->empty() && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::string type = ColumnText(stmt, 0), name = ColumnText(stmt, 1),
                    table = ColumnText(stmt, 2);
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (type == "trigger" && table == "prefs") {
            *why = "it holds the trigger '" + name + "' on the prefs table";
        } else if (type != "trigger" && lower == "prefs") {
            if (type != "table") *why = "its prefs is a " + type;
        } else if (type == "index" && table == "prefs") {
            // Looked at one by one below.
        } else if (other.empty() && !lower.starts_with("sqlite_")) {
            other = type + " '" + name + "'";
        }
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return rc;
    if (!why->empty()) return SQLITE_OK;
    if (!hasTable) {
        if (!other.empty()) *why = "it holds the " + other + " and no prefs table";
        return SQLITE_OK;
    }

    std::string shape;
    rc = QueryText(db_,
                   "SELECT group_concat(name || ':' || upper(type) || ':' || pk, ',') FROM "
                   "(SELECT * FROM pragma_table_info('prefs') ORDER BY cid)",
                   &shape);
    if (rc != SQLITE_OK) return rc;
    // A STRICT table cannot have an untyped column, so this shape rules it out too.
    if (shape != "key:TEXT:1,value::0") {
        *why = "its prefs table has the columns " + shape;
        return SQLITE_OK;
    }
    return CheckIndexes(why);
}

int PrefDatabase::CheckIndexes(std::string* why) {
    // The key is unique already, so a unique index over it refuses nothing; an expression or a
    // condition may raise an error on a value the game writes.
    sqlite3_stmt* list = nullptr;
    int rc = sqlite3_prepare_v2(
        db_,
        "SELECT name, \"unique\", partial FROM pragma_index_list('prefs') WHERE origin != 'pk'", -1,
        &list, nullptr);
    if (rc != SQLITE_OK) return rc;
    sqlite3_stmt* columns = nullptr;
    rc = sqlite3_prepare_v2(db_,
                            "SELECT count(*) FILTER (WHERE cid = -2), "
                            "count(*) FILTER (WHERE name = 'key') "
                            "FROM pragma_index_xinfo(?1) WHERE key = 1",
                            -1, &columns, nullptr);
    while (rc == SQLITE_OK && why->empty() && (rc = sqlite3_step(list)) == SQLITE_ROW) {
        rc = SQLITE_OK;
        std::string name = ColumnText(list, 0);
        bool unique = sqlite3_column_int(list, 1) != 0, partial = sqlite3_column_int(list, 2) != 0;
        if ((rc = BindText(columns, 1, name)) != SQLITE_OK) break;
        if ((rc = sqlite3_step(columns)) != SQLITE_ROW) break;
        rc = SQLITE_OK;
        bool expression = sqlite3_column_int(columns, 0) > 0,
             coversKey = sqlite3_column_int(columns, 1) > 0;
        sqlite3_reset(columns);
        if (partial || expression)
            *why = "it holds the index '" + name + "' on the prefs table, which a write may fail";
        else if (unique && !coversKey)
            *why = "it holds the unique index '" + name + "' on the prefs table";
    }
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) rc = SQLITE_OK;
    sqlite3_finalize(columns);
    sqlite3_finalize(list);
    return rc;
}

int PrefDatabase::Load(ValueMap* out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    auto skip = [&](const std::string& key, const char* why) {
        Debug::LogError("prefs: skipping key '" + key + "' in " + path_ + ": " + why);
    };
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) {
            skip(ColumnText(stmt, 0), "the key is not text");
            continue;
        }
        std::string key = ColumnText(stmt, 0);
        switch (sqlite3_column_type(stmt, 1)) {
            case SQLITE_INTEGER: {
                sqlite3_int64 v = sqlite3_column_int64(stmt, 1);
                if (v < INT_MIN || v > INT_MAX) {
                    skip(key, "it holds an integer outside the 32-bit range");
                } else {
                    out->insert_or_assign(std::move(key), static_cast<int>(v));
                }
                break;
            }
            case SQLITE_TEXT:
                out->insert_or_assign(std::move(key), ColumnText(stmt, 1));
                break;
            case SQLITE_FLOAT:
                skip(key, "it holds a REAL");
                break;
            case SQLITE_BLOB:
                skip(key, "it holds a BLOB");
                break;
            default:
                skip(key, "it holds NULL");
                break;
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int PrefDatabase::Migrate(int fromVersion) {
    int rc = Exec(db_, "BEGIN IMMEDIATE");
    // Version 1 is the first layout; a later one adds its steps here, guarded by fromVersion.
    if (rc == SQLITE_OK)
        rc = Exec(db_, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value)");
    if (rc == SQLITE_OK && fromVersion != kSchemaVersion) {
        std::string mark = "PRAGMA user_version=" + std::to_string(kSchemaVersion);
        rc = Exec(db_, mark.c_str());
    }
    if (rc == SQLITE_OK) rc = Exec(db_, "COMMIT");
    return rc;  // a failure leaves the transaction to Disconnect, which rolls it back
}

int PrefDatabase::Prepare() {
    int rc = sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &delete_, nullptr);
    if (rc != SQLITE_OK) return rc;
    return sqlite3_prepare_v2(db_, "INSERT INTO prefs(key, value) VALUES(?1, ?2)", -1, &insert_,
                              nullptr);
}

PrefDatabase::State PrefDatabase::Commit(const Changes& changes) {
    for (int round = 0; round < 2; ++round) {
        if (!db_) {
            // Never a first connection: the store reads the file before it writes anything.
            if (!loaded_) return State::Unavailable;
            State state = Connect(nullptr);
            if (state != State::Ready) return state;
        }
        int rc = WriteTransaction(changes);
        if (rc == SQLITE_OK) {
            for (const auto& [key, change] : changes) {
                if (change)
                    mirror_.insert_or_assign(key, *change);
                else
                    mirror_.erase(key);
            }
            fresh_ = false;
            ReportSuccess();
            return State::Ready;
        }
        std::string text = ErrorText(rc);
        // Nothing of a failed batch may stay half-written.
        if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
        if (IsDamage(rc) && round == 0) {
            damage_ = text;
            foreign_ = false;
            if (!MoveAside()) return State::Refused;
            fresh_ = true;
            continue;
        }
        ReportFailure(rc, text, false);
        int primary = rc & 0xff;
        // Busy and full clear up on their own; anything else may need a fresh connection.
        if (primary != SQLITE_BUSY && primary != SQLITE_LOCKED && primary != SQLITE_FULL)
            Disconnect();
        return State::Unavailable;
    }
    return State::Unavailable;
}

int PrefDatabase::WriteTransaction(const Changes& changes) {
    int rc = Exec(db_, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return rc;
    if (fresh_) {
        for (const auto& [key, value] : mirror_) {
            if (changes.contains(key)) continue;
            if ((rc = Put(key, value)) != SQLITE_OK) return rc;
        }
    }
    for (const auto& [key, change] : changes) {
        rc = change ? Put(key, *change) : Remove(key);
        if (rc != SQLITE_OK) return rc;
    }
    return Exec(db_, "COMMIT");
}

int PrefDatabase::Put(std::string_view key, const Value& value) {
    // Delete then insert rather than an upsert: a hand-seeded table may lack the key constraint.
    int rc = Remove(key);
    if (rc != SQLITE_OK) return rc;
    if ((rc = BindText(insert_, 1, key)) != SQLITE_OK) return rc;
    if (const int* number = std::get_if<int>(&value))
        rc = sqlite3_bind_int(insert_, 2, *number);
    else
        rc = BindText(insert_, 2, std::get<std::string>(value));
    if (rc != SQLITE_OK) return rc;
    return Run(insert_);
}

int PrefDatabase::Remove(std::string_view key) {
    int rc = BindText(delete_, 1, key);
    if (rc != SQLITE_OK) return rc;
    return Run(delete_);
}

bool PrefDatabase::MoveAside() {
    // No checkpoint on close: the -wal must travel with its database, untouched.
    Disconnect(false);
    const char* what = foreign_ ? "not a store the game can use" : "damaged";
    // Side files go too: a stale -wal or -journal left beside a new database would be replayed.
    MovedAside moved = tw::MoveAside(path_, foreign_ ? AsideReason::Foreign : AsideReason::Corrupt,
                                     kSqliteSideFiles);
    if (!moved) {
        Debug::LogError("prefs: " + path_ + " is " + what + " (" + damage_ +
                        ") and could not be moved aside (" + moved.error +
                        "); keeping preferences in memory only this run");
        return false;
    }
    std::string carried = carried_.empty()
                              ? std::string()
                              : " with its " + std::to_string(carried_.size()) + " readable keys";
    Debug::LogError("prefs: " + path_ + " is " + what + " (" + damage_ + "); moved it aside to " +
                    moved.target + " and started a new file" + carried);
    return true;
}

void PrefDatabase::Disconnect(bool checkpoint) {
    sqlite3_finalize(delete_);
    sqlite3_finalize(insert_);
    delete_ = insert_ = nullptr;
    if (!db_) return;
    if (!checkpoint) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void PrefDatabase::ReportFailure(int rc, const std::string& message, bool unread) {
    // One line per kind of trouble, not one per retry.
    int primary = rc & 0xff;
    failureCode_ = rc;
    if (primary == failure_) return;
    failure_ = primary;
    Debug::LogError("prefs: cannot " + std::string(unread ? "read " : "save to ") + path_ + " (" +
                    message + "); " + (unread ? "nothing is written before it is read, " : "") +
                    "keeping changes in memory and retrying");
}

void PrefDatabase::ReportSuccess() {
    if (failure_ == 0) return;
    failure_ = 0;
    Debug::Log("prefs: saving to " + path_ + " works again");
}

std::string PrefDatabase::Problem() const {
    if (!refusal_.empty()) return refusal_;
    switch (failure_) {
        case 0:
            return {};
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "the save file is locked";
        case SQLITE_FULL:
            return "the disk is full";
        case SQLITE_READONLY:
            // SQLite cannot make the -wal or -journal in a folder it may not write.
            if (failureCode_ == SQLITE_READONLY_DIRECTORY) return "the folder is read-only";
            return "the save file is read-only";
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH: {
            std::string parent = fs::path(path_).parent_path().string();
            if (::access(parent.empty() ? "." : parent.c_str(), W_OK) != 0)
                return "the folder is read-only";
            return "the save file cannot be opened";
        }
        default:
            return "the save file cannot be written";
    }
}

std::string PrefDatabase::ErrorText(int rc) const {
    if (db_ && sqlite3_errcode(db_) != SQLITE_OK) return sqlite3_errmsg(db_);
    return sqlite3_errstr(rc);
}

}  // namespace tw::prefs
