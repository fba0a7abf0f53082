// Vu::FileStream: an IStream over a file handle of the platform's run-time
// file layer (share modes honoured).
#pragma once

#include "Ko/Stream.h"
#include "kocore/object.h"

namespace Vu {

// Stream access rights.
constexpr DWORD kStreamReadAccess = 0x80000000u;
constexpr DWORD kStreamWriteAccess = 0x40000000u;

class FileStream final : public Ko::Object<FileStream, IStream> {
public:
    // Read access: the existing file, others may read. Write access: the file
    // created anew, others may read. Any other access: E_INVALIDARG. An open
    // failure returns the system error in HRESULT form (recorded).
    static HRESULT Open(const char* path, DWORD access, IStream** out) noexcept;

    // Answers IUnknown, IStream and ISequentialStream only.
    HRESULT QueryInterface(const GUID& iid, void** out) override { return QueryObject(iid, out, false); }

    HRESULT Read(void* buffer, ULONG count, ULONG* read) override;
    HRESULT Write(const void* bytes, ULONG count, ULONG* written) override;
    HRESULT Seek(int64_t offset, DWORD origin, uint64_t* position) override;
    HRESULT SetSize(uint64_t) override { return SetError(E_NOTIMPL); }
    HRESULT CopyTo(IStream*, uint64_t, uint64_t*, uint64_t*) override { return SetError(E_NOTIMPL); }
    HRESULT Commit(DWORD) override { return SetError(E_NOTIMPL); }
    HRESULT Revert() override { return SetError(E_NOTIMPL); }
    HRESULT LockRegion(uint64_t, uint64_t, DWORD) override { return SetError(E_NOTIMPL); }
    HRESULT UnlockRegion(uint64_t, uint64_t, DWORD) override { return SetError(E_NOTIMPL); }
    HRESULT Stat(STATSTG* record, DWORD flags) override;
    HRESULT Clone(IStream**) override { return SetError(E_NOTIMPL); }

    ~FileStream() override;

private:
    explicit FileStream(int handle) noexcept : m_handle(handle) {}
    int m_handle;
};

// The HRESULT form of the thread's last system error (E_FAIL when none is set).
HRESULT LastErrorAsHresult() noexcept;

}  // namespace Vu
