/*
 * Keeps a growable block of bytes on the C heap and offers it as an IStream. Three pointers mark
 * the start, the end of the data and the end of the storage, and a separate position moves with
 * reads and writes. Write and SetSize get room through Grow, which may move the data, so a pointer
 * from Remaining must not be kept across them. Content is wiped before its memory is freed or cut
 * off, and TakeBytes passes the block to a Buffer and leaves the stream empty. Nothing here locks.
 */
#include "kocore/memory_stream.h"

#include <cstdlib>
#include <cstring>
#include <string.h>

namespace Vu {

// The limit keeps the size within the 32-bit position. With a count of 0, bytes is not read and
// may be null.
MemoryStream* MemoryStream::Create(const void* bytes, std::size_t count) noexcept
{
    auto* stream = new MemoryStream();
    if (!stream)
        return nullptr;
    if (count > 0xFFFFFFFFu || !stream->Grow(count)) {
        if (count > 0xFFFFFFFFu)
            SetError(STG_E_MEDIUMFULL);
        stream->Release();
        return nullptr;
    }
    if (count)
        std::memcpy(stream->m_first, bytes, count);
    stream->m_end = stream->m_first + count;
    return stream;
}

MemoryStream::~MemoryStream()
{
    if (m_first) {
        explicit_bzero(m_first, Size());
        std::free(m_first);
    }
}

HRESULT MemoryStream::QueryInterface(const GUID& iid, void** out)
{
    if (out && Ko::SameId(iid, MemoryStreamId)) {
        AddRef();
        *out = static_cast<IStream*>(this);
        return S_OK;
    }
    return QueryObject(iid, out, false);
}

// Makes room for at least capacity bytes and never shrinks. A request for 0 still allocates one
// byte, so m_first is non-null after success. On failure the old block and its data stay as they
// were.
bool MemoryStream::Grow(std::size_t capacity) noexcept
{
    const std::size_t current = static_cast<std::size_t>(m_capacityEnd - m_first);
    if (capacity <= current && m_first)
        return true;
    auto* fresh = static_cast<BYTE*>(std::malloc(capacity ? capacity : 1));
    if (!fresh) {
        SetError(E_OUTOFMEMORY);
        return false;
    }
    const std::size_t used = Size();
    if (used) {
        std::memcpy(fresh, m_first, used);
        explicit_bzero(m_first, used);
    }
    std::free(m_first);
    m_first = fresh;
    m_end = fresh + used;
    m_capacityEnd = fresh + (capacity ? capacity : 1);
    return true;
}

// Ownership of the block passes to the caller. The null pointers left behind keep the destructor
// from freeing it again.
void MemoryStream::TakeStorage(BYTE*& first, BYTE*& end, BYTE*& capacityEnd) noexcept
{
    first = m_first;
    end = m_end;
    capacityEnd = m_capacityEnd;
    m_first = m_end = m_capacityEnd = nullptr;
    m_position = 0;
}

Buffer* MemoryStream::TakeBytes() noexcept
{
    BYTE* first;
    BYTE* end;
    BYTE* capacityEnd;
    TakeStorage(first, end, capacityEnd);
    if (!first) {
        return Buffer::Create(0);
    }
    return Buffer::Adopt(first, end, capacityEnd);
}

const BYTE* MemoryStream::Remaining(std::size_t& count) const noexcept
{
    const std::size_t size = Size();
    // The position can lie past the end after SetSize has shrunk the stream; the test keeps the
    // unsigned subtraction from wrapping.
    count = m_position < size ? size - m_position : 0;
    return count ? m_first + m_position : m_first;
}

// Returns S_OK even at the end of the data, so a short or empty read shows only in *read.
HRESULT MemoryStream::Read(void* buffer, ULONG count, ULONG* read)
{
    std::size_t available = 0;
    const BYTE* from = Remaining(available);
    const ULONG copied = static_cast<ULONG>(available < count ? available : count);
    if (copied) {
        std::memcpy(buffer, from, copied);
        m_position += copied;
    }
    if (read)
        *read = copied;
    return S_OK;
}

HRESULT MemoryStream::Write(const void* bytes, ULONG count, ULONG* written)
{
    // Computed in 64 bits: a position and count near 4 GiB must not wrap.
    const std::size_t size = Size();
    const std::size_t end = std::size_t{m_position} + count;
    if (end > 0xFFFFFFFFu)
        return SetError(STG_E_MEDIUMFULL);
    if (end >= size) {
        // Asks for double the size, or more if the write needs it: size 10, position 10 and count
        // 4 give 20. With size 10 and position 30 the end is 34, so 34 is used.
        std::size_t capacity = 2 * size > size + count ? 2 * size : size + count;
        if (capacity < end)
            capacity = end;
        if (capacity > 0xFFFFFFFFu)
            capacity = end;
        if (!Grow(capacity))
            return E_OUTOFMEMORY;
        if (m_position > size)
            std::memset(m_first + size, 0, m_position - size);  // no unset gap
        if (end > size)
            m_end = m_first + end;
    }
    if (count)
        std::memcpy(m_first + m_position, bytes, count);
    m_position = static_cast<ULONG>(end);
    if (written)
        *written = count;
    return S_OK;
}

HRESULT MemoryStream::Seek(int64_t offset, DWORD origin, uint64_t* position)
{
    int64_t base = 0;
    switch (origin) {
    case STREAM_SEEK_SET:
        base = 0;
        break;
    case STREAM_SEEK_CUR:
        base = m_position;
        break;
    case STREAM_SEEK_END:
        base = static_cast<int64_t>(Size());
        break;
    default:
        return STG_E_INVALIDFUNCTION;
    }
    // Offsets are far below the int64 range in practice; refuse the ones that
    // would overflow the sum instead of wrapping it.
    if ((offset > 0 && base > INT64_MAX - offset))
        return STG_E_INVALIDPOINTER;
    const int64_t target = base + offset;
    // The position cannot be set beyond the end. With 10 bytes, an offset of -4 from the end gives
    // 6, while +1 is refused and the position stays.
    if (target < 0 || target > static_cast<int64_t>(Size()))
        return STG_E_INVALIDPOINTER;
    m_position = static_cast<ULONG>(target);
    if (position)
        *position = static_cast<uint64_t>(m_position);
    return S_OK;
}

// Added bytes read as zero and removed bytes are wiped. The position is left alone, so it may end
// up past the new end.
HRESULT MemoryStream::SetSize(uint64_t size)
{
    const std::size_t wanted = static_cast<std::size_t>(static_cast<uint32_t>(size));
    const std::size_t current = Size();
    if (!Grow(wanted))
        return E_OUTOFMEMORY;
    if (wanted > current)
        std::memset(m_first + current, 0, wanted - current);
    else
        explicit_bzero(m_first + wanted, current - wanted);
    m_end = m_first + wanted;
    return S_OK;
}

HRESULT MemoryStream::Stat(STATSTG* record, DWORD)
{
    if (!record)
        return STG_E_INVALIDPOINTER;
    record->cbSize = Size();
    return S_OK;
}

}  // namespace Vu
