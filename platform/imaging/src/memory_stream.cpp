// The factory's stream over the caller's memory: reads and writes inside
// that memory, never beyond it.
#include <cstring>

#include "pixel_block.h"

namespace qm::platform::imaging {

namespace {

// Presents a fixed stretch of the caller's memory as a stream. InitializeFromMemory has to come
// first; after it, Read, Write and Seek share m_position and keep it between 0 and m_size. The
// memory is neither copied nor freed here, so it must outlive the stream's use.
class MemoryStream final : public ComObject<IWICStream> {
public:
    HRESULT InitializeFromMemory(BYTE* memory, DWORD size) override
    {
        // Null memory with a size of 0 is accepted and makes an empty stream.
        if (!memory && size)
            return E_INVALIDARG;
        if (m_initialised)
            return WINCODEC_ERR_WRONGSTATE;
        m_memory = memory;
        m_size = size;
        m_position = 0;
        m_initialised = true;
        return S_OK;
    }

    HRESULT Read(void* buffer, ULONG count, ULONG* read) override
    {
        if (!m_initialised)
            return WINCODEC_ERR_NOTINITIALIZED;
        if (!buffer && count)
            return STG_E_INVALIDPOINTER;
        // With size 10 and position 8, a request for 5 bytes gets 2. At the end it gets 0 and
        // still S_OK, so callers tell the end by the count.
        const uint64_t left = m_position < m_size ? m_size - m_position : 0;
        const ULONG n = static_cast<ULONG>(count < left ? count : left);
        if (n)
            std::memcpy(buffer, m_memory + m_position, n);
        m_position += n;
        if (read)
            *read = n;
        return S_OK;
    }

    HRESULT Write(const void* bytes, ULONG count, ULONG* written) override
    {
        if (!m_initialised)
            return WINCODEC_ERR_NOTINITIALIZED;
        if (!bytes && count)
            return STG_E_INVALIDPOINTER;
        // All or nothing: with size 10 and position 8, writing 3 bytes is refused with nothing
        // copied and the position unmoved, while 2 bytes just fit.
        if (m_position + count > m_size)
            return STG_E_MEDIUMFULL;
        if (count)
            std::memcpy(m_memory + m_position, bytes, count);
        m_position += count;
        if (written)
            *written = count;
        return S_OK;
    }

    HRESULT Seek(int64_t offset, DWORD origin, uint64_t* position) override
    {
        if (!m_initialised)
            return WINCODEC_ERR_NOTINITIALIZED;
        int64_t base = 0;
        switch (origin) {
        case STREAM_SEEK_SET: break;
        case STREAM_SEEK_CUR: base = static_cast<int64_t>(m_position); break;
        case STREAM_SEEK_END: base = static_cast<int64_t>(m_size); break;
        default: return STG_E_INVALIDFUNCTION;
        }
        // Tested by subtraction because overflow in a signed sum is undefined. A negative offset
        // cannot overflow, as base is not negative.
        if ((offset > 0 && base > INT64_MAX - offset))
            return STG_E_INVALIDPOINTER;
        const int64_t target = base + offset;
        // The position just past the last byte is allowed. A refused seek leaves m_position as it
        // was.
        if (target < 0 || target > static_cast<int64_t>(m_size))
            return STG_E_INVALIDPOINTER;
        m_position = static_cast<uint64_t>(target);
        if (position)
            *position = m_position;
        return S_OK;
    }

    HRESULT SetSize(uint64_t) override { return E_NOTIMPL; }
    HRESULT CopyTo(IStream*, uint64_t, uint64_t*, uint64_t*) override { return E_NOTIMPL; }
    // Writes go straight into the caller's memory, so there is nothing to flush.
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return E_NOTIMPL; }
    HRESULT LockRegion(uint64_t, uint64_t, DWORD) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(uint64_t, uint64_t, DWORD) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG* record, DWORD) override
    {
        if (!record)
            return STG_E_INVALIDPOINTER;
        *record = STATSTG{};
        // Only the size is filled in; the other fields stay zero.
        record->cbSize = m_size;
        return S_OK;
    }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

private:
    // A separate flag is needed because m_memory may be null in an initialised, empty stream.
    bool m_initialised = false;
    BYTE* m_memory = nullptr;
    uint64_t m_size = 0;
    uint64_t m_position = 0;
};

}  // namespace

HRESULT NewMemoryStream(IWICStream** out)
{
    if (!out)
        return E_INVALIDARG;
    *out = new (std::nothrow) MemoryStream();
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace qm::platform::imaging
