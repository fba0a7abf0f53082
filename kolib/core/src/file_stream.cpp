/*
 * Serves stream calls from one open CRT file descriptor. Open picks the mode and hands out the
 * stream, whose destructor closes the descriptor; Read, Write and Seek all move the descriptor's
 * single file position, so their order matters. Failures come back as HRESULTs.
 */
#include "kocore/file_stream.h"

#include <sys/stat.h>

#include "platform/crt_file.h"
#include "platform/win_error.h"

namespace Vu {

// A last error of 0 would convert to S_OK, so it becomes E_FAIL and a failed call still reports
// failure.
HRESULT LastErrorAsHresult() noexcept
{
    const DWORD error = GetLastError();
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

HRESULT FileStream::Open(const char* path, DWORD access, IStream** out) noexcept
{
    if (!path || !out)
        return SetError(E_INVALIDARG);
    int flags = 0;
    // The access value must equal one of the two constants; a combination of them is rejected.
    // Writing creates the file or empties an existing one.
    if (access == kStreamReadAccess)
        flags = _O_RDONLY | _O_BINARY;
    else if (access == kStreamWriteAccess)
        flags = _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY;
    else
        return SetError(E_INVALIDARG);
    const int handle = _sopen(path, flags, _SH_DENYWR);
    if (handle < 0)
        return SetError(LastErrorAsHresult());
    auto* stream = new FileStream(handle);
    if (!stream) {
        // No stream owns the descriptor yet, so it is closed here.
        _close(handle);
        return E_OUTOFMEMORY;
    }
    *out = stream;
    return S_OK;
}

FileStream::~FileStream()
{
    _close(m_handle);
}

HRESULT FileStream::Read(void* buffer, ULONG count, ULONG* read)
{
    ULONG total = 0;
    // Short reads are continued: with count 10, reads of 6 and 4 bytes fill the buffer. End of
    // file stops the loop early, giving S_OK with a smaller total.
    while (total < count) {
        const int got = _read(m_handle, static_cast<BYTE*>(buffer) + total, count - total);
        if (got < 0) {
            if (read)
                *read = total;
            return LastErrorAsHresult();
        }
        if (got == 0)
            break;
        total += static_cast<ULONG>(got);
    }
    if (read)
        *read = total;
    return S_OK;
}

HRESULT FileStream::Write(const void* bytes, ULONG count, ULONG* written)
{
    ULONG total = 0;
    while (total < count) {
        const int put = _write(m_handle, static_cast<const BYTE*>(bytes) + total, count - total);
        // Zero counts as failure too, since total would not advance and the loop would not end.
        if (put <= 0) {
            if (written)
                *written = total;
            return LastErrorAsHresult();
        }
        total += static_cast<ULONG>(put);
    }
    if (written)
        *written = total;
    return S_OK;
}

HRESULT FileStream::Seek(int64_t offset, DWORD origin, uint64_t* position)
{
    int whence = SEEK_SET;
    switch (origin) {
    case STREAM_SEEK_SET:
        whence = SEEK_SET;
        break;
    case STREAM_SEEK_CUR:
        whence = SEEK_CUR;
        break;
    case STREAM_SEEK_END:
        whence = SEEK_END;
        break;
    default:
        return STG_E_INVALIDFUNCTION;
    }
    const int64_t moved = _lseeki64(m_handle, offset, whence);
    if (moved < 0)
        return LastErrorAsHresult();
    if (position)
        *position = static_cast<uint64_t>(moved);
    return S_OK;
}

// Fills in only the size; the record's other fields keep the caller's values.
HRESULT FileStream::Stat(STATSTG* record, DWORD)
{
    if (!record)
        return STG_E_INVALIDPOINTER;
    struct stat info {};
    if (fstat(m_handle, &info) != 0)
        return HRESULT_FROM_WIN32(qm::platform::SetLastErrorFromErrno(errno));
    record->cbSize = static_cast<uint64_t>(info.st_size);
    return S_OK;
}

}  // namespace Vu
