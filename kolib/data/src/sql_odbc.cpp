/*
 * Runs SQL through the driver manager's C functions, reached through the table that calls()
 * returns. An environment opens connections, a connection prepares statements, a statement
 * collects parameters and executes, and the cursor it returns reads the rows. Each object holds
 * its parent by shared pointer, so a parent object outlives its children. Text and binary
 * parameters are streamed after the execution has begun; the others are bound as memory. Failing
 * return codes reach the caller as odbc_error, except those from disconnecting and freeing
 * handles, which are ignored.
 */
#include "sql_odbc.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "code_page.h"
#include "sql_backends.h"

namespace ko::sql {
namespace {

constexpr uint32_t kLongDataFrom = 8000;  // longer values go as the LONG types
// Starting size of both read buffers. The piecewise read loses up to two bytes of it to a
// terminator, so it must stay above 2 for that loop to advance.
constexpr size_t kReadBufferMinimum = 1024;

// SQL_NO_DATA and SQL_NEED_DATA do not count as success although they are not negative, so callers
// that expect them test for them separately.
bool succeeded(SQLRETURN rc) noexcept
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// The table is looked up at each call, so a replaced table takes effect at once, even for handles
// that are already open.
const odbc_calls& calls() noexcept
{
    return current_odbc_calls();
}

void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle)
{
    if (!succeeded(rc))
        throw make_odbc_error(handleType, handle);
}

// Timestamps keep 100-ns units; the ODBC structures count nanoseconds.
constexpr SQLUINTEGER kNanosecondsPerUnit = 100;

}  // namespace

odbc_error make_odbc_error(SQLSMALLINT handleType, SQLHANDLE handle)
{
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR message[512] = {};
    SQLSMALLINT length = 0;
    std::string text;
    // Without a handle there is no record to read; SQL_ERROR then leads to the empty message
    // below.
    const SQLRETURN rc =
        handle ? calls().GetDiagRecA(handleType, handle, 1, state, &native, message, sizeof message, &length) : SQL_ERROR;
    if (succeeded(rc)) {
        // For a cut message the driver reports the full length, so it is held to the buffer: a
        // length of 900 keeps 511 bytes, and a negative one keeps none.
        const size_t kept = std::min<size_t>(length < 0 ? 0 : static_cast<size_t>(length), sizeof message - 1);
        text.assign(reinterpret_cast<const char*>(message), strnlen(reinterpret_cast<const char*>(message), kept));
    } else {
        // A failed read may have left something in the outputs, so the exception gets an empty
        // state and code 0.
        state[0] = 0;
        native = 0;
    }
    return odbc_error(std::move(text), reinterpret_cast<const char*>(state), native);
}

std::shared_ptr<basic_environment> make_odbc_environment()
{
    return std::make_shared<odbc_env>();
}

// ---- environment -------------------------------------------------------------

odbc_env::odbc_env()
{
    SQLHANDLE handle = SQL_NULL_HANDLE;
    check(calls().AllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle), SQL_HANDLE_ENV, handle);
    m_handle = handle;
    // ODBC wants the version set before a connection is allocated from the environment. The number
    // travels in the pointer argument itself, not behind it.
    check(calls().SetEnvAttr(m_handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3_80), 0),
          SQL_HANDLE_ENV, m_handle);
}

odbc_env::~odbc_env()
{
    if (m_handle)
        calls().FreeHandle(SQL_HANDLE_ENV, m_handle);
}

std::shared_ptr<basic_connection> odbc_env::connect(const char* text)
{
    // The connection is owned before it is opened, so when open() throws, its destructor frees the
    // handle. shared_from_this() needs the environment to be held by a shared pointer, as
    // make_odbc_environment() does.
    auto connection = std::make_shared<odbc_db>(std::static_pointer_cast<odbc_env>(shared_from_this()));
    connection->open(text);
    return connection;
}

// ---- connection --------------------------------------------------------------

odbc_db::odbc_db(std::shared_ptr<odbc_env> environment) : basic_connection(environment)
{
    SQLHANDLE handle = SQL_NULL_HANDLE;
    // A failed allocation gives no connection handle, so its diagnostics are read from the
    // environment.
    check(calls().AllocHandle(SQL_HANDLE_DBC, environment->handle(), &handle), SQL_HANDLE_ENV, environment->handle());
    m_handle = handle;
}

odbc_db::~odbc_db()
{
    close();
}

void odbc_db::open(const char* text)
{
    check(calls().SetConnectAttrW(m_handle, SQL_ATTR_CONNECTION_TIMEOUT, reinterpret_cast<SQLPOINTER>(30000), 0),
          SQL_HANDLE_DBC, m_handle);
    // The buffer is sized to the text, so no connection text is ever cut.
    std::u16string wide;
    if (text && *text)
        Vu::DecodeCodePage(65001, text, wide);
    // DriverConnectW takes a writable buffer and, with SQL_NTS, reads up to the NUL unit added
    // here. A null or empty text leaves that unit alone in the buffer.
    std::vector<SQLWCHAR> buffer(wide.begin(), wide.end());
    buffer.push_back(0);
    check(calls().DriverConnectW(m_handle, nullptr, buffer.data(), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
          SQL_HANDLE_DBC, m_handle);
    // Set only after the driver has connected, so close() does not disconnect a connection that
    // never opened.
    m_connected = true;
}

void odbc_db::close()
{
    // Makes a second close harmless; the destructor calls it even after an explicit one.
    if (!m_handle)
        return;
    // ODBC refuses to free a handle that is still connected, so the disconnect comes first.
    if (m_connected)
        calls().Disconnect(m_handle);
    calls().FreeHandle(SQL_HANDLE_DBC, m_handle);
    // The null handle is what makes later prepare, begin, commit and rollback calls throw
    // invalid_handle.
    m_handle = SQL_NULL_HDBC;
    m_connected = false;
}

std::shared_ptr<basic_statement> odbc_db::prepare(std::string_view sql)
{
    if (!m_handle)
        throw invalid_handle("connection");
    return std::make_shared<odbc_stmt>(std::static_pointer_cast<odbc_db>(shared_from_this()), sql);
}

void odbc_db::begin()
{
    if (!m_handle)
        throw invalid_handle("connection");
    // ODBC has no call that begins a transaction: with autocommit off, the next statement opens
    // one, and it lasts until end_transaction().
    check(calls().SetConnectAttrW(m_handle, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
          SQL_HANDLE_DBC, m_handle);
}

void odbc_db::end_transaction(SQLSMALLINT completion)
{
    if (!m_handle)
        throw invalid_handle("connection");
    // A failure throws before autocommit is restored, so after a failed commit the connection is
    // still in manual mode and rollback() can be called.
    check(calls().EndTran(SQL_HANDLE_DBC, m_handle, completion), SQL_HANDLE_DBC, m_handle);
    // Turning autocommit on commits an open transaction, so it must follow EndTran; the other way
    // round, a rollback would find its work already committed.
    check(calls().SetConnectAttrW(m_handle, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0),
          SQL_HANDLE_DBC, m_handle);
}

void odbc_db::commit()
{
    end_transaction(SQL_COMMIT);
}

void odbc_db::rollback()
{
    end_transaction(SQL_ROLLBACK);
}

// ---- statement ---------------------------------------------------------------

odbc_stmt::odbc_stmt(std::shared_ptr<odbc_db> connection, std::string_view sql) : basic_statement(connection, sql)
{
    allocate();
}

odbc_stmt::~odbc_stmt()
{
    // The handle goes first because the driver may still hold addresses inside m_parameters from
    // the last execution.
    free_handle();
    clear_parameters();
}

void odbc_stmt::allocate()
{
    // The constructor accepts only an odbc_db, so the base pointer can be cast without a check.
    auto* connection = static_cast<odbc_db*>(m_connection.get());
    SQLHANDLE handle = SQL_NULL_HANDLE;
    check(calls().AllocHandle(SQL_HANDLE_STMT, connection->handle(), &handle), SQL_HANDLE_DBC, connection->handle());
    m_handle = handle;
}

void odbc_stmt::free_handle() noexcept
{
    if (m_handle)
        calls().FreeHandle(SQL_HANDLE_STMT, m_handle);
    m_handle = SQL_NULL_HSTMT;
}

void odbc_stmt::clear_parameters() noexcept
{
    for (parameter& p : m_parameters)
        p.data.release();
    m_parameters.clear();
}

// Chooses the SQL type and the C type from the value's type and stores them with the value.
// Nothing reaches the driver until execute(), so a driver's refusal of a parameter shows up there.
void odbc_stmt::bind(value& v)
{
    parameter p{};
    p.data = v;
    p.columnSize = v.size;
    p.digits = 0;
    p.indicator = v.null ? SQL_NULL_DATA : 0;
    // The size counts bytes: a text of 8000 bytes still goes as SQL_VARCHAR and one of 8001 as
    // SQL_LONGVARCHAR. For wide text the limit is therefore 4000 units.
    const bool isLong = v.size > kLongDataFrom;
    bool atExecution = false;
    switch (static_cast<value_type>(v.type)) {
    case value_type::text:
        p.sqlType = isLong ? SQL_LONGVARCHAR : SQL_VARCHAR;
        p.cType = SQL_C_CHAR;
        atExecution = true;
        break;
    case value_type::wide_text:
        p.sqlType = isLong ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
        p.cType = SQL_C_WCHAR;
        atExecution = true;
        break;
    case value_type::binary:
        p.sqlType = isLong ? SQL_LONGVARBINARY : SQL_VARBINARY;
        p.cType = SQL_C_BINARY;
        atExecution = true;
        break;
    case value_type::boolean: p.sqlType = SQL_BIT; p.cType = SQL_C_BIT; break;
    case value_type::int8:
        // Sent widened to 16 bits: drivers may take a TINYINT byte as
        // unsigned (the SQLite driver does, whichever C type), and -5 would
        // come back as 251.
        p.sqlType = SQL_SMALLINT;
        p.cType = SQL_C_SSHORT;
        break;
    case value_type::int16: p.sqlType = SQL_SMALLINT; p.cType = SQL_C_SSHORT; break;
    case value_type::int32: p.sqlType = SQL_INTEGER; p.cType = SQL_C_SLONG; break;
    case value_type::int64: p.sqlType = SQL_BIGINT; p.cType = SQL_C_SBIGINT; break;
    case value_type::float32: p.sqlType = SQL_REAL; p.cType = SQL_C_FLOAT; break;
    case value_type::float64: p.sqlType = SQL_DOUBLE; p.cType = SQL_C_DOUBLE; break;
    case value_type::date: p.sqlType = SQL_DATE; p.cType = SQL_C_DATE; break;
    case value_type::time: p.sqlType = SQL_TIME; p.cType = SQL_C_TIME; break;
    case value_type::timestamp:
        p.sqlType = SQL_TYPE_TIMESTAMP;
        p.cType = SQL_C_TYPE_TIMESTAMP;
        // The seven digits match the 100-ns units of the fraction. With 19 characters of date and
        // time and the point, they make 27.
        p.columnSize = 27;
        p.digits = 7;
        break;
    case value_type::guid: p.sqlType = SQL_GUID; p.cType = SQL_C_GUID; break;
    default: p.sqlType = 0; p.cType = 0; break;
    }
    // The macro encodes the length as a negative number, -105 for 5 bytes, which tells the driver
    // to ask for the data later. A null value keeps SQL_NULL_DATA and is not asked for.
    if (atExecution && !v.null)
        p.indicator = SQL_LEN_DATA_AT_EXEC(static_cast<SQLLEN>(v.size));
    m_parameters.push_back(p);
    // The entry owns the block now.
    v.set_block(nullptr);
    v.size = 0;
}

// Binds the collected parameters, runs the text and streams the values the driver asks for. The
// parameters stay in place afterwards, so a second execute() sends them again and a bind() in
// between adds to them; reset() drops them.
std::shared_ptr<basic_cursor> odbc_stmt::execute()
{
    if (!m_handle)
        throw invalid_handle("statement");
    // Room for a value whose ODBC form differs from the stored one. A parameter uses at most one
    // member, chosen by its type.
    union calendar {
        SQL_DATE_STRUCT date;
        SQL_TIME_STRUCT time;
        SQL_TIMESTAMP_STRUCT timestamp;
        SQLSMALLINT widened;
    };
    // Each parameter has its own structure, alive until the execution ends.
    std::vector<calendar> calendars(m_parameters.size());
    for (size_t i = 0; i < m_parameters.size(); ++i) {
        parameter& p = m_parameters[i];
        SQLPOINTER pointer = p.data.storage;
        switch (static_cast<value_type>(p.data.type)) {
        case value_type::text:
        case value_type::wide_text:
        case value_type::binary: pointer = p.data.block(); break;
        case value_type::int8:
            // SQL_C_SSHORT makes the driver read two bytes, so the single stored byte is widened
            // with its sign first.
            calendars[i].widened = *reinterpret_cast<const int8_t*>(p.data.storage);
            pointer = &calendars[i];
            break;
        case value_type::date: {
            const auto& f = fields_of<date_fields>(p.data);
            calendars[i].date = {f.year, f.month, f.day};
            pointer = &calendars[i];
            break;
        }
        case value_type::time: {
            const auto& f = fields_of<time_fields>(p.data);
            calendars[i].time = {f.hour, f.minute, f.second};
            pointer = &calendars[i];
            break;
        }
        case value_type::timestamp: {
            const auto& f = fields_of<timestamp_fields>(p.data);
            // The fraction goes from 100-ns units to nanoseconds: 1234567 becomes 123456700.
            calendars[i].timestamp = {f.year, f.month, f.day, f.hour, f.minute, f.second, f.fraction * kNanosecondsPerUnit};
            pointer = &calendars[i];
            break;
        }
        default: break;
        }
        // The entry itself is the token by which a value sent at execution is named.
        if (p.indicator < 0)
            pointer = &p;
        // ODBC numbers parameters from 1. The driver keeps the pointer and the address of the
        // indicator until the statement runs, so m_parameters must not grow or shrink before then.
        check(calls().BindParameter(m_handle, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, p.cType, p.sqlType,
                                    p.columnSize, p.digits, pointer, static_cast<SQLLEN>(p.columnSize), &p.indicator),
              SQL_HANDLE_STMT, m_handle);
    }
    SQLRETURN rc = calls().ExecDirectA(m_handle, reinterpret_cast<SQLCHAR*>(m_sql.data()),
                                       static_cast<SQLINTEGER>(m_sql.size()));
    // SQL_NEED_DATA and SQL_NO_DATA are positive and pass this test; the first is handled below,
    // the second means that no row was affected.
    if (rc < 0)
        throw make_odbc_error(SQL_HANDLE_STMT, m_handle);
    if (rc == SQL_NEED_DATA) {
        SQLPOINTER token = nullptr;
        // Each ParamData call finishes the previous parameter and returns the token of the next
        // one wanted, which is the entry's address given at binding. The call after the last value
        // runs the statement, and its code is the result of the execution.
        rc = calls().ParamData(m_handle, &token);
        while (rc == SQL_NEED_DATA) {
            auto* p = static_cast<parameter*>(token);
            check(calls().PutData(m_handle, p->data.block(), static_cast<SQLLEN>(p->data.size)), SQL_HANDLE_STMT,
                  m_handle);
            rc = calls().ParamData(m_handle, &token);
        }
        // A searched UPDATE or DELETE that meets no row ends with SQL_NO_DATA:
        // that is a success, not a failure.
        if (!succeeded(rc) && rc != SQL_NO_DATA)
            throw make_odbc_error(SQL_HANDLE_STMT, m_handle);
    }
    // The cursor shares ownership of the statement, so its handle lasts while rows are read, even
    // if the caller drops the statement.
    return std::make_shared<odbc_cursor>(std::static_pointer_cast<odbc_stmt>(shared_from_this()));
}

void odbc_stmt::reset()
{
    // Freeing the handle drops its bindings and open result set before the parameters they point
    // to are released. Cursors ask the statement for its handle at each fetch, so one made before
    // a reset would meet the new handle.
    free_handle();
    allocate();
    clear_parameters();
}

// ---- cursor ------------------------------------------------------------------

odbc_cursor::odbc_cursor(std::shared_ptr<odbc_stmt> statement) : m_statement(std::move(statement))
{
    SQLHSTMT handle = m_statement->handle();
    SQLSMALLINT count = 0;
    // A statement without a result set reports 0 columns. The column list then stays empty, and
    // fetch() takes that as the end.
    const SQLRETURN rc = calls().NumResultCols(handle, &count);
    if (rc != SQL_NO_DATA && !succeeded(rc))
        throw make_odbc_error(SQL_HANDLE_STMT, handle);
    if (rc == SQL_NO_DATA)
        count = 0;
    for (SQLSMALLINT n = 1; n <= count; ++n) {
        column c;
        check(calls().DescribeColA(handle, static_cast<SQLUSMALLINT>(n), reinterpret_cast<SQLCHAR*>(c.name),
                                   sizeof c.name, &c.nameLength, &c.sqlType, &c.size, &c.digits, &c.nullable),
              SQL_HANDLE_STMT, handle);
        value_type type = value_type::text;
        // Picks the C type to ask the driver for and the matching value type. A readSize above 0
        // lets fetch() read straight into the value's storage; 0 sends the column through
        // read_variable().
        switch (c.sqlType) {
        case SQL_CHAR:
        // Exact numbers are read as text, so their decimal digits are not rounded to a binary
        // fraction.
        case SQL_NUMERIC:
        case SQL_DECIMAL:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR: c.cType = SQL_C_CHAR; type = value_type::text; break;
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_WLONGVARCHAR: c.cType = SQL_C_WCHAR; type = value_type::wide_text; break;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY: c.cType = SQL_C_BINARY; type = value_type::binary; break;
        case SQL_BIT: c.cType = SQL_C_BIT; c.readSize = 1; type = value_type::boolean; break;
        case SQL_TINYINT: c.cType = SQL_C_STINYINT; c.readSize = 1; type = value_type::int8; break;
        case SQL_SMALLINT: c.cType = SQL_C_SSHORT; c.readSize = 2; type = value_type::int16; break;
        case SQL_INTEGER: c.cType = SQL_C_SLONG; c.readSize = 4; type = value_type::int32; break;
        case SQL_BIGINT: c.cType = SQL_C_SBIGINT; c.readSize = 8; type = value_type::int64; break;
        case SQL_REAL: c.cType = SQL_C_FLOAT; c.readSize = 4; type = value_type::float32; break;
        case SQL_FLOAT:
        case SQL_DOUBLE: c.cType = SQL_C_DOUBLE; c.readSize = 8; type = value_type::float64; break;
        // Calendar types keep readSize 0 because the ODBC structures are laid out differently from
        // the value's fields and need converting.
        case SQL_TYPE_DATE: c.cType = SQL_C_TYPE_DATE; type = value_type::date; break;
        case SQL_TYPE_TIME: c.cType = SQL_C_TYPE_TIME; type = value_type::time; break;
        case SQL_TYPE_TIMESTAMP: c.cType = SQL_C_TYPE_TIMESTAMP; type = value_type::timestamp; break;
        case SQL_GUID: c.cType = SQL_C_GUID; c.readSize = 16; type = value_type::guid; break;
        default:
            // A type without its own form is read as its text.
            c.cType = SQL_C_CHAR;
            type = value_type::text;
            break;
        }
        // Both lists grow together: column i describes value i, and its ODBC number is i + 1.
        m_columns.push_back(c);
        m_values.add(static_cast<int32_t>(type));
    }
    m_whole.resize(kReadBufferMinimum);
    m_piece.resize(kReadBufferMinimum);
}

bool odbc_cursor::fetch()
{
    SQLHSTMT handle = m_statement->handle();
    // A statement without a result set (an UPDATE) has no rows to fetch.
    if (m_columns.empty())
        return false;
    const SQLRETURN rc = calls().Fetch(handle);
    if (rc == SQL_NO_DATA)
        return false;
    // Only the end of the rows ends them; a failing fetch would otherwise
    // pass a cut result off as complete.
    if (!succeeded(rc))
        throw make_odbc_error(SQL_HANDLE_STMT, handle);
    // Columns are read in ascending order, which ODBC drivers may require of GetData.
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const column& c = m_columns[i];
        value& v = m_values[i];
        const auto number = static_cast<SQLUSMALLINT>(i + 1);
        if (c.readSize > 0) {
            SQLLEN indicator = 0;
            const SQLRETURN got = calls().GetData(handle, number, c.cType, v.storage, c.readSize, &indicator);
            if (got < 0)
                throw make_odbc_error(SQL_HANDLE_STMT, handle);
            v.null = indicator == SQL_NULL_DATA ? 1 : 0;
        } else {
            read_variable(number, c, v);
        }
    }
    return true;
}

// Reads a column that cannot go straight into the storage. Calendar types are converted from their
// ODBC structure. For the others a first call asks for the length: a known one is then read in one
// go, an unknown one piece by piece.
void odbc_cursor::read_variable(SQLUSMALLINT number, const column& c, value& v)
{
    SQLHSTMT handle = m_statement->handle();
    SQLLEN indicator = 0;
    // Throws only on negative codes: SQL_SUCCESS_WITH_INFO, which marks cut data, and SQL_NO_DATA
    // go back to the caller. Each call overwrites the indicator.
    auto get = [&](void* buffer, SQLLEN capacity) {
        const SQLRETURN got = calls().GetData(handle, number, c.cType, buffer, capacity, &indicator);
        if (got < 0)
            throw make_odbc_error(SQL_HANDLE_STMT, handle);
        return got;
    };
    if (c.cType == SQL_C_TYPE_DATE || c.cType == SQL_C_TYPE_TIME || c.cType == SQL_C_TYPE_TIMESTAMP) {
        get(m_whole.data(), static_cast<SQLLEN>(m_whole.size()));
        if (indicator == SQL_NULL_DATA) {
            v.null = 1;
            return;
        }
        if (c.cType == SQL_C_TYPE_DATE) {
            SQL_DATE_STRUCT d;
            // Copied out because a char buffer need not be aligned for the structure.
            std::memcpy(&d, m_whole.data(), sizeof d);
            fields_of<date_fields>(v) = {d.year, static_cast<uint8_t>(d.month), static_cast<uint8_t>(d.day)};
        } else if (c.cType == SQL_C_TYPE_TIME) {
            SQL_TIME_STRUCT t;
            std::memcpy(&t, m_whole.data(), sizeof t);
            // SQL_TIME_STRUCT carries no fraction, so it is set to 0.
            fields_of<time_fields>(v) = {static_cast<uint8_t>(t.hour), static_cast<uint8_t>(t.minute),
                                         static_cast<uint8_t>(t.second), 0};
        } else {
            SQL_TIMESTAMP_STRUCT t;
            std::memcpy(&t, m_whole.data(), sizeof t);
            // The reverse of the conversion in execute(): 123456700 ns become 1234567 units.
            fields_of<timestamp_fields>(v) = {t.year,
                                              static_cast<uint8_t>(t.month),
                                              static_cast<uint8_t>(t.day),
                                              static_cast<uint8_t>(t.hour),
                                              static_cast<uint8_t>(t.minute),
                                              static_cast<uint8_t>(t.second),
                                              static_cast<uint32_t>(t.fraction / kNanosecondsPerUnit)};
        }
        v.null = 0;
        return;
    }

    // With no room offered, the call delivers no data but sets the indicator to the length, to
    // SQL_NO_TOTAL or to SQL_NULL_DATA.
    SQLRETURN got = get(m_whole.data(), 0);
    if (indicator == SQL_NULL_DATA) {
        v.null = 1;
        return;
    }
    size_t length = 0;
    if (indicator == SQL_NO_TOTAL) {
        // The driver ends each piece of character data with a NUL that takes up buffer space but
        // is not part of the value; binary data has none.
        const size_t terminator = c.cType == SQL_C_WCHAR ? 2 : c.cType == SQL_C_CHAR ? 1 : 0;
        for (;;) {
            got = get(m_piece.data(), static_cast<SQLLEN>(m_piece.size()));
            if (got == SQL_NO_DATA)
                break;
            // A cut piece fills the buffer up to the terminator: 1023 bytes of text or 1022 of
            // wide text from 1024. The last piece takes its length from the indicator, so a text
            // of 2500 bytes arrives as 1023, 1023 and 454.
            size_t piece = m_piece.size() - terminator;
            if (got == SQL_SUCCESS || (indicator >= 0 && static_cast<size_t>(indicator) < piece))
                piece = indicator >= 0 ? std::min(static_cast<size_t>(indicator), m_piece.size()) : 0;
            // Doubling keeps the number of reallocations low. For those 2500 bytes the buffer goes
            // from 1024 to 2048 and then 4096.
            if (m_whole.size() < length + piece + 2)
                m_whole.resize(std::max(m_whole.size() * 2, length + piece + 2));
            std::memcpy(m_whole.data() + length, m_piece.data(), piece);
            length += piece;
            if (got == SQL_SUCCESS)
                break;
        }
    } else if (indicator > 0) {
        const auto total = static_cast<size_t>(indicator);
        // The two extra bytes hold the terminator of either text form; without them the driver
        // would cut the end of the value.
        if (m_whole.size() < total + 2)
            m_whole.resize(total + 2);
        got = get(m_whole.data(), static_cast<SQLLEN>(m_whole.size()));
        length = total;
        // The second call reports the length again, and a smaller one wins, so no bytes beyond the
        // data are taken.
        if (indicator >= 0 && static_cast<size_t>(indicator) < length)
            length = static_cast<size_t>(indicator);
    }
    switch (c.cType) {
    case SQL_C_WCHAR: {
        // Drops an odd last byte, which cannot form a UTF-16 unit: 7 bytes become 6, or three
        // units.
        length &= ~size_t{1};
        std::vector<char16_t> units(length / 2);
        std::memcpy(units.data(), m_whole.data(), length);
        set_wide_text(v, units.data(), units.size());
        break;
    }
    default: v.assign(m_whole.data(), static_cast<uint32_t>(length)); break;
    }
}

}  // namespace ko::sql
