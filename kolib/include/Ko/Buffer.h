// Memory blocks behind Ko::IBuffer: owning buffers and views of them.
#pragma once

#include "Ko/Error.h"
#include "Ko/Handle.h"
#include "Ko/String.h"

namespace Ko {

struct IBuffer : IUnknown {
    static constexpr GUID IID = {0x377EFF94, 0x6761, 0x4B0C, {0xAE, 0xE4, 0x90, 0xCC, 0x3C, 0x80, 0xF1, 0x94}};
    using BaseInterface = IUnknown;

    // The first byte (null for an empty view over no memory).
    virtual BYTE* GetData() = 0;
    virtual UINT GetSize() = 0;
    // A new view over bytes offset to offset + size, without copying; the
    // bounds error E_BOUNDS when that range is not inside this buffer.
    virtual HRESULT Slice(UINT offset, UINT size, IBuffer** out) = 0;

protected:
    ~IBuffer() = default;
};

}  // namespace Ko

// Without a name: a new buffer of `size` bytes whose content is unset.
// (Named buffers are shared-memory sections.)
KO_API HRESULT Ko_AllocBuffer(KoString* name, UINT size, Ko::IBuffer** out);

// A view over the caller's memory, which must outlive the view; address and
// size are not checked.
KO_API HRESULT Ko_CreateBufferView(void* address, UINT size, Ko::IBuffer** out);

namespace Ko {

// Holder of a buffer with its data address and size (null and 0 when empty,
// E_POINTER recorded).
class Buffer : public Handle<IBuffer> {
public:
    using Handle<IBuffer>::Handle;

    BYTE* GetData() const noexcept
    {
        if (!m_pointer) {
            Ko_SetError(E_POINTER, nullptr);
            return nullptr;
        }
        return m_pointer->GetData();
    }
    UINT GetSize() const noexcept
    {
        if (!m_pointer) {
            Ko_SetError(E_POINTER, nullptr);
            return 0;
        }
        return m_pointer->GetSize();
    }
};

}  // namespace Ko
