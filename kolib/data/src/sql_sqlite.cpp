/*
 * Runs SQL on a SQLite database through the same environment, connection, statement and cursor
 * steps as the ODBC back end. A statement compiles its text at the first execute() and rewinds it
 * at later ones. The cursor stays one step ahead: its constructor steps to the first row, and
 * fetch() copies the row SQLite stands on and then steps to the next. Opening aside, the calls
 * that can meet a locked database are repeated for a bounded time before SQLITE_BUSY is reported.
 */
#include "sql_sqlite.h"

#include "sql_backends.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <cctype>
#include <cstdio>
#include <string>
#include <thread>
#include <unordered_map>

namespace ko::sql {
namespace {

// Atomic because the bound is shared by all connections and may be changed while another thread is
// waiting.
std::atomic<int64_t> BusyBoundMs{kDefaultBusyBound.count()};

// Runs `attempt` again 1 ms apart while it answers SQLITE_BUSY, up to the bound.
template <class Attempt>
int retry_while_busy(Attempt&& attempt)
{
    // The bound is read once per call, so a change applies from the next call on. The steady clock
    // keeps the wait unaffected by changes of the system time.
    const auto deadline = std::chrono::steady_clock::now() + sqlite_busy_bound();
    // The first attempt comes before the deadline is looked at, so a bound of 0 still tries once.
    int rc = attempt();
    while (rc == SQLITE_BUSY && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        rc = attempt();
    }
    return rc;
}

// Keys are in upper case and without a length, the form into which declared_value_type() brings a
// name. Integer names of whatever width map to int64, since SQLite hands integers out as 64 bits.
const std::unordered_map<std::string, value_type>& declared_types()
{
    static const std::unordered_map<std::string, value_type> table = {
        {"BOOLEAN", value_type::int64},  {"INT", value_type::int64},
        {"INTEGER", value_type::int64},  {"TINYINT", value_type::int64},
        {"SMALLINT", value_type::int64}, {"MEDIUMINT", value_type::int64},
        {"BIGINT", value_type::int64},   {"UNSIGNED BIG INT", value_type::int64},
        {"INT2", value_type::int64},     {"INT8", value_type::int64},
        {"BLOB", value_type::binary},    {"REAL", value_type::float64},
        {"DOUBLE", value_type::float64}, {"DOUBLE PRECISION", value_type::float64},
        {"NUMERIC", value_type::float64}, {"DECIMAL", value_type::float64},
        {"FLOAT", value_type::float64},
    };
    return table;
}

// Used for columns without a declared type, such as expressions. SQLITE_NULL falls to none, which
// fetch() turns into a null value.
value_type storage_class_type(int storage) noexcept
{
    switch (storage) {
    case SQLITE_INTEGER: return value_type::int64;
    case SQLITE_FLOAT: return value_type::float64;
    case SQLITE_TEXT: return value_type::text;
    case SQLITE_BLOB: return value_type::binary;
    default: return value_type::none;
    }
}

// A value that already has the type is left as it is; otherwise its block is released before
// init() sets it up anew.
void retype(value& v, value_type type) noexcept
{
    if (v.type == static_cast<int32_t>(type))
        return;
    v.release();
    v.init(static_cast<int32_t>(type));
}

}  // namespace

void set_sqlite_busy_bound(std::chrono::milliseconds bound) noexcept
{
    BusyBoundMs.store(bound.count());
}

std::chrono::milliseconds sqlite_busy_bound() noexcept
{
    return std::chrono::milliseconds(BusyBoundMs.load());
}

sqlite_error sqlite_error_from_code(int code)
{
    return sqlite_error(code, sqlite3_errstr(code));
}

sqlite_error sqlite_error_from(sqlite3* db)
{
    // Without a connection there is no message to ask for; SQLite itself treats a null handle as
    // out of memory.
    if (!db)
        return sqlite_error(SQLITE_NOMEM, sqlite3_errstr(SQLITE_NOMEM));
    return sqlite_error(sqlite3_errcode(db), sqlite3_errmsg(db));
}

// Maps a column's declared type to a value type: none when nothing is declared, text when the name
// is not in the table.
value_type declared_value_type(const char* declared)
{
    if (!declared || !*declared)
        return value_type::none;
    std::string name(declared);
    // Cuts the length off: "decimal(10,2)" becomes "decimal", then "DECIMAL", and gives float64,
    // while "varchar(20)" ends as "VARCHAR", is not found and gives text. Without a parenthesis,
    // find() returns npos and the whole name is kept.
    name = name.substr(0, name.find('('));
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto& table = declared_types();
    const auto found = table.find(name);
    return found == table.end() ? value_type::text : found->second;
}

std::shared_ptr<basic_environment> make_sqlite_environment()
{
    return std::make_shared<sqlite_env>();
}

// ---- environment and connection ---------------------------------------------

std::shared_ptr<basic_connection> sqlite_env::connect(const char* text)
{
    // Owned before it is opened, so a connection whose open() throws is still closed by its
    // destructor.
    auto connection = std::make_shared<sqlite_db>(std::static_pointer_cast<sqlite_env>(shared_from_this()));
    connection->open(text ? text : "");
    return connection;
}

sqlite_db::~sqlite_db()
{
    close();
}

void sqlite_db::open(const char* file)
{
    // SQLite usually sets the handle even when opening fails, and it must be closed all the same;
    // close() does so from the destructor.
    const int rc = sqlite3_open_v2(file, &m_handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK)
        throw sqlite_error_from_code(rc);
}

void sqlite_db::close()
{
    if (m_handle)
        sqlite3_close(m_handle);
    m_handle = nullptr;
}

// Runs a transaction command, waiting while another connection holds the lock.
void sqlite_db::run(const char* sql)
{
    if (!m_handle)
        throw invalid_handle("connection");
    const int rc = retry_while_busy([&] { return sqlite3_exec(m_handle, sql, nullptr, nullptr, nullptr); });
    if (rc != SQLITE_OK)
        throw sqlite_error_from_code(rc);
}

void sqlite_db::begin()
{
    run("begin transaction");
}

void sqlite_db::commit()
{
    run("commit transaction");
}

void sqlite_db::rollback()
{
    run("rollback");
}

std::shared_ptr<basic_statement> sqlite_db::prepare(std::string_view sql)
{
    if (!m_handle)
        throw invalid_handle("connection");
    return std::make_shared<sqlite_stmt>(std::static_pointer_cast<sqlite_db>(shared_from_this()), sql);
}

// ---- statement ---------------------------------------------------------------

sqlite_stmt::~sqlite_stmt()
{
    // Finalizing a null pointer does nothing, so a statement that was never executed needs no
    // test.
    sqlite3_finalize(m_compiled);
}

void sqlite_stmt::bind(value& parameter)
{
    m_parameters.push_back(parameter);
}

// Compiles or rewinds the text, binds the parameters and returns a cursor already on the first
// row. Cursors of one statement share its compiled form, so executing again rewinds it under an
// earlier cursor.
std::shared_ptr<basic_cursor> sqlite_stmt::execute()
{
    sqlite3* handle = db();
    if (!handle)
        throw invalid_handle("statement");
    if (m_compiled) {
        // The text is compiled once: running it again only rewinds it and
        // drops the old bindings (SQLite recompiles by itself when the
        // schema changes).
        sqlite3_reset(m_compiled);
        sqlite3_clear_bindings(m_compiled);
    } else {
        const int prepared = retry_while_busy([&] {
            return sqlite3_prepare_v2(handle, m_sql.data(), static_cast<int>(m_sql.size()), &m_compiled, nullptr);
        });
        if (prepared != SQLITE_OK) {
            // The pointer must be null after a failure, because the next execute() takes a set one
            // as compiled text.
            sqlite3_finalize(m_compiled);
            m_compiled = nullptr;
            throw sqlite_error_from(handle);
        }
    }
    for (size_t i = 0; i < m_parameters.size(); ++i) {
        const value& v = m_parameters[i];
        // SQLite numbers parameters from 1.
        const int n = static_cast<int>(i + 1);
        int rc = SQLITE_OK;
        char text[40];
        if (v.null) {
            rc = sqlite3_bind_null(m_compiled, n);
        } else {
            switch (static_cast<value_type>(v.type)) {
            case value_type::text:
                // A null pointer would bind NULL, so an empty text without a block is given as "".
                // SQLITE_TRANSIENT makes SQLite copy the bytes, which may be freed by reset()
                // while the compiled statement lives on.
                rc = sqlite3_bind_text(m_compiled, n, v.block() ? v.block() : "", static_cast<int>(v.size),
                                       SQLITE_TRANSIENT);
                break;
            case value_type::wide_text:
                rc = sqlite3_bind_text16(m_compiled, n, v.block() ? v.block() : "", static_cast<int>(v.size),
                                         SQLITE_TRANSIENT);
                break;
            case value_type::binary:
                rc = v.block() ? sqlite3_bind_blob(m_compiled, n, v.block(), static_cast<int>(v.size), SQLITE_TRANSIENT)
                               : SQLITE_OK;
                break;
            case value_type::boolean: rc = sqlite3_bind_int(m_compiled, n, v.storage[0] ? 1 : 0); break;
            case value_type::int8: rc = sqlite3_bind_int(m_compiled, n, *reinterpret_cast<const int8_t*>(v.storage)); break;
            case value_type::int16: rc = sqlite3_bind_int(m_compiled, n, *reinterpret_cast<const int16_t*>(v.storage)); break;
            case value_type::int32: rc = sqlite3_bind_int(m_compiled, n, *reinterpret_cast<const int32_t*>(v.storage)); break;
            case value_type::int64:
                rc = sqlite3_bind_int64(m_compiled, n, *reinterpret_cast<const int64_t*>(v.storage));
                break;
            case value_type::float32: rc = sqlite3_bind_double(m_compiled, n, *reinterpret_cast<const float*>(v.storage)); break;
            case value_type::float64: rc = sqlite3_bind_double(m_compiled, n, *reinterpret_cast<const double*>(v.storage)); break;
            case value_type::date: {
                const auto& f = fields_of<date_fields>(v);
                // SQLite has no calendar types, so these values are stored as text; with leading
                // zeros, texts for years 0 to 9999 sort in date order.
                std::snprintf(text, sizeof text, "%04d-%02d-%02d", f.year, f.month, f.day);
                rc = sqlite3_bind_text(m_compiled, n, text, -1, SQLITE_TRANSIENT);
                break;
            }
            case value_type::time: {
                const auto& f = fields_of<time_fields>(v);
                // Dividing 100-ns units by 10000 gives whole milliseconds: 1234567 becomes ".123",
                // and the rest is cut, not rounded.
                std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03u", f.hour, f.minute, f.second, f.fraction / 10000);
                rc = sqlite3_bind_text(m_compiled, n, text, -1, SQLITE_TRANSIENT);
                break;
            }
            case value_type::timestamp: {
                const auto& f = fields_of<timestamp_fields>(v);
                std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03u", f.year, f.month, f.day, f.hour,
                              f.minute, f.second, f.fraction / 10000);
                rc = sqlite3_bind_text(m_compiled, n, text, -1, SQLITE_TRANSIENT);
                break;
            }
            case value_type::guid: rc = sqlite3_bind_blob(m_compiled, n, v.storage, 16, SQLITE_TRANSIENT); break;
            default: throw std::runtime_error("Invalid parameter");
            }
        }
        if (rc != SQLITE_OK)
            throw sqlite_error_from(handle);
    }
    return std::make_shared<sqlite_cursor>(std::static_pointer_cast<sqlite_stmt>(shared_from_this()));
}

// Keeps the compiled text and rewinds it, which also ends a read in progress. The old bindings
// stay in SQLite until the next execute() clears them.
void sqlite_stmt::reset()
{
    m_parameters.clear();
    if (m_compiled)
        sqlite3_reset(m_compiled);
}

// ---- cursor ------------------------------------------------------------------

sqlite_cursor::sqlite_cursor(std::shared_ptr<sqlite_stmt> statement) : m_statement(std::move(statement))
{
    // The first step is what runs the statement, so an INSERT takes effect and a failed constraint
    // throws here, before any fetch().
    m_last = step();
    // With no row there are no columns to set up: the values stay empty and the first fetch()
    // returns false.
    if (m_last == SQLITE_DONE)
        return;
    if (m_last != SQLITE_ROW)
        throw sqlite_error_from(m_statement->db());
    sqlite3_stmt* compiled = m_statement->compiled();
    const int count = sqlite3_data_count(compiled);
    for (int i = 0; i < count; ++i) {
        // The declared type fixes a column's type for the entire result. Without one, the first
        // row's storage class is just a start, and fetch() looks again at each row.
        value_type type = declared_value_type(sqlite3_column_decltype(compiled, i));
        const bool untyped = type == value_type::none;
        if (untyped)
            type = storage_class_type(sqlite3_column_type(compiled, i));
        m_untyped.push_back(untyped);
        m_values.add(static_cast<int32_t>(type));
    }
}

int sqlite_cursor::step()
{
    sqlite3_stmt* compiled = m_statement->compiled();
    if (!compiled)
        throw invalid_handle("cursor");
    // Each step may meet a lock, so waiting can happen during reading as well as at the start.
    return retry_while_busy([&] { return sqlite3_step(compiled); });
}

bool sqlite_cursor::fetch()
{
    // The look-ahead has already met the end, so nothing is stepped; a further step would start
    // the statement over.
    if (m_last == SQLITE_DONE)
        return false;
    sqlite3_stmt* compiled = m_statement->compiled();
    if (m_last == SQLITE_ROW) {
        for (size_t i = 0; i < m_values.size(); ++i) {
            value& v = m_values[i];
            const int column = static_cast<int>(i);
            if (m_untyped[i]) {
                const int storage = sqlite3_column_type(compiled, column);
                // SQLite types values, not columns: an expression may give an integer in one row
                // and a text in the next, so the value follows the row.
                retype(v, storage_class_type(storage));
                if (storage == SQLITE_NULL) {
                    v.null = 1;
                    continue;
                }
            }
            switch (static_cast<value_type>(v.type)) {
            case value_type::text: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(compiled, column));
                // Asked after sqlite3_column_text(), which may convert the value; the count then
                // fits the UTF-8 text just returned.
                const int length = sqlite3_column_bytes(compiled, column);
                v.assign(text ? text : "", static_cast<uint32_t>(length));
                break;
            }
            case value_type::binary: {
                const void* bytes = sqlite3_column_blob(compiled, column);
                const int length = sqlite3_column_bytes(compiled, column);
                // SQLite returns a null pointer for a blob of length 0, so an empty string stands
                // in for it.
                v.assign(bytes ? bytes : "", static_cast<uint32_t>(length));
                break;
            }
            case value_type::int64: {
                const sqlite3_int64 number = sqlite3_column_int64(compiled, column);
                std::memcpy(v.storage, &number, sizeof number);
                v.null = 0;
                break;
            }
            case value_type::float64: {
                const double number = sqlite3_column_double(compiled, column);
                std::memcpy(v.storage, &number, sizeof number);
                v.null = 0;
                break;
            }
            default: v.null = 1; break;
            }
        }
    }
    // Stepping makes the pointers SQLite returned invalid, so it must come after the row has been
    // copied. An error here is thrown by the fetch that copied the row before it.
    m_last = step();
    if (m_last != SQLITE_ROW && m_last != SQLITE_DONE)
        throw sqlite_error_from(m_statement->db());
    return true;
}

}  // namespace ko::sql
