/*
 * Implements a file object over a descriptor, with two separate ways of moving data. The
 * synchronous calls share the descriptor's current position and loop until the count is reached or
 * the file ends. Asynchronous requests pass from Start through the completion pool to Op::Complete
 * and Transfer, which name their offsets explicitly and so leave that position alone. The file and
 * the operation are each kept alive by a reference taken before submission and given back once the
 * callback has returned.
 */
#include "kocore/file.h"

#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include "error_object.h"
#include "kocore/completion_pool.h"
#include "kocore/file_stream.h"
#include "platform/crt_file.h"
#include "platform/win_error.h"

namespace Vu {
namespace {

constexpr int kRead = 0;
constexpr int kWrite = 1;
constexpr UINT kFailedPosition = 0xFFFFFFFFu;

HRESULT ErrnoAsHresult(int err) noexcept
{
    return HRESULT_FROM_WIN32(qm::platform::SetLastErrorFromErrno(err));
}

// An error object of the system category for a failed completion.
Ko::IError* CompletionError(HRESULT code) noexcept
{
    // A local record is used, so the pool thread's own error record stays as it was; the callback
    // gets the error as an argument because the thread that started the operation has a different
    // record.
    ErrorRecord record;
    record.code = code;
    record.category = Ko::ErrorCategorySystem;
    return Error::Snapshot(record);
}

}  // namespace

// One pending asynchronous operation; lives until its callback has returned.
class File::Op final : public Ko::Object<File::Op, Ko::IThreadContext> {
public:
    Op(int kind, uint64_t offset, bool append, Buffer* buffer, Ko::AsyncFileCallback callback, uintptr_t context)
        : m_kind(kind), m_offset(offset), m_append(append), m_buffer(buffer), m_callback(callback), m_context(context)
    {
    }

    // The callback receives this operation as its thread context and may call this repeatedly; the
    // flag passes only the first call on to the pool.
    void MayRunLong() override
    {
        if (!m_toldMayRunLong) {
            m_toldMayRunLong = true;
            CompletionPool::Instance().MayRunLong();
        }
    }

    // Runs on a pool thread; consumes the operation's and the file's references.
    void Complete(File* file) noexcept
    {
        UINT moved = 0;
        const UINT requested = m_buffer->GetSize();
        const HRESULT result = file->Transfer(m_kind, m_offset, m_append, m_buffer->GetData(), requested, moved);
        Ko::Handle<Ko::IError> error;
        // The error handle stays null on success, which is how the callback tells the outcomes
        // apart.
        if (FAILED(result)) {
            *error.ReleaseAndGetAddressOf() = CompletionError(result);
        } else if (m_kind == kRead) {
            m_buffer->Resize(moved);  // shrinks only: no allocation
        } else if (file->m_flags & Ko::FileOpenWriteThrough) {
            _commit(file->m_handle);
        }
        if (m_callback) {
            try {
                m_callback(this, static_cast<Ko::IFile*>(file), m_buffer.Get(), error.Get(), m_context);
            } catch (...) {
                // A callback's exception must not end the pool thread.
            }
        }
        error = nullptr;
        // This may destroy the operation, so nothing after it may touch a member; only the file
        // parameter is still used.
        Release();
        // If this was the last reference, the destructor runs here and closes the descriptor on
        // the pool thread.
        static_cast<Ko::IFile*>(file)->Release();
    }

private:
    int m_kind;
    uint64_t m_offset;
    bool m_append;
    Ko::Handle<Buffer> m_buffer;
    Ko::AsyncFileCallback m_callback;
    uintptr_t m_context;
    bool m_toldMayRunLong = false;
};

HRESULT File::Open(const char* path, UINT flags, Ko::IFile** out) noexcept
{
    if (!path || !out)
        return SetError(E_INVALIDARG);
    return Guarded([&]() -> HRESULT {
        int openFlags = _O_RDONLY;
        // The low three bits choose the mode: 1 and 2 create a missing file and keep existing
        // content, 3 also empties it, and any other value opens an existing file for reading only.
        switch (flags & 0x07) {
        case 1:
        case 2:
            openFlags = _O_RDWR | _O_CREAT;
            break;
        case 3:
            openFlags = _O_RDWR | _O_CREAT | _O_TRUNC;
            break;
        default:
            break;
        }
        const int share = (flags & Ko::FileOpenExclusive) ? _SH_DENYRW : _SH_DENYWR;
        const int handle = _sopen(path, openFlags | _O_BINARY, share);
        if (handle < 0)
            ko::throw_system_error(static_cast<HRESULT>(GetLastError()));
        // Until the object exists nobody owns the descriptor, hence the explicit close below. Once
        // held has the file, a failed seek releases it and the destructor closes the descriptor.
        auto* file = new File(handle, flags, path);
        if (!file) {
            _close(handle);
            return E_OUTOFMEMORY;
        }
        Ko::Handle<Ko::IFile> held;
        *held.ReleaseAndGetAddressOf() = file;
        if ((flags & Ko::FileOpenAppend) && _lseeki64(handle, 0, SEEK_END) < 0)
            ko::throw_system_error(static_cast<HRESULT>(GetLastError()));
        // One reference for the caller; the one in held goes when the lambda returns.
        file->AddRef();
        *out = file;
        return S_OK;
    });
}

File::~File()
{
    Close();
}

// Reading stops early at the end of the file: with 30 bytes left, a request for 100 returns 30 and
// records nothing. A failure returns 0 even after some bytes have arrived, and the recorded error
// sets it apart from an end of file.
UINT File::Read(void* buffer, UINT count)
{
    UINT total = 0;
    while (total < count) {
        const int got = _read(m_handle, static_cast<BYTE*>(buffer) + total, count - total);
        if (got < 0) {
            SetError(LastErrorAsHresult());
            return 0;
        }
        if (got == 0)
            break;
        total += static_cast<UINT>(got);
    }
    return total;
}

UINT File::Write(const void* bytes, UINT count)
{
    UINT total = 0;
    while (total < count) {
        const int put = _write(m_handle, static_cast<const BYTE*>(bytes) + total, count - total);
        if (put <= 0) {
            SetError(LastErrorAsHresult());
            return 0;
        }
        total += static_cast<UINT>(put);
    }
    // With write-through the data must also be committed before the count is reported, so a failed
    // commit gives 0 although the bytes were written.
    if ((m_flags & Ko::FileOpenWriteThrough) && _commit(m_handle) != 0) {
        SetError(LastErrorAsHresult());
        return 0;
    }
    return total;
}

UINT File::GetSize()
{
    struct stat info {};
    if (m_handle < 0 || fstat(m_handle, &info) != 0)
        return kFailedPosition;
    return static_cast<UINT>(static_cast<uint64_t>(info.st_size));
}

UINT File::MoveTo(int64_t offset, int origin) noexcept
{
    const int64_t position = _lseeki64(m_handle, offset, origin);
    return position < 0 ? kFailedPosition : static_cast<UINT>(static_cast<uint64_t>(position));
}

// Moving by zero from the current place reports the position without changing it.
UINT File::GetPosition() { return MoveTo(0, SEEK_CUR); }

UINT File::SetPosition(UINT position) { return MoveTo(position, SEEK_SET); }

UINT File::Seek(LONG offset, UINT origin)
{
    // Every origin other than 0 and 1 counts from the end.
    return MoveTo(offset, origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END);
}

HRESULT File::Flush()
{
    if (_commit(m_handle) != 0)
        return SetError(LastErrorAsHresult());
    return S_OK;
}

HRESULT File::Close()
{
    if (m_handle >= 0) {
        _close(m_handle);
        // Marks the file as closed, so a later Close, including the destructor's, does nothing and
        // the path is unlinked at most once.
        m_handle = -1;
        if (m_flags & Ko::FileOpenDeleteOnClose)
            unlink(m_path.c_str());
    }
    return S_OK;
}

HANDLE File::GetHandle() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(m_handle)); }

HRESULT File::ReadAsync(UINT offset, UINT count, Ko::AsyncFileCallback callback, uintptr_t context)
{
    // A read needs a callback, since that is the only way its data gets out; a write may go
    // without one.
    if (count == 0 || !callback)
        return SetError(E_INVALIDARG);
    Buffer* buffer = Buffer::Create(count);
    if (!buffer)
        return E_OUTOFMEMORY;
    return Start(kRead, offset, buffer, callback, context);
}

HRESULT File::WriteAsync(UINT offset, const void* bytes, UINT count, Ko::AsyncFileCallback callback,
                         uintptr_t context)
{
    if (!bytes || count == 0)
        return SetError(E_INVALIDARG);
    Buffer* buffer = Buffer::CreateCopy(bytes, count);
    if (!buffer)
        return E_OUTOFMEMORY;
    return Start(kWrite, offset, buffer, callback, context);
}

HRESULT File::Start(int kind, UINT offset, Buffer* buffer, Ko::AsyncFileCallback callback, uintptr_t context) noexcept
{
    // Takes over the caller's reference at once, so each refusal below also frees the buffer.
    Ko::Handle<Buffer> held;
    *held.ReleaseAndGetAddressOf() = buffer;
    // Asynchronous operations need a file opened for them, and an open handle.
    if (!(m_flags & Ko::FileOpenAsynchronous))
        return SetError(E_NOT_VALID_STATE);
    if (m_handle < 0)
        return SetError(HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE));
    // The EndOfFile value means append only for a write; a read takes it as an ordinary offset.
    const bool append = kind == kWrite && offset == Ko::IAsyncFile::EndOfFile;
    auto* op = new Op(kind, offset, append, buffer, callback, context);
    if (!op)
        return E_OUTOFMEMORY;
    // Taken before submission because the pool thread may finish, and release both references,
    // before Submit has even returned.
    AddRef();  // the file outlives its pending operations
    try {
        CompletionPool::Instance().Submit([op, this] { op->Complete(this); });
    } catch (...) {
        // The work was not accepted, so Complete won't run and both references have to be given
        // back here.
        op->Release();
        Release();
        return SetErrorFromException(std::current_exception());
    }
    return S_OK;
}

HRESULT File::Transfer(int kind, uint64_t offset, bool append, BYTE* bytes, UINT count, UINT& moved) noexcept
{
    moved = 0;
    if (kind == kRead) {
        while (moved < count) {
            // A short read continues where it stopped: after 60 of 100 bytes at offset 1000, the
            // next call asks for 40 at 1060. If the file ends first, the shorter count is still a
            // success and Complete shrinks the buffer to it.
            const ssize_t got = pread(m_handle, bytes + moved, count - moved, static_cast<off_t>(offset + moved));
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return ErrnoAsHresult(errno);
            }
            if (got == 0)
                break;
            moved += static_cast<UINT>(got);
        }
        // As an overlapped read at the end of a file: nothing to read is an error.
        if (moved == 0)
            return HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);
        return S_OK;
    }
    if (append) {
        // Appending writes: the end is found by the system, atomically.
        while (moved < count) {
            iovec piece{bytes + moved, count - moved};
            const ssize_t put = pwritev2(m_handle, &piece, 1, 0, RWF_APPEND);
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                // These errors say that the append flag is not supported here. Falling back is
                // allowed only while nothing has been written, since the fallback starts again
                // from the first byte and would otherwise write some data twice.
                if (moved == 0 && (errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL))
                    break;
                return ErrnoAsHresult(errno);
            }
            moved += static_cast<UINT>(put);
        }
        if (moved == count)
            return S_OK;
        // Without them: find the end and write there, one append at a time.
        std::lock_guard<std::mutex> guard(m_appendLock);
        struct stat info {};
        if (fstat(m_handle, &info) != 0)
            return ErrnoAsHresult(errno);
        // The lock spans finding the end and writing there; without it, two appends through this
        // object could find the same end and overwrite each other.
        offset = static_cast<uint64_t>(info.st_size);
        return WriteAt(bytes, count, offset, moved);
    }
    return WriteAt(bytes, count, offset, moved);
}

// Continues from the value of moved, which callers pass as 0, and leaves the number of bytes
// written there even on failure. An interrupted call is simply repeated.
HRESULT File::WriteAt(const BYTE* bytes, UINT count, uint64_t offset, UINT& moved) noexcept
{
    while (moved < count) {
        const ssize_t put = pwrite(m_handle, bytes + moved, count - moved, static_cast<off_t>(offset + moved));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return ErrnoAsHresult(errno);
        }
        moved += static_cast<UINT>(put);
    }
    return S_OK;
}

}  // namespace Vu
