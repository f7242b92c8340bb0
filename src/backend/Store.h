#pragma once
// A thin layer over SQLite: one connection, prepared statements with bound parameters only, and
// transactions that roll back unless committed. The database runs in WAL mode, so that a killed process
// leaves every committed transaction in place and nothing of an uncommitted one.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace backend {

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    /// Binds parameters from 1 on, in call order.
    Statement& Bind(std::int64_t value);
    Statement& Bind(double value);
    Statement& Bind(std::string_view value);
    Statement& BindNull();
    template <typename T>
        requires std::is_integral_v<T>
    Statement& Bind(T value) {
        return Bind(static_cast<std::int64_t>(value));
    }

    /// True while a row is available.
    bool Step();
    /// Runs a statement that returns no rows.
    void Run();

    std::int64_t Int(int column) const;
    double Real(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;
    int Columns() const;

private:
    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;
    int next = 1;
};

class Store {
public:
    /// Opens (creating) the file; ":memory:" gives a private in-memory database.
    explicit Store(const std::filesystem::path& file);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    Statement Prepare(std::string_view sql) { return Statement(db, sql); }
    void Exec(std::string_view sql);
    std::int64_t LastInsertId() const;
    /// Rows changed by the last statement.
    int Changes() const;

    /// BEGIN IMMEDIATE ... COMMIT; the destructor rolls back a transaction that was not committed.
    class Transaction {
    public:
        explicit Transaction(Store& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void Commit();

    private:
        Store& store;
        bool done = false;
    };

private:
    sqlite3* db = nullptr;
};

} // namespace backend
