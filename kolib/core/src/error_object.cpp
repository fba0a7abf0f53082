/*
 * Answers questions about one captured error: the message comes from the held exception when there
 * is one, otherwise from the code and category, and the detail is either the stored object or one
 * built on demand from a nested exception.
 */
#include "error_object.h"

#include <cstring>

#include "kocore/strings.h"

namespace Vu {

Error* Error::Snapshot(const ErrorRecord& record) noexcept
{
    return new Error(record);
}

HRESULT Error::GetMessage(KoString** out)
{
    if (!out)
        return S_OK;
    *out = nullptr;
    if (m_exception) {
        try {
            std::rethrow_exception(m_exception);
        } catch (const std::exception& e) {
            *out = NewString(e.what());
        } catch (...) {
            *out = NewString("Unexpected Error");
        }
        return S_OK;
    }
    *out = FormatErrorMessage(m_code, m_category);
    return S_OK;
}

HRESULT Error::GetDetail(Ko::IError** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    if (m_detail.Get()) {
        m_detail->AddRef();
        *out = m_detail.Get();
        return S_OK;
    }
    if (!m_exception)
        return S_OK;
    try {
        std::rethrow_exception(m_exception);
    } catch (const std::exception& e) {
        const auto* nested = dynamic_cast<const std::nested_exception*>(&e);
        if (!nested || !nested->nested_ptr())
            return S_FALSE;
        ErrorRecord inner;
        // With false, an inner std::bad_alloc or std::invalid_argument is reduced to its code and
        // loses its exception, so the new object's message is formatted from that code.
        ClassifyException(inner, nested->nested_ptr(), false);
        *out = Error::Snapshot(inner);
        return S_OK;
    } catch (...) {
        return S_OK;
    }
}

}  // namespace Vu
