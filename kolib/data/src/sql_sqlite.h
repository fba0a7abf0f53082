// The SQLite back end of the SQL layer: one SQLite file per connection.
#pragma once

#include <chrono>
#include <memory>

#include "sql_layer.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ko::sql {

// How long a busy database is waited for before the operation fails with
// SQLITE_BUSY. Tests lower it.
inline constexpr std::chrono::milliseconds kDefaultBusyBound{30000};
void set_sqlite_busy_bound(std::chrono::milliseconds bound) noexcept;
std::chrono::milliseconds sqlite_busy_bound() noexcept;

sqlite_error sqlite_error_from_code(int code);
sqlite_error sqlite_error_from(sqlite3* db);

class sqlite_env final : public basic_environment {
public:
    std::shared_ptr<basic_connection> connect(const char* text) override;
};

class sqlite_db final : public basic_connection {
public:
    explicit sqlite_db(std::shared_ptr<sqlite_env> environment) : basic_connection(std::move(environment)) {}
    ~sqlite_db() override;
    void open(const char* file);
    std::shared_ptr<basic_statement> prepare(std::string_view sql) override;
    void close() override;
    void begin() override;
    void commit() override;
    void rollback() override;
    sqlite3* handle() const noexcept { return m_handle; }

private:
    void run(const char* sql);
    sqlite3* m_handle = nullptr;
};

class sqlite_stmt final : public basic_statement {
public:
    sqlite_stmt(std::shared_ptr<sqlite_db> connection, std::string_view sql) : basic_statement(connection, sql) {}
    ~sqlite_stmt() override;
    void bind(value& parameter) override;
    std::shared_ptr<basic_cursor> execute() override;
    void reset() override;
    sqlite3_stmt* compiled() const noexcept { return m_compiled; }
    sqlite3* db() const noexcept { return static_cast<sqlite_db*>(m_connection.get())->handle(); }

private:
    sqlite3_stmt* m_compiled = nullptr;
    value_row m_parameters;
};

class sqlite_cursor final : public basic_cursor {
public:
    explicit sqlite_cursor(std::shared_ptr<sqlite_stmt> statement);
    bool fetch() override;

private:
    int step();
    std::shared_ptr<sqlite_stmt> m_statement;
    int m_last = 0;
    // Columns without a declared type take each value's storage class row by row.
    std::vector<bool> m_untyped;
};

// The value type of a declared column type (null or empty: none).
value_type declared_value_type(const char* declared);

}  // namespace ko::sql
