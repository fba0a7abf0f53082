/*
 * Implements the data-access interfaces by forwarding to the SQL layer inside Guarded, which is
 * the boundary for what the layer throws. Control runs from Environment to Database, then to
 * Statement or directly to Cursor, and HandOut wraps each new layer object for the caller.
 * Required out pointers are checked before the layer is touched, so a bad call has no side effect
 * in the database.
 */
#include "sql_wrappers.h"

#include "kocore/error.h"
#include "kocore/strings.h"
#include "sql_variant_values.h"

namespace Vu::Sql {

HRESULT Environment::Open(KoString* connection, Ko::Data::IDatabase** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        if (!m_layer)
            throw ko::sql::invalid_handle("environment");
        // The connection text is read up to its NUL.
        auto layer = m_layer->connect(connection && connection->data ? connection->data : "");
        return HandOut<Database>(std::move(layer), out);
    });
}

// Gives the forwarding methods a checked reference. It throws when there is no connection, so it
// must be called inside Guarded.
ko::sql::basic_connection& Database::layer() const
{
    if (!m_layer)
        throw ko::sql::invalid_handle("connection");
    return *m_layer;
}

// Prepares and runs in one call. The out pointer is optional here: without it the SQL still runs
// and the cursor is dropped. The local statement reference ends with the call, so a cursor that is
// handed out has to own its statement, as sqlite_cursor does.
HRESULT Database::Execute(KoString* sql, Ko::Data::ICursor** out)
{
    return Vu::Guarded([&] {
        auto statement = layer().prepare(Vu::StringView(sql));
        auto cursor = statement->execute();
        if (!out)
            return S_OK;
        return HandOut<Cursor>(std::move(cursor), out);
    });
}

HRESULT Database::Prepare(KoString* sql, Ko::Data::IStatement** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] { return HandOut<Statement>(layer().prepare(Vu::StringView(sql)), out); });
}

HRESULT Database::BeginTransaction()
{
    return Vu::Guarded([&] {
        layer().begin();
        return S_OK;
    });
}

HRESULT Database::Commit()
{
    return Vu::Guarded([&] {
        layer().commit();
        return S_OK;
    });
}

HRESULT Database::Rollback()
{
    return Vu::Guarded([&] {
        layer().rollback();
        return S_OK;
    });
}

ko::sql::basic_statement& Statement::layer() const
{
    if (!m_layer)
        throw ko::sql::invalid_handle("statement");
    return *m_layer;
}

// Parameters carry no index, so the order of the calls matters. A variant with no value form
// returns S_OK without reaching the layer: a null Blob followed by an Int32 of 5 makes one layer
// bind, for the 5.
HRESULT Statement::Bind(const Ko::Variant* value)
{
    if (!value)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        ko::sql::basic_statement& statement = layer();
        // The row owns the record's memory and dies with this call, so bind must take what it
        // needs before it returns.
        ko::sql::value_row holder;
        ko::sql::value& parameter = holder.add(0);
        if (!ko::sql::value_from_variant(*value, parameter))
            return S_OK;
        statement.bind(parameter);
        return S_OK;
    });
}

HRESULT Statement::Execute(Ko::Data::ICursor** out)
{
    return Vu::Guarded([&] {
        auto cursor = layer().execute();
        if (!out)
            return S_OK;
        return HandOut<Cursor>(std::move(cursor), out);
    });
}

HRESULT Statement::Reset()
{
    return Vu::Guarded([&] {
        layer().reset();
        return S_OK;
    });
}

HRESULT Cursor::Next()
{
    return Vu::Guarded([&] {
        if (!m_layer)
            throw ko::sql::invalid_handle("cursor");
        // The end of the rows is S_FALSE, which is also a success code, so callers must compare
        // with S_OK rather than use SUCCEEDED.
        return m_layer->fetch() ? S_OK : S_FALSE;
    });
}

// Columns count from 0: with three columns, 2 is the last index and 3 returns E_BOUNDS with the
// caller's variant untouched. Otherwise the variant is overwritten, so the caller must release its
// old content first.
HRESULT Cursor::GetValue(UINT column, Ko::Variant* out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        if (!m_layer)
            throw ko::sql::invalid_handle("cursor");
        const ko::sql::value_row& values = m_layer->values();
        // An index past the last column is refused rather than read.
        if (column >= values.size())
            return Vu::SetError(E_BOUNDS);
        return ko::sql::variant_from_value(values[column], *out);
    });
}

}  // namespace Vu::Sql
