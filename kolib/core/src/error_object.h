// Vu::Error: the error object, a snapshot of one thread's error record.
#pragma once

#include "kocore/error.h"
#include "kocore/object.h"

namespace Vu {

class Error final : public Ko::Object<Error, Ko::IError> {
public:
    // A snapshot of the record, or null (E_OUTOFMEMORY recorded).
    static Error* Snapshot(const ErrorRecord& record) noexcept;

    HRESULT GetCode() override { return m_code; }
    HRESULT GetMessage(KoString** out) override;
    UINT GetCategory() override { return m_category; }
    HRESULT GetDetail(Ko::IError** out) override;

private:
    explicit Error(const ErrorRecord& record) noexcept
        : m_code(record.code), m_exception(record.exception), m_category(record.category), m_detail(record.detail)
    {
    }

    HRESULT m_code;
    std::exception_ptr m_exception;
    UINT m_category;
    Ko::Handle<Ko::IError> m_detail;
};

}  // namespace Vu
