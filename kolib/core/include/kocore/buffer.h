// Vu::Buffer (owns a growable byte array, wiped before it is freed) and
// Vu::BufferView (borrows bytes of a buffer, or of the caller's memory).
#pragma once

#include <cstddef>

#include "Ko/Buffer.h"
#include "kocore/object.h"

namespace Vu {

class Buffer final : public Ko::Object<Buffer, Ko::IBuffer> {
public:
    // A buffer of `size` unset bytes, or null with the error recorded.
    static Buffer* Create(std::size_t size) noexcept;
    // A buffer holding a copy of the bytes, or null with the error recorded.
    static Buffer* CreateCopy(const void* bytes, std::size_t count) noexcept;
    // A buffer that takes over a malloc'd block {first, end, capacity end}
    // without copying; on failure (null, error recorded) the block is freed.
    static Buffer* Adopt(BYTE* first, BYTE* end, BYTE* capacityEnd) noexcept;

    BYTE* GetData() override { return m_first; }
    UINT GetSize() override { return static_cast<UINT>(m_end - m_first); }
    HRESULT Slice(UINT offset, UINT size, Ko::IBuffer** out) override;

    // Sets the size, growing the capacity when needed (new bytes unset);
    // false with the error recorded when memory or the 32-bit size runs out.
    bool Resize(std::size_t size) noexcept;
    // Appends bytes at the end.
    bool Append(const void* bytes, std::size_t count) noexcept;

    ~Buffer() override;

private:
    Buffer() noexcept = default;
    bool Reserve(std::size_t capacity) noexcept;

    BYTE* m_first = nullptr;
    BYTE* m_end = nullptr;
    BYTE* m_capacityEnd = nullptr;
};

class BufferView final : public Ko::Object<BufferView, Ko::IBuffer> {
public:
    // A view over bytes that `source` owns (no source: caller memory); null
    // with E_OUTOFMEMORY recorded when it cannot be allocated.
    static BufferView* Create(Ko::IBuffer* source, BYTE* data, UINT size) noexcept;

    BYTE* GetData() override { return m_data; }
    UINT GetSize() override { return m_size; }
    HRESULT Slice(UINT offset, UINT size, Ko::IBuffer** out) override;

private:
    BufferView(Ko::IBuffer* source, BYTE* data, UINT size) noexcept : m_source(source), m_data(data), m_size(size) {}

    Ko::Handle<Ko::IBuffer> m_source;
    BYTE* m_data;
    UINT m_size;
};

// True when offset .. offset + size lies inside a block of `available` bytes,
// computed so that no sum can wrap.
constexpr bool RangeInside(UINT offset, UINT size, UINT available) noexcept
{
    return offset <= available && size <= available - offset;
}

// HRESULT of a block that would not fit the 32-bit sizes of the interfaces.
constexpr DWORD kErrorFileTooLarge = 223;

}  // namespace Vu
