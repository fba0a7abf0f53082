/*
 * Keeps a growable byte array between m_first, m_end and m_capacityEnd, and hands out views onto
 * parts of it. Growth goes through Reserve, which Resize and Append call before they move m_end.
 * An array is released through WipeAndFree, so its used bytes are cleared first, whether on
 * growth, on destruction or when Adopt fails.
 */
#include "kocore/buffer.h"

#include <cstdlib>
#include <cstring>
#include <string.h>

#include "kocore/wipe_observer.h"

namespace Vu {
namespace {

void WipeAndFree(BYTE* first, std::size_t used) noexcept
{
    if (!first)
        return;
    // Clears just the bytes in use, which is why Resize itself clears the tail it cuts off. A
    // plain memset could be dropped by the compiler, as the memory is freed right after.
    explicit_bzero(first, used);
    NotifyWiped(first, used);
    std::free(first);
}

}  // namespace

Buffer* Buffer::Create(std::size_t size) noexcept
{
    auto* buffer = new Buffer();
    if (buffer && !buffer->Resize(size)) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

Buffer* Buffer::CreateCopy(const void* bytes, std::size_t count) noexcept
{
    Buffer* buffer = Create(count);
    if (buffer && count)
        std::memcpy(buffer->m_first, bytes, count);
    return buffer;
}

// Takes over the malloc'd array even on failure: when no Buffer can be made the array is wiped and
// freed here, so the caller must not free it again.
Buffer* Buffer::Adopt(BYTE* first, BYTE* end, BYTE* capacityEnd) noexcept
{
    auto* buffer = new Buffer();
    if (!buffer) {
        WipeAndFree(first, static_cast<std::size_t>(end - first));
        return nullptr;
    }
    buffer->m_first = first;
    buffer->m_end = end;
    buffer->m_capacityEnd = capacityEnd;
    return buffer;
}

Buffer::~Buffer()
{
    WipeAndFree(m_first, static_cast<std::size_t>(m_end - m_first));
}

bool Buffer::Reserve(std::size_t capacity) noexcept
{
    const std::size_t current = static_cast<std::size_t>(m_capacityEnd - m_first);
    if (capacity <= current)
        return true;
    if (capacity > 0xFFFFFFFFu) {
        SetError(HRESULT_FROM_WIN32(kErrorFileTooLarge));
        return false;
    }
    // Growing by half keeps repeated appends cheap: with 100 bytes held, a request for 120 gives
    // 150, while one for 400 gives exactly 400.
    std::size_t grown = current + current / 2;
    if (grown < capacity || grown > 0xFFFFFFFFu)
        grown = capacity;
    // The old array stays in place until the new one exists, so a failed allocation leaves the
    // content as it was.
    auto* fresh = static_cast<BYTE*>(std::malloc(grown ? grown : 1));
    if (!fresh) {
        SetError(E_OUTOFMEMORY);
        return false;
    }
    // The old array is wiped like any released one: no stray copy of the bytes.
    const std::size_t used = static_cast<std::size_t>(m_end - m_first);
    if (used)
        std::memcpy(fresh, m_first, used);
    WipeAndFree(m_first, used);
    m_first = fresh;
    m_end = fresh + used;
    m_capacityEnd = fresh + grown;
    return true;
}

bool Buffer::Resize(std::size_t size) noexcept
{
    if (!Reserve(size))
        return false;
    const std::size_t used = static_cast<std::size_t>(m_end - m_first);
    if (size < used)
        explicit_bzero(m_first + size, used - size);
    m_end = m_first + size;
    return true;
}

bool Buffer::Append(const void* bytes, std::size_t count) noexcept
{
    const std::size_t used = static_cast<std::size_t>(m_end - m_first);
    // Compared by subtraction because used + count could wrap for a huge count and then pass the
    // limit test in Reserve.
    if (count > 0xFFFFFFFFu - used) {
        SetError(HRESULT_FROM_WIN32(kErrorFileTooLarge));
        return false;
    }
    if (!Reserve(used + count))
        return false;
    if (count)
        std::memcpy(m_first + used, bytes, count);
    m_end = m_first + used + count;
    return true;
}

HRESULT Buffer::Slice(UINT offset, UINT size, Ko::IBuffer** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    if (!RangeInside(offset, size, GetSize()))
        return SetError(E_BOUNDS);
    BufferView* view = BufferView::Create(this, m_first + offset, size);
    if (!view)
        return E_OUTOFMEMORY;
    *out = view;
    return S_OK;
}

// A null source is allowed, for a view over the caller's own memory; that memory must then outlive
// the view.
BufferView* BufferView::Create(Ko::IBuffer* source, BYTE* data, UINT size) noexcept
{
    return new BufferView(source, data, size);
}

HRESULT BufferView::Slice(UINT offset, UINT size, Ko::IBuffer** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    if (!RangeInside(offset, size, m_size))
        return SetError(E_BOUNDS);
    // The new view shares this view's source, not the view itself.
    BufferView* view = Create(m_source.Get(), m_data ? m_data + offset : nullptr, size);
    if (!view)
        return E_OUTOFMEMORY;
    *out = view;
    return S_OK;
}

}  // namespace Vu
