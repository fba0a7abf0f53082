// The storage-engine provider and its databases.
#include "ese_objects.h"

#include "ese_connection_text.h"
#include "ese_provider.h"
#include "kocore/error.h"
#include "kocore/strings.h"

namespace Vu::Ese {

using namespace qm::platform;

HRESULT Instance::Open(KoString* connection, Ko::Data::IDatabase** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    // The engine wrappers report failure by throwing, so the work runs inside Vu::Guarded.
    return Vu::Guarded([&] {
        const std::string_view text = connection && connection->data ? std::string_view(connection->data) : "";
        const auto segments = ko::ese::split_connection_text(text);
        const ko::ese::open_options options = ko::ese::parse_open_options(segments);
        // Each Open begins a session of its own on the shared engine instance. Transactions belong
        // to a session, so those of two Database objects stay separate.
        auto session = std::make_shared<ko::ese::jet::session>(m_engine);
        const JET_GRBIT grbit = (options.readOnly ? JET_bitDbReadOnly : 0) | (options.exclusive ? JET_bitDbExclusive : 0);
        // front() relies on the split yielding at least one segment, even for empty text.
        auto database = std::make_shared<ko::ese::jet::database>(
            std::move(session), ko::ese::engine_path(segments.front().key), grbit, options.createNew);
        *out = new Database(std::move(database));
        return S_OK;
    });
}

HRESULT Database::Prepare(KoString* sql, Ko::Data::IStatement** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        Ko::Handle<Statement> statement;
        *statement.ReleaseAndGetAddressOf() = new Statement(this, Vu::StringView(sql));
        if (!statement)
            return S_OK;  // E_OUTOFMEMORY is recorded; no statement
        // Plan() can raise; the local handle then releases the statement and the caller's pointer
        // stays unset.
        statement->Plan();
        // This reference is the caller's; the handle drops its own on return.
        statement->AddRef();
        *out = statement.Get();
        return S_OK;
    });
}

HRESULT Database::Execute(KoString* sql, Ko::Data::ICursor** out)
{
    Ko::Handle<Ko::Data::IStatement> statement;
    const HRESULT prepared = Prepare(sql, statement.ReleaseAndGetAddressOf());
    if (FAILED(prepared))
        return prepared;
    if (!statement)
        return S_OK;
    // A Cursor keeps its own handle to its Statement, so it does not depend on the local one that
    // ends here.
    return statement->Execute(out);
}

// The engine nests transactions: a second begin opens an inner level, and Commit or Rollback ends
// only the innermost one.
HRESULT Database::BeginTransaction()
{
    return Vu::Guarded([&] {
        ko::ese::check(JetBeginTransaction2(m_database->sesid(), 0));
        return S_OK;
    });
}

HRESULT Database::Commit()
{
    return Vu::Guarded([&] {
        ko::ese::check(JetCommitTransaction(m_database->sesid(), 0));
        return S_OK;
    });
}

HRESULT Database::Rollback()
{
    // Rolling back with no transaction open is no failure.
    JetRollback(m_database->sesid(), 0);
    return S_OK;
}

}  // namespace Vu::Ese

namespace ko::ese {

HRESULT create_provider(std::string_view options, Ko::Data::IProvider** out)
{
    const auto segments = split_connection_text(options);
    // Only the key of the first segment is used, as the engine's folder; further segments have no
    // effect here.
    auto engine = std::make_shared<jet::instance>(segments.front().key);
    *out = new Vu::Ese::Instance(std::move(engine));
    return S_OK;
}

}  // namespace ko::ese
