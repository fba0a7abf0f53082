// The data-access interfaces over the SQL layer: each object holds one shared
// owner of its layer object, which keeps its parents alive.
#pragma once

#include <memory>

#include "Ko/Data.h"
#include "kocore/object.h"
#include "sql_layer.h"

namespace Vu::Sql {

class Environment final : public Ko::Object<Environment, Ko::Data::IProvider> {
public:
    explicit Environment(std::shared_ptr<ko::sql::basic_environment> layer) noexcept : m_layer(std::move(layer)) {}
    HRESULT Open(KoString* connection, Ko::Data::IDatabase** out) override;

private:
    std::shared_ptr<ko::sql::basic_environment> m_layer;
};

class Database final : public Ko::Object<Database, Ko::Data::IDatabase> {
public:
    explicit Database(std::shared_ptr<ko::sql::basic_connection> layer) noexcept : m_layer(std::move(layer)) {}
    HRESULT Execute(KoString* sql, Ko::Data::ICursor** out) override;
    HRESULT Prepare(KoString* sql, Ko::Data::IStatement** out) override;
    HRESULT BeginTransaction() override;
    HRESULT Commit() override;
    HRESULT Rollback() override;

private:
    ko::sql::basic_connection& layer() const;
    std::shared_ptr<ko::sql::basic_connection> m_layer;
};

class Statement final : public Ko::Object<Statement, Ko::Data::IStatement> {
public:
    explicit Statement(std::shared_ptr<ko::sql::basic_statement> layer) noexcept : m_layer(std::move(layer)) {}
    HRESULT Bind(const Ko::Variant* value) override;
    HRESULT Execute(Ko::Data::ICursor** out) override;
    HRESULT Reset() override;

private:
    ko::sql::basic_statement& layer() const;
    std::shared_ptr<ko::sql::basic_statement> m_layer;
};

class Cursor final : public Ko::Object<Cursor, Ko::Data::ICursor> {
public:
    explicit Cursor(std::shared_ptr<ko::sql::basic_cursor> layer) noexcept : m_layer(std::move(layer)) {}
    HRESULT Next() override;
    HRESULT GetValue(UINT column, Ko::Variant* out) override;

private:
    std::shared_ptr<ko::sql::basic_cursor> m_layer;
};

// Hands a new wrapper of the layer object out; a wrapper that cannot be
// allocated leaves out null with E_OUTOFMEMORY recorded, and the call still
// succeeds.
template <class Wrapper, class Interface, class Layer>
HRESULT HandOut(std::shared_ptr<Layer> layer, Interface** out) noexcept
{
    Wrapper* wrapper = new Wrapper(std::move(layer));
    *out = wrapper;
    return S_OK;
}

}  // namespace Vu::Sql
