// Data access: providers (ODBC, SQLite, the storage engine), their databases,
// prepared statements with positional parameters and cursors over results.
// Parameters and column values cross the interface as variants.
#pragma once

#include "Ko/Error.h"
#include "Ko/Handle.h"
#include "Ko/Property.h"
#include "Ko/String.h"
#include "Ko/Variant.h"

namespace Ko::Data {

struct ICursor : IUnknown {
    static constexpr GUID IID = {0x507A426A, 0xF446, 0x43B3, {0x81, 0xFA, 0x0B, 0x1A, 0x0C, 0x62, 0x19, 0x9A}};
    using BaseInterface = IUnknown;

    // 0 when a row was fetched, 1 when there are no more rows.
    virtual HRESULT Next() = 0;
    // Overwrites `out` without destroying it first: pass an empty variant and
    // destroy the result.
    virtual HRESULT GetValue(UINT column, Variant* out) = 0;

protected:
    ~ICursor() = default;
};

struct IStatement : IUnknown {
    static constexpr GUID IID = {0x47AF3016, 0x946A, 0x4B6F, {0x9C, 0x22, 0x4F, 0x02, 0x65, 0xF7, 0x3E, 0xBB}};
    using BaseInterface = IUnknown;

    // Appends the next positional parameter (the first call binds parameter 1).
    virtual HRESULT Bind(const Variant* value) = 0;
    // A cursor over the result only when `out` is given.
    virtual HRESULT Execute(ICursor** out) = 0;
    // Drops the bound parameters so that the statement can run again.
    virtual HRESULT Reset() = 0;

protected:
    ~IStatement() = default;
};

struct IDatabase : IUnknown {
    static constexpr GUID IID = {0xAF485CDF, 0xA5F9, 0x4BB1, {0x8D, 0x5F, 0x9A, 0x2B, 0x62, 0xD7, 0x23, 0x4F}};
    using BaseInterface = IUnknown;

    // Runs the text at once without parameters; `out` may be null.
    virtual HRESULT Execute(KoString* sql, ICursor** out) = 0;
    virtual HRESULT Prepare(KoString* sql, IStatement** out) = 0;
    virtual HRESULT BeginTransaction() = 0;
    virtual HRESULT Commit() = 0;
    virtual HRESULT Rollback() = 0;

protected:
    ~IDatabase() = default;
};

struct IProvider : IUnknown {
    static constexpr GUID IID = {0xD74C531B, 0xA351, 0x4A55, {0xAF, 0x64, 0x60, 0x05, 0x8C, 0xA6, 0xF2, 0x62}};
    using BaseInterface = IUnknown;

    // ODBC: a connection string; SQLite: the file name; the storage engine:
    // "file[;mode=readonly,exclusive,createnew]".
    virtual HRESULT Open(KoString* connection, IDatabase** out) = 0;

protected:
    ~IProvider() = default;
};

}  // namespace Ko::Data

// "odbc", "sqlite" or "ese" (any letter case; a longer name that begins with
// one of them selects it). The options name the storage engine's folder and
// are ignored by the others.
KO_API HRESULT Ko_CreateDataProvider(KoString* name, KoString* options, Ko::Data::IProvider** out);

namespace Ko::Data {

// Holder of a prepared statement.
class Statement : public Handle<IStatement> {
public:
    using Handle<IStatement>::Handle;
    Statement() noexcept = default;

    bool Bind(const Variant& value) const noexcept
    {
        return detail::HeldOrRecord(m_pointer) && SUCCEEDED(m_pointer->Bind(&value));
    }
    // Runs the statement; the cursor is empty when it fails.
    Handle<ICursor> Execute() const noexcept
    {
        Handle<ICursor> cursor;
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->Execute(cursor.ReleaseAndGetAddressOf());
        return cursor;
    }
    // Runs the statement without a cursor; true unless it failed.
    bool Run() const noexcept { return detail::HeldOrRecord(m_pointer) && SUCCEEDED(m_pointer->Execute(nullptr)); }
    bool Reset() const noexcept { return detail::HeldOrRecord(m_pointer) && SUCCEEDED(m_pointer->Reset()); }
};

}  // namespace Ko::Data
