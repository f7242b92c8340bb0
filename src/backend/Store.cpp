/*
 * Wraps one SQLite connection, turning error codes into StoreError. A Store opens and configures
 * the connection, hands out Statements that bind, step and read columns on it, and lends it to
 * Transactions. All of them share the one handle, so they must not outlive the Store.
 */
#include "backend/Store.h"

#include <sqlite3.h>
#include <string>

namespace backend {

namespace {
[[noreturn]] void Fail(sqlite3* db, std::string_view what) {
    throw StoreError(std::string(what) + ": " + sqlite3_errmsg(db));
}
} // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db(db) {
    // Passing the length means the view needs no terminating zero. When preparing fails SQLite
    // leaves stmt null, so nothing is lost although the destructor does not run after a throw.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
        Fail(db, "prepare");
}

Statement::~Statement() { sqlite3_finalize(stmt); }

Statement& Statement::Bind(std::int64_t value) {
    if (sqlite3_bind_int64(stmt, next++, value) != SQLITE_OK) Fail(db, "bind");
    return *this;
}

Statement& Statement::Bind(double value) {
    if (sqlite3_bind_double(stmt, next++, value) != SQLITE_OK) Fail(db, "bind");
    return *this;
}

Statement& Statement::Bind(std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's buffer may go away
    // before Step.
    if (sqlite3_bind_text(stmt, next++, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        Fail(db, "bind");
    return *this;
}

Statement& Statement::BindNull() {
    if (sqlite3_bind_null(stmt, next++) != SQLITE_OK) Fail(db, "bind");
    return *this;
}

bool Statement::Step() {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(db, "step");
}

void Statement::Run() {
    while (Step()) {
    }
}

// Columns count from 0, unlike bound parameters, which count from 1.
std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt, column); }
double Statement::Real(int column) const { return sqlite3_column_double(stmt, column); }
int Statement::Columns() const { return sqlite3_column_count(stmt); }
bool Statement::IsNull(int column) const { return sqlite3_column_type(stmt, column) == SQLITE_NULL; }

std::string Statement::Text(int column) const {
    // The text is fetched before its length, because this call may convert the value to UTF-8 and
    // so change the byte count. NULL reads as an empty string; use IsNull to tell the two apart.
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

Store::Store(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        // SQLite usually gives a handle even when opening fails. Its message is copied first, as
        // closing the handle frees it.
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw StoreError("open " + file.string() + ": " + message);
    }
    sqlite3_busy_timeout(db, 5000);
    Exec("PRAGMA journal_mode=WAL");
    // NORMAL in WAL mode keeps every commit across a crash of the process; only a power cut may lose the
    // last few, and never leaves half of one.
    Exec("PRAGMA synchronous=NORMAL");
    // SQLite keeps this setting per connection, so it is made on every open.
    Exec("PRAGMA foreign_keys=ON");
}

Store::~Store() { sqlite3_close(db); }

void Store::Exec(std::string_view sql) {
    std::string text(sql);
    char* error = nullptr;
    if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown";
        sqlite3_free(error);
        throw StoreError("exec: " + message);
    }
}

std::int64_t Store::LastInsertId() const { return sqlite3_last_insert_rowid(db); }
int Store::Changes() const { return sqlite3_changes(db); }

// IMMEDIATE takes the write lock at the start, so a clash with another writer shows here and not
// halfway through. SQLite does not nest BEGIN, so a second Transaction on the same Store throws.
Store::Transaction::Transaction(Store& store) : store(store) { store.Exec("BEGIN IMMEDIATE"); }

Store::Transaction::~Transaction() {
    // Calls SQLite directly because Exec could throw, which must not happen in a destructor.
    if (!done) sqlite3_exec(store.db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Store::Transaction::Commit() {
    store.Exec("COMMIT");
    // Set after Exec returns, so a COMMIT that throws still leads to the rollback.
    done = true;
}

} // namespace backend
