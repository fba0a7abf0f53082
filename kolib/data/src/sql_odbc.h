// The ODBC back end of the SQL layer, over the driver manager's C functions.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sql_layer.h"
#include "sql_odbc_calls.h"

namespace ko::sql {

// The first diagnostic record of the handle as an exception (an empty message
// when the record cannot be read).
odbc_error make_odbc_error(SQLSMALLINT handleType, SQLHANDLE handle);

// Owns the environment handle from which connection handles are allocated, and frees it on
// destruction.
class odbc_env final : public basic_environment {
public:
    odbc_env();
    ~odbc_env() override;
    std::shared_ptr<basic_connection> connect(const char* text) override;
    SQLHENV handle() const noexcept { return m_handle; }

private:
    SQLHENV m_handle = SQL_NULL_HENV;
};

// Holds a connection handle from construction until close(). After that the handle is null, and
// prepare and the transaction calls throw invalid_handle.
class odbc_db final : public basic_connection {
public:
    explicit odbc_db(std::shared_ptr<odbc_env> environment);
    ~odbc_db() override;
    void open(const char* text);
    std::shared_ptr<basic_statement> prepare(std::string_view sql) override;
    void close() override;
    void begin() override;
    void commit() override;
    void rollback() override;
    SQLHDBC handle() const noexcept { return m_handle; }

private:
    void end_transaction(SQLSMALLINT completion);
    SQLHDBC m_handle = SQL_NULL_HDBC;
    // Tells close() whether there is a connection to end before the handle is freed.
    bool m_connected = false;
};

// Gets its handle at construction, but the text goes to the driver only in execute(), after the
// collected parameters are bound.
class odbc_stmt final : public basic_statement {
public:
    // One positional parameter. The driver is given addresses inside it during execute(), so it
    // must not move meanwhile.
    struct parameter {
        value data;
        SQLSMALLINT sqlType;
        SQLSMALLINT cType;
        uint32_t columnSize;
        SQLSMALLINT digits;
        // SQL_NULL_DATA for a null, the encoded length for streamed text and binary, 0 for the
        // rest.
        SQLLEN indicator;
    };

    odbc_stmt(std::shared_ptr<odbc_db> connection, std::string_view sql);
    ~odbc_stmt() override;
    void bind(value& parameter) override;
    std::shared_ptr<basic_cursor> execute() override;
    void reset() override;
    SQLHSTMT handle() const noexcept { return m_handle; }
    const std::vector<parameter>& parameters() const noexcept { return m_parameters; }

private:
    void allocate();
    void free_handle() noexcept;
    void clear_parameters() noexcept;
    SQLHSTMT m_handle = SQL_NULL_HSTMT;
    std::vector<parameter> m_parameters;
};

// Reads forward through the statement's current handle; each fetched row overwrites the previous
// one in the same values.
class odbc_cursor final : public basic_cursor {
public:
    struct column {
        SQLSMALLINT sqlType = 0;
        SQLSMALLINT cType = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        char name[64] = {};
        SQLSMALLINT nameLength = 0;
        SQLLEN readSize = 0;  // 0: variable
        SQLSMALLINT nullable = 0;
    };

    explicit odbc_cursor(std::shared_ptr<odbc_stmt> statement);
    bool fetch() override;
    const std::vector<column>& columns() const noexcept { return m_columns; }

private:
    void read_variable(SQLUSMALLINT number, const column& c, value& v);
    std::shared_ptr<odbc_stmt> m_statement;
    std::vector<column> m_columns;
    // Collects a whole value; it grows as needed and is reused across columns and rows.
    std::vector<char> m_whole;
    // Receives one piece of a value of unknown length and keeps its size.
    std::vector<char> m_piece;
};

}  // namespace ko::sql
