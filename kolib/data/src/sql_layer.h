// The SQL layer: environment, connection, statement and cursor of one back
// end (ODBC or SQLite), shared-owned so that every child keeps its parent
// alive, and the exceptions through which the layer reports failures.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "database_value.h"

namespace ko::sql {

// The fixed fields of the calendar types as the value keeps them in its storage.
struct date_fields {
    int16_t year;
    uint8_t month;
    uint8_t day;
};
struct time_fields {
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint32_t fraction;  // 100-ns units
};
struct timestamp_fields {
    int16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint32_t fraction;  // 100-ns units
};
static_assert(sizeof(date_fields) == 4 && sizeof(time_fields) == 8 && sizeof(timestamp_fields) == 12);
static_assert(sizeof(timestamp_fields) <= sizeof(value::storage));

template <class Fields>
Fields& fields_of(value& v) noexcept
{
    return *reinterpret_cast<Fields*>(v.storage);
}
template <class Fields>
const Fields& fields_of(const value& v) noexcept
{
    return *reinterpret_cast<const Fields*>(v.storage);
}

// Owns its values: moving hands the heap blocks over, destruction frees them.
class value_row {
public:
    value_row() = default;
    value_row(const value_row&) = delete;
    value_row& operator=(const value_row&) = delete;
    value_row(value_row&&) noexcept = default;
    value_row& operator=(value_row&& other) noexcept
    {
        clear();
        m_values = std::move(other.m_values);
        return *this;
    }
    ~value_row() { clear(); }

    void clear() noexcept
    {
        for (value& v : m_values)
            v.release();
        m_values.clear();
    }
    // Takes the value's block over; the caller's value is left without one.
    void push_back(value& v)
    {
        m_values.push_back(v);
        v.set_block(nullptr);
        v.size = 0;
    }
    // Appends a null value of the type.
    value& add(int32_t type)
    {
        value v;
        v.init(type);
        m_values.push_back(v);
        return m_values.back();
    }
    size_t size() const noexcept { return m_values.size(); }
    bool empty() const noexcept { return m_values.empty(); }
    value& operator[](size_t i) noexcept { return m_values[i]; }
    const value& operator[](size_t i) const noexcept { return m_values[i]; }

private:
    std::vector<value> m_values;
};

// Makes a text value of the bytes (a null value when `bytes` is null).
void set_text(value& v, std::string_view bytes);
// Replaces the value's UTF-16 units and appends a NUL unit.
void set_wide_text(value& v, const char16_t* units, size_t count);

class basic_connection;
class basic_statement;
class basic_cursor;

class basic_environment : public std::enable_shared_from_this<basic_environment> {
public:
    virtual ~basic_environment() = default;
    // The text is read up to its NUL; null counts as empty.
    virtual std::shared_ptr<basic_connection> connect(const char* text) = 0;
};

class basic_connection : public std::enable_shared_from_this<basic_connection> {
public:
    explicit basic_connection(std::shared_ptr<basic_environment> environment) : m_environment(std::move(environment)) {}
    virtual ~basic_connection() = default;
    virtual std::shared_ptr<basic_statement> prepare(std::string_view sql) = 0;
    virtual void close() = 0;
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

protected:
    std::shared_ptr<basic_environment> m_environment;
};

class basic_statement : public std::enable_shared_from_this<basic_statement> {
public:
    basic_statement(std::shared_ptr<basic_connection> connection, std::string_view sql)
        : m_connection(std::move(connection)), m_sql(sql)
    {
    }
    virtual ~basic_statement() = default;
    // Appends the next positional parameter, taking the value's block over.
    virtual void bind(value& parameter) = 0;
    virtual std::shared_ptr<basic_cursor> execute() = 0;
    virtual void reset() = 0;

    const std::string& sql() const noexcept { return m_sql; }

protected:
    std::shared_ptr<basic_connection> m_connection;
    std::string m_sql;
};

class basic_cursor {
public:
    virtual ~basic_cursor() = default;
    // True when a row was read into the values.
    virtual bool fetch() = 0;
    // The current row, one value per column; empty before the first fetch
    // when the back end has no columns yet.
    const value_row& values() const noexcept { return m_values; }

protected:
    value_row m_values;
};

class invalid_handle : public std::runtime_error {
public:
    // kind: "environment", "connection", "statement" or "cursor".
    explicit invalid_handle(const char* kind);
};

class odbc_error : public std::runtime_error {
public:
    odbc_error(std::string message, const char* state, int32_t native);
    const char* state() const noexcept { return m_state; }
    int32_t native() const noexcept { return m_native; }

private:
    char m_state[6];
    int32_t m_native;
};

class sqlite_error : public std::runtime_error {
public:
    sqlite_error(int code, const std::string& message) : std::runtime_error(message), m_code(code) {}
    int code() const noexcept { return m_code; }

private:
    int m_code;
};

}  // namespace ko::sql
